// The packages window on a large supply: Ctrl+End reaches the last unit of a list read
// as the view asks for its rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>

#include "desk/core/review/PackagesModel.h"
#include "desk/gui/review/TfrmPacchetti.h"
#include "support/ReviewFixture.h"

namespace pelorin::test {
namespace {

constexpr int kUnits = 1000;

class ListReading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    other = addSupply(t, "H501_202311", 2023, 11);
    supply = addSupply(t, "H501_202312", 2023, 12);
    addUnit(t, other, "P00000001", 1);
    // Units in reverse order of their number; documents whose protocols repeat.
    ASSERT_TRUE(
        t.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
               "insert into UIU (ID_PACCHETTO, PROTOCOLLO, ID_IMMOBILE, FOGLIO) "
               "select ?, printf('P%08d', i % 97), ? - i, '0012' from n",
               {kUnits, supply, kUnits}));
    ASSERT_TRUE(
        t.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
               "insert into ORVEL (ID_PACCHETTO, PROTOCOLLO) select ?, printf('P%08d', i % 300) from n",
               {kUnits, supply}));
  }
  TestArchive t;
  qint64 other = 0, supply = 0;
};

TEST_F(ListReading, CtrlEndReachesTheLastUnit) {
  TfrmPacchetti w(t.context());
  w.show();
  w.model().setCurrentSupply(supply);
  w.pages()->setCurrentIndex(1);
  QTableView* list = w.unitsList();
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, w.model().units()->fieldIndex("ID_IMMOBILE")));
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(list, &end);
  ASSERT_EQ(list->currentIndex().row(), kUnits - 1);
  EXPECT_EQ(w.model().units()->record(kUnits - 1).value("ID_IMMOBILE").toInt(),
            kUnits - 1);  // the highest number
}

}  // namespace
}  // namespace pelorin::test
