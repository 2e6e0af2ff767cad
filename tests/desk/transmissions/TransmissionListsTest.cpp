// The transmissions' lists: the documents follow the current transmission, rows are
// added and deleted in place, and a refused edit is shown.

#include <gtest/gtest.h>

#include <QSqlRecord>

#include "desk/core/transmissions/TransmissionsModel.h"
#include "support/RefusingTrigger.h"
#include "support/TwoTransmissions.h"

using pelorin::TransmissionsModel;

namespace {

using pelorin::test::TransmissionListsOnBoth;

TEST_P(TransmissionListsOnBoth, DocumentsFollowTheCurrentTransmission) {
  TransmissionsModel m(t.context());
  m.reload();
  EXPECT_EQ(m.currentTransmission(), 3);  // the oldest comes first
  EXPECT_EQ(m.details()->rowCount(), 2);
  ASSERT_TRUE(m.setCurrentTransmission(7));
  EXPECT_EQ(m.details()->rowCount(), 1);

  // A document row added in place belongs to the current transmission.
  const int row = m.edits().addRow(m.details());
  ASSERT_GE(row, 0);
  m.details()->setData(m.details()->index(row, m.details()->fieldIndex("PROTOCOLLO")), "P9");
  ASSERT_TRUE(m.edits().postEdits());
  EXPECT_EQ(t.value("select ID_TRASM from TRASM_DETAIL where PROTOCOLLO = 'P9'").toInt(), 7);

  // Ctrl+Delete asks first (Enter answers No); No keeps the row.
  t.messages.answer(false);
  EXPECT_FALSE(m.edits().deleteRow(m.transmissions(), m.transmissionRow(7)));
  ASSERT_FALSE(t.messages.empty());
  EXPECT_EQ(t.messages.boxes().last().byDefault, pelorin::Messages::Default::No);
  t.messages.answer(true);
  EXPECT_TRUE(m.edits().deleteRow(m.transmissions(), m.transmissionRow(7)));
  EXPECT_EQ(t.count("TRASM"), 1);
  EXPECT_EQ(m.currentTransmission(), 3);
  EXPECT_EQ(t.messages.texts(),
            QStringList({"Eliminare il record selezionato?", "Eliminare il record selezionato?"}));
}

// A transmission without a date (typed in place) comes before the dated ones, then by key.
TEST_P(TransmissionListsOnBoth, ATransmissionWithoutADateComesFirst) {
  t.exec("insert into TRASM (ID_TRASM, DESCRIZIONE, SERIALE) values (9, 'senza data', 3)");
  t.exec("insert into TRASM (ID_TRASM, DESCRIZIONE, SERIALE) values (8, 'senza data', 4)");
  TransmissionsModel m(t.context());
  m.reload();
  QList<qint64> order;
  for (int r = 0; r < m.transmissions()->rowCount(); ++r)
    order << m.transmissions()->record(r).value("ID_TRASM").toLongLong();
  EXPECT_EQ(order, QList<qint64>({8, 9, 3, 7}));
}

// Choosing another transmission posts the documents typed in place; a refusal is shown.
TEST_P(TransmissionListsOnBoth, ARefusedDocumentEditIsShownWhenAnotherTransmissionIsChosen) {
  ASSERT_TRUE(pelorin::test::refuseRows(t, "before update", "TRASM_DETAIL", "true", "rifiutato"));
  TransmissionsModel m(t.context());
  m.reload();
  ASSERT_EQ(m.currentTransmission(), 3);
  ASSERT_TRUE(m.details()->setData(m.details()->index(0, m.details()->fieldIndex("PROTOCOLLO")), "P9"));
  ASSERT_TRUE(m.setCurrentTransmission(7));
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes().first().kind, pelorin::test::RecordingMessages::Kind::Error);
  EXPECT_TRUE(t.messages.lastText().startsWith("rifiutato"));
}

INSTANTIATE_TEST_SUITE_P(Archives, TransmissionListsOnBoth, pelorin::test::archiveKinds(),
                         pelorin::test::archiveKindName);

}  // namespace
