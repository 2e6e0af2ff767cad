// A list edited in place writes a row only as it read it: a row another desk changed or
// removed since then is not written over, the clerk is told which (never as a damaged
// archive), and the list shows the archive's rows again. On both archives; a second
// connection writing the row stands for the other desk.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/EditableTables.h"
#include "support/TestArchive.h"

namespace pelorin::test {
namespace {

const QString kChanged = QStringLiteral(
    "La riga non è stata salvata: nel frattempo un altro utente l'ha modificata.\rL'elenco mostra ora la "
    "riga com'è nell'archivio: ripetere la modifica, se serve ancora.");
const QString kGone = QStringLiteral(
    "La riga non è stata salvata: nel frattempo un altro utente l'ha eliminata dall'archivio.\rL'elenco "
    "mostra ora le righe come sono nell'archivio.");
const QString kGoneBeforeDelete = QStringLiteral(
    "La riga era già stata eliminata da un altro utente.\rL'elenco mostra ora le righe come sono "
    "nell'archivio.");

class GridChangedRow : public ::testing::TestWithParam<ArchiveKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    list.setList("TRASM", "ID_TRASM");
    edits.add(&list);
    reset();
  }

  // Rows 7 and 8 as the list reads them, nothing told yet.
  void reset() {
    t.exec("delete from TRASM");
    t.exec("insert into TRASM (ID_TRASM, DATA, DESCRIZIONE, SERIALE) values (7, null, 'prima', 1)");
    t.exec("insert into TRASM (ID_TRASM, DATA, DESCRIZIONE, SERIALE) values (8, null, 'seconda', 2)");
    t.messages.clear();
    ASSERT_TRUE(list.select());
  }

  // The other desk's statement on a connection of its own.
  void otherDesk(const QString& sql) {
    QSqlQuery q(t.secondConnection());
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
  }

  int column(const char* field) { return list.fieldIndex(storedName(t.db(), field)); }
  QString description(int id) {
    return t.value("select DESCRIZIONE from TRASM where ID_TRASM = ?", {id}).toString();
  }

  TestArchive t{GetParam()};
  ArchiveListModel list{t.db()};
  EditableTables edits{t.context()};
};

// What the other desk did to row 7 after the list read it, and what the clerk's edit of
// its description comes to. A change of another field, or one to NULL, counts as a
// change; a row the other left as it was takes the edit.
TEST_P(GridChangedRow, AnEditOverAnotherDesksChangeIsRefusedAndTheListReadAgain) {
  const struct {
    const char* name;
    const char* other;
    bool saved;
    QString told;
    QString descriptionAfter;
    int rowsAfter;
  } cases[] = {
      {"left alone", "update TRASM set DESCRIZIONE = 'seconda bis' where ID_TRASM = 8", true, {}, "mia", 2},
      {"another field changed", "update TRASM set SERIALE = 5 where ID_TRASM = 7", false, kChanged, "prima",
       2},
      {"a null field set", "update TRASM set DATA = '2024-01-01' where ID_TRASM = 7", false, kChanged,
       "prima", 2},
      {"the same field changed", "update TRASM set DESCRIZIONE = 'altrui' where ID_TRASM = 7", false,
       kChanged, "altrui", 2},
      {"removed", "delete from TRASM where ID_TRASM = 7", false, kGone, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    const int row = list.rowOfKey(7);
    ASSERT_TRUE(list.setData(list.index(row, column("DESCRIZIONE")), QStringLiteral("mia")));
    otherDesk(c.other);

    EXPECT_EQ(edits.postEdits(), c.saved);
    EXPECT_EQ(t.messages.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
    EXPECT_EQ(description(7), c.descriptionAfter);
    EXPECT_FALSE(list.isDirty()) << "the list shows the archive's rows";
    EXPECT_EQ(list.rowCount(), c.rowsAfter);
    if (c.rowsAfter == 2) {
      EXPECT_EQ(list.index(list.rowOfKey(7), column("DESCRIZIONE")).data().toString(), c.descriptionAfter);
    }
  }
}

// Ctrl+Delete of a row another desk removed meanwhile: told as gone, the list read again;
// a delete of a row still there goes on as before.
TEST_P(GridChangedRow, ADeleteOfARowAlreadyGoneIsToldAsGone) {
  otherDesk("delete from TRASM where ID_TRASM = 7");
  t.messages.answer(true);
  EXPECT_FALSE(edits.deleteRow(&list, list.rowOfKey(7)));
  EXPECT_EQ(t.messages.lastText(), kGoneBeforeDelete);
  EXPECT_EQ(list.rowCount(), 1);

  t.messages.clear();
  t.messages.answer(true);
  EXPECT_TRUE(edits.deleteRow(&list, list.rowOfKey(8)));
  EXPECT_EQ(t.messages.texts(), QStringList({"Eliminare il record selezionato?"}));
  EXPECT_EQ(t.count("TRASM"), 0);
}

// The row as read is the row as this desk reads it back: an attachment another desk
// replaced is changed, though its bytes read as the same text; a number the desk's session
// reads rounded (an office may set the server's extra_float_digits) is as read, and a change
// of it that the session cannot see is kept: only the clerk's field is written.
TEST_P(GridChangedRow, ARowIsAsReadWhenItReadsBackTheSame) {
  if (t.onServer()) {
    t.exec("set extra_float_digits = 0");
    ASSERT_EQ(t.value("select cast(0.1 as double precision) + cast(0.2 as double precision)"), 0.3);
  }
  const struct {
    const char* name;
    const char* table;
    const char* typed;  // the clerk's field
    const char* field;  // the field compared
    QVariant stored;
    QVariant other;  // the other desk's value of it; none: left alone
    bool saved;
  } cases[] = {
      {"an attachment replaced by bytes that read as the same text", "ESITOFAB", "SEZIONE", "ALLEGATO",
       QByteArray("\xff\x01", 2), QByteArray("\xfe\x01", 2), false},
      {"a number the session reads rounded", "UIU", "ZONA", "RENDITA", 0.1 + 0.2, {}, true},
      {"a change of it the session cannot read", "UIU", "ZONA", "RENDITA", 1.0, std::nextafter(1.0, 2.0),
       t.onServer()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString table = QLatin1String(c.table);
    const QString key = QStringLiteral("ID_") + table;
    t.exec(QStringLiteral("delete from %1").arg(table));
    t.exec(QStringLiteral("insert into %1 (%2, %3, %4) values (1, 'prima', ?)")
               .arg(table, key, c.typed, c.field),
           {c.stored});
    ArchiveListModel rows(t.db());
    rows.setList(table, key);
    EditableTables rowEdits(t.context());
    rowEdits.add(&rows);
    ASSERT_TRUE(rows.select());
    t.messages.clear();
    ASSERT_TRUE(
        rows.setData(rows.index(0, rows.fieldIndex(storedName(t.db(), c.typed))), QStringLiteral("mia")));
    const QVariant after = c.other.isValid() ? c.other : c.stored;
    if (c.other.isValid()) {
      QSqlQuery other(t.secondConnection());
      other.prepare(QStringLiteral("update %1 set %2 = ?").arg(table, c.field));
      other.addBindValue(c.other);
      ASSERT_TRUE(other.exec()) << other.lastError().text().toStdString();
    }

    EXPECT_EQ(rowEdits.postEdits(), c.saved);
    EXPECT_EQ(t.messages.texts(), c.saved ? QStringList() : QStringList{kChanged});
    const QString read = QStringLiteral("select %1 from %2").arg(c.typed, table);
    EXPECT_EQ(t.value(read).toString(), c.saved ? "mia" : "prima");
    QSqlQuery exact(t.secondConnection());
    ASSERT_TRUE(exact.exec(QStringLiteral("select %1 from %2").arg(c.field, table)) && exact.next());
    EXPECT_EQ(exact.value(0), after) << "the other desk's value is not written over";
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, GridChangedRow, archiveKinds(), archiveKindName);

}  // namespace
}  // namespace pelorin::test
