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
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

using ListReading = LargeSupply;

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
