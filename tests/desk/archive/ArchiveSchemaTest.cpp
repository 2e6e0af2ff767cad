#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cerrno>
#include <optional>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/ArchiveCheckMark.h"
#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/SideConnection.h"
#include "support/DiskLog.h"
#include "support/DiskSteps.h"
#include "support/FileSizeLimit.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

using pelorin::test::DiskLog;
using pelorin::test::DiskSteps;
using pelorin::test::FileSizeLimit;
using pelorin::test::readAll;
using pelorin::test::TestArchive;

namespace {

struct Column {
  const char* name;
  const char* type;
};

// A table's expected layout, with its fields in declared order; where link is set, the test
// expects an index named idx_md_ plus the table name to lead with that column.
struct TableSpec {
  const char* name;
  std::vector<Column> columns;
  const char* link;  // master-detail link column, or nullptr
};

// The tables as the office's archive defines them: every field in its order.
const std::vector<TableSpec>& expectedTables() {
  // Built once on the first call and handed out by reference. Its order is the creation order,
  // because the first test compares it with archiveTableNames and with sqlite_master read by
  // rowid.
  static const std::vector<TableSpec> tables = {
      {"COMUNI",
       {{"CODICE", "TEXT"}, {"NOME", "TEXT"}, {"PROV", "TEXT"}, {"CAP", "TEXT"}, {"ID", "INTEGER"}},
       nullptr},
      {"PACCHETTI",
       {{"ID_PACCHETTO", "INTEGER"},
        {"STUN", "TEXT"},
        {"ANNO", "INTEGER"},
        {"MESE", "INTEGER"},
        {"PATH", "TEXT"},
        {"DOC_PERIODO_RIF", "TEXT"},
        {"DOC_CODICE_AMM", "TEXT"},
        {"DOC_DENOMINAZIONE", "TEXT"},
        {"DOC_DATA_ESTRAZIONE", "TEXT"},
        {"DOC_NUMDOCUMENTI", "INTEGER"},
        {"DC_CODICE_AMM", "TEXT"},
        {"DC_DATA_ESTRAZIONE", "TEXT"},
        {"DC_NUMUIU", "INTEGER"},
        {"PL_CODICE_AMM", "TEXT"},
        {"PL_DATA_ESTRAZIONE", "TEXT"},
        {"PL_NUMUIU_DM", "INTEGER"},
        {"PL_NUMUIU_SC", "INTEGER"},
        {"PL_NUMREC_DM", "INTEGER"},
        {"PL_NUMREC_SC", "INTEGER"},
        {"PL_NUMFILE_PL", "INTEGER"}},
       nullptr},
      {"ORVEL",
       {{"ID_ORVEL", "INTEGER"},
        {"ID_PACCHETTO", "INTEGER"},
        {"PROTOCOLLO", "TEXT"},
        {"DESCRIZIONE", "TEXT"},
        {"PATH", "TEXT"},
        {"DA_INVIARE", "TEXT"},
        {"FLAG", "TEXT"},
        {"ESITOCONTROLLO", "TEXT"},
        {"TIPOCOERENZA", "TEXT"},
        {"DATA_INVIO", "TEXT"}},
       "ID_PACCHETTO"},
      {"UIU",
       {{"ID_UIU", "INTEGER"},      {"ID_PACCHETTO", "INTEGER"},
        {"COD_AMM", "TEXT"},        {"SEZIONE_AMM", "TEXT"},
        {"ID_IMMOBILE", "INTEGER"}, {"PROTOCOLLO", "TEXT"},
        {"DATA_REG", "TEXT"},       {"ZONA", "TEXT"},
        {"CATEGORIA", "TEXT"},      {"CLASSE", "TEXT"},
        {"CONSISTENZA", "REAL"},    {"SUPERFICIE", "INTEGER"},
        {"RENDITA", "REAL"},        {"PART_SPECIALE", "TEXT"},
        {"LOTTO", "TEXT"},          {"EDIFICIO", "TEXT"},
        {"SCALA", "TEXT"},          {"INT1", "TEXT"},
        {"INT2", "TEXT"},           {"PIANO1", "TEXT"},
        {"PIANO2", "TEXT"},         {"PIANO3", "TEXT"},
        {"PIANO4", "TEXT"},         {"SEZIONE", "TEXT"},
        {"FOGLIO", "TEXT"},         {"NUMERO", "TEXT"},
        {"DENOMINATORE", "TEXT"},   {"SUBALTERNO", "TEXT"},
        {"EDIFICIALITA", "TEXT"},   {"FLAG_GRAFFATI", "TEXT"},
        {"TOPONIMO", "TEXT"},       {"INDIRIZZO", "TEXT"},
        {"CIV1", "TEXT"},           {"CIV2", "TEXT"},
        {"CIV3", "TEXT"},           {"FLAG_ULT_IND", "TEXT"}},
       "ID_PACCHETTO"},
      {"DM",
       {{"ID_DM", "INTEGER"},
        {"ID_PACCHETTO", "INTEGER"},
        {"COD_AMM", "TEXT"},
        {"SEZIONE_AMM", "TEXT"},
        {"ID_IMMOBILE", "INTEGER"},
        {"PROTOCOLLO", "TEXT"},
        {"DATA_REG", "TEXT"},
        {"PROG_POLIGONO", "INTEGER"},
        {"SUPERFICIE", "INTEGER"},
        {"AMBIENTE", "TEXT"},
        {"ALTEZZA", "INTEGER"},
        {"ALTEZZA_MAX", "INTEGER"}},
       "ID_PACCHETTO"},
      {"SC",
       {{"ID_SC", "INTEGER"},
        {"ID_PACCHETTO", "INTEGER"},
        {"CODICE_AMM", "TEXT"},
        {"SEZIONE_AMM", "TEXT"},
        {"ID_IMMOBILE", "INTEGER"},
        {"PROTOCOLLO", "TEXT"},
        {"DATA_REG", "TEXT"},
        {"NOME_FILE_PLAN", "TEXT"},
        {"NUM_SCHEDA", "INTEGER"},
        {"FORMATO", "TEXT"},
        {"SCALA", "INTEGER"}},
       "ID_PACCHETTO"},
      {"ESITOFAB",
       {{"ID_ESITOFAB", "INTEGER"},
        {"ID_ORVEL", "INTEGER"},
        {"SEZIONE_AMM", "TEXT"},
        {"SEZIONE", "TEXT"},
        {"FOGLIO", "TEXT"},
        {"NUMERO", "TEXT"},
        {"DENOMINATORE", "TEXT"},
        {"SUBALTERNO", "TEXT"},
        {"EDIFICIALITA", "TEXT"},
        {"SOPRALLUOGO", "TEXT"},
        {"ULTIMAZ_LAVORI", "TEXT"},
        {"ALLEGATO", "BLOB"},
        {"TIPO_ALLEGATO", "TEXT"}},
       "ID_ORVEL"},
      {"ESITOUIU",
       {{"ID_ESITOUIU", "INTEGER"},
        {"ID_ORVEL", "INTEGER"},
        {"SEZIONE_AMM", "TEXT"},
        {"SEZIONE", "TEXT"},
        {"FOGLIO", "TEXT"},
        {"NUMERO", "TEXT"},
        {"DENOMINATORE", "TEXT"},
        {"SUBALTERNO", "TEXT"},
        {"EDIFICIALITA", "TEXT"},
        {"FLAG_CONSISTENZA", "TEXT"},
        {"FLAG_DESTINAZIONE", "TEXT"},
        {"FLAG_CLASSAMENTO", "TEXT"},
        {"FLAG_PLANIMETRIA", "TEXT"},
        {"FLAG_ULUIMAZIONALAV", "TEXT"},
        {"ALLEGATO", "BLOB"},
        {"TIPO_ALLEGATO", "TEXT"},
        {"ULTIMAZ_LAVORI", "TEXT"},
        {"SOPRALLUOGO", "TEXT"}},
       "ID_ORVEL"},
      {"TRASM",
       {{"ID_TRASM", "INTEGER"},
        {"DATA", "TEXT"},
        {"DESCRIZIONE", "TEXT"},
        {"SERIALE", "INTEGER"},
        {"ZIPFILE", "TEXT"}},
       nullptr},
      {"TRASM_DETAIL",
       {{"ID_TRASM_DETAIL", "INTEGER"},
        {"ID_TRASM", "INTEGER"},
        {"ID_ORVEL", "INTEGER"},
        {"PROTOCOLLO", "TEXT"},
        {"PERIODO", "TEXT"}},
       "ID_TRASM"},
      {"TER",
       {{"ID_TER", "INTEGER"},
        {"NOME_FILE", "TEXT"},
        {"COD_TER", "INTEGER"},
        {"TIPO_TER", "TEXT"},
        {"PROGRESSIVO", "INTEGER"},
        {"TR", "INTEGER"},
        {"FOGLIO", "INTEGER"},
        {"NUMERO", "TEXT"},
        {"DENOMINATORE", "INTEGER"},
        {"SUBALTERNO", "TEXT"},
        {"EDIFICIALITA", "TEXT"},
        {"CLASSE", "TEXT"},
        {"ETTARI", "INTEGER"},
        {"ARE", "INTEGER"},
        {"CENTIARE", "INTEGER"}},
       nullptr},
      {"TIT",
       {{"ID_TIT", "INTEGER"},
        {"NOME_FILE", "TEXT"},
        {"COD_SOG", "INTEGER"},
        {"TIPO_SOG", "TEXT"},
        {"COD_TER", "INTEGER"},
        {"TIPO_TER", "TEXT"},
        {"COD_DIRITTO", "TEXT"},
        {"DIRITTO", "TEXT"},
        {"TITOLO_NC", "TEXT"},
        {"QUOTA_NUM", "INTEGER"},
        {"QUOTA_DEN", "INTEGER"},
        {"REGIME", "TEXT"},
        {"SOGG_RIF", "INTEGER"}},
       nullptr},
      {"SOG",
       {{"ID_SOG", "INTEGER"},
        {"NOME_FILE", "TEXT"},
        {"COD_SOG", "INTEGER"},
        {"TIPO_SOG", "TEXT"},
        {"DENOMINAZIONE", "TEXT"},
        {"SESSO", "TEXT"},
        {"NATOIL", "TEXT"},
        {"LUOGONASC", "TEXT"},
        {"CF", "TEXT"},
        {"SUPPL", "TEXT"}},
       nullptr},
  };
  return tables;
}

// The key is the first field, but COMUNI keeps it last.
QString key(const char* table) {
  // Without this the loop would return CODICE, COMUNI's first field. A name not in the list gives
  // an empty string; every caller here passes a name taken from the list.
  if (qstrcmp(table, "COMUNI") == 0) return QStringLiteral("ID");
  for (const TableSpec& t : expectedTables())
    if (qstrcmp(t.name, table) == 0) return QString::fromLatin1(t.columns.front().name);
  return {};
}

}  // namespace

// Three checks in turn: the program's own table list, the tables the file really holds, then each
// table's fields one by one against expectedTables.
TEST(ArchiveSchema, EveryTableHasEveryFieldInOrderWithItsType) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  QStringList names;
  for (const TableSpec& table : expectedTables()) names << QString::fromLatin1(table.name);
  // archiveTableNames must give the same names as expectedTables, in the same order.
  EXPECT_EQ(pelorin::archiveTableNames(), names);

  QSqlQuery tables(t.db());
  // By rowid, sqlite_master rows come in creation order. The NOT LIKE drops SQLite's internal
  // tables, such as sqlite_sequence, which any AUTOINCREMENT table brings with it.
  ASSERT_TRUE(tables.exec(
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
  QStringList found;
  while (tables.next()) found << tables.value(0).toString();
  EXPECT_EQ(found, names);

  for (const TableSpec& table : expectedTables()) {
    SCOPED_TRACE(table.name);
    QSqlQuery q(t.db());
    // One row per field, in declared order: cid, name, type, notnull, dflt_value, pk. So value(1)
    // is the name and value(2) the declared type.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name)));
    std::size_t i = 0;
    while (q.next()) {
      // Stops before indexing past the vector when the file holds more fields than expected.
      ASSERT_LT(i, table.columns.size()) << "extra field " << q.value(1).toString().toStdString();
      EXPECT_EQ(q.value(1).toString().toStdString(), table.columns[i].name);
      EXPECT_EQ(q.value(2).toString().toStdString(), table.columns[i].type) << table.columns[i].name;
      ++i;
    }
    // Catches a table that holds fewer fields than expected.
    EXPECT_EQ(i, table.columns.size());
  }
}

TEST(ArchiveSchema, KeysAreAssignedAndNeverReused) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  for (const TableSpec& table : expectedTables()) {
    SCOPED_TRACE(table.name);
    const QString k = key(table.name);
    // The key column is the table's rowid and AUTOINCREMENT: a deleted key stays used.
    EXPECT_TRUE(t.value("SELECT sql FROM sqlite_master WHERE name=?", {table.name})
                    .toString()
                    .contains(QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(k)));
    // Trace: two empty rows get keys 1 and 2. Deleting 2 and inserting again must give 3, where a
    // plain INTEGER PRIMARY KEY would reuse 2 as max plus one. DEFAULT VALUES succeeds only if
    // every field is nullable or has a default.
    ASSERT_TRUE(t.exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table.name)));
    ASSERT_TRUE(t.exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table.name)));
    ASSERT_TRUE(t.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2=2").arg(table.name, k)));
    ASSERT_TRUE(t.exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table.name)));
    EXPECT_EQ(t.value(QStringLiteral("SELECT max(%2) FROM \"%1\"").arg(table.name, k)).toInt(), 3);
  }
}

TEST(ArchiveSchema, NewRowsStartWithTheirDefaults) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_TRUE(t.exec("INSERT INTO ORVEL (ID_PACCHETTO) VALUES (1)"));
  // || gives NULL if either side is NULL. So NN shows that both fields got the default N rather
  // than staying empty.
  EXPECT_EQ(t.value("SELECT DA_INVIARE || FLAG FROM ORVEL").toString(), "NN");
  // These two have no default: a new row starts with no check outcome and no send date.
  EXPECT_TRUE(t.value("SELECT ESITOCONTROLLO FROM ORVEL").isNull());
  EXPECT_TRUE(t.value("SELECT DATA_INVIO FROM ORVEL").isNull());

  ASSERT_TRUE(t.exec("INSERT INTO ESITOFAB (ID_ORVEL) VALUES (1)"));
  EXPECT_EQ(t.value("SELECT SOPRALLUOGO FROM ESITOFAB").toString(), "N");

  // The same N default holds on five ESITOUIU flags, while FLAG_ULUIMAZIONALAV is left NULL.
  ASSERT_TRUE(t.exec("INSERT INTO ESITOUIU (ID_ORVEL) VALUES (1)"));
  EXPECT_EQ(t.value("SELECT SOPRALLUOGO || FLAG_CONSISTENZA || FLAG_DESTINAZIONE || FLAG_CLASSAMENTO || "
                    "FLAG_PLANIMETRIA FROM ESITOUIU")
                .toString(),
            "NNNNN");
  EXPECT_TRUE(t.value("SELECT FLAG_ULUIMAZIONALAV FROM ESITOUIU").isNull());
}

TEST(ArchiveSchema, TextKeepsLeadingZerosAndDatesAreIsoText) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  // With INTEGER affinity, 0012 would be stored as 12. The TEXT fields must give back every
  // leading zero, and the date goes in as YYYY-MM-DD.
  ASSERT_TRUE(t.exec("INSERT INTO UIU (FOGLIO, NUMERO, SUBALTERNO, DATA_REG) VALUES (?, ?, ?, ?)",
                     {QStringLiteral("0012"), QStringLiteral("00034"), QStringLiteral("0000"),
                      QStringLiteral("2024-02-29")}));
  EXPECT_EQ(t.value("SELECT FOGLIO || '/' || NUMERO || '/' || SUBALTERNO FROM UIU").toString(),
            "0012/00034/0000");
  EXPECT_EQ(t.value("SELECT typeof(DATA_REG) FROM UIU").toString(), "text");
  // A date in any other form is refused rather than stored.
  QSqlQuery q(t.db());
  // Both inserts must fail, so the schema rejects these values. Since ORVEL took a NULL DATA_INVIO
  // above, a missing date is NULL, never empty text.
  EXPECT_FALSE(q.exec("INSERT INTO UIU (DATA_REG) VALUES ('29/02/2024')"));
  EXPECT_FALSE(q.exec("INSERT INTO ORVEL (DATA_INVIO) VALUES ('')"));
}

TEST(ArchiveSchema, DetailTablesHaveTheirLinkIndex) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  for (const TableSpec& table : expectedTables()) {
    if (!table.link) continue;
    SCOPED_TRACE(table.name);
    // Each detail table's index is named idx_md_ plus its table name. seqno 0 is the index's
    // leading column, which must be the link.
    const QString index = QStringLiteral("idx_md_%1").arg(table.name);
    EXPECT_EQ(t.value("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name=?", {index}).toString(),
              table.name);
    EXPECT_EQ(t.value(QStringLiteral("SELECT name FROM pragma_index_info('%1') WHERE seqno=0").arg(index))
                  .toString(),
              table.link);
  }
  // xnome is looked up by name only; its first column must be NOME.
  EXPECT_EQ(t.value("SELECT name FROM pragma_index_info('xnome')").toString(), "NOME");
}

// The lists read their first rows at once on a large archive only when an index
// gives their order: no statement of theirs sorts the whole table first.
TEST(ArchiveSchema, ListsAndSearchesReadThroughAnIndex) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QStringList statements{
      "SELECT * FROM UIU WHERE ID_PACCHETTO = 1 ORDER BY UIU.ID_IMMOBILE ASC, UIU.ID_UIU ASC",
      "SELECT * FROM ORVEL WHERE ID_PACCHETTO = 1 ORDER BY ORVEL.PROTOCOLLO ASC, ORVEL.ID_ORVEL ASC",
      "SELECT * FROM PACCHETTI ORDER BY PACCHETTI.ID_PACCHETTO ASC",
      "select * from UIU where (ID_UIU > 0)\norder by PROTOCOLLO, ID_IMMOBILE, ID_UIU",
      "SELECT * FROM TRASM ORDER BY TRASM.DATA ASC, TRASM.ID_TRASM ASC",
      "SELECT * FROM TRASM_DETAIL WHERE ID_TRASM = 1 ORDER BY TRASM_DETAIL.ID_TRASM_DETAIL ASC",
      "SELECT * FROM TER ORDER BY TER.ID_TER ASC",
      "SELECT * FROM SOG ORDER BY SOG.ID_SOG ASC"};
  for (const QString& sql : statements) {
    QSqlQuery plan(t.db());
    // Each plan row holds id, parent, notused and detail; value(3) is the detail text. SQLite
    // writes USE TEMP B-TREE there whenever it must sort instead of walking an index.
    ASSERT_TRUE(plan.exec("EXPLAIN QUERY PLAN " + sql)) << sql.toStdString();
    QStringList steps;
    while (plan.next()) steps << plan.value(3).toString();
    EXPECT_FALSE(steps.join('\n').contains("TEMP B-TREE")) << sql.toStdString() << "\n"
                                                           << steps.join('\n').toStdString();
  }
  // A search by sheet and parcel goes straight to its units.
  QSqlQuery plan(t.db());
  // Here the plan must name idx_UIU_reference with both FOGLIO and NUMERO bound by equality, so
  // only that sheet and parcel's rows are read.
  ASSERT_TRUE(
      plan.exec("EXPLAIN QUERY PLAN select * from UIU where (ID_UIU > 0) and (FOGLIO = '0012') "
                "and (NUMERO = '00345') order by PROTOCOLLO, ID_IMMOBILE, ID_UIU"));
  QStringList steps;
  while (plan.next()) steps << plan.value(3).toString();
  EXPECT_TRUE(steps.join('\n').contains("USING INDEX idx_UIU_reference (FOGLIO=? AND NUMERO=?)"))
      << steps.join('\n').toStdString();
}

TEST(ArchiveSchema, ScriptSplitterKeepsQuotedSemicolonsAndDropsComments) {
  // Trace: the first line is a comment, so its semicolon splits nothing. ';--' sits inside quotes
  // and stays. The -- tail after the first semicolon is dropped. The doubled quote in 'it''s;'
  // does not close the string, so its semicolon stays. Two statements remain, without their final
  // semicolons.
  const QStringList s = pelorin::splitSqlStatements(
      "-- heading; with a semicolon\nCREATE TABLE A (X TEXT DEFAULT ';--'); -- tail\n\nINSERT INTO A VALUES "
      "('it''s;');");
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0], "CREATE TABLE A (X TEXT DEFAULT ';--')");
  EXPECT_EQ(s[1], "INSERT INTO A VALUES ('it''s;')");
}

TEST(Archive, MissingFileIsRefusedWithoutCreatingIt) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString missing = t.programFolder() + "/dati/assente.db";
  pelorin::Archive a(missing);
  // The open must fail without leaving an empty file at that path, which SQLite makes by default
  // when asked to open a missing file.
  const pelorin::Outcome r = a.open();
  EXPECT_FALSE(r.ok);
  // The heading ends in \r, the line break these messages use, before the path.
  EXPECT_TRUE(r.message.startsWith("Archivio dei dati non trovato:\r")) << r.message.toStdString();
  EXPECT_TRUE(r.message.contains(missing));
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_FALSE(a.isOpen());
}

TEST(Archive, CreatingOverAnExistingFileIsRefused) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_TRUE(t.exec("INSERT INTO COMUNI (CODICE, NOME) VALUES ('H501', 'ROMA')"));
  // The row inserted first must survive: createArchiveFile returns not ok and leaves the file as
  // it was, as the count of 1 shows.
  EXPECT_FALSE(pelorin::createArchiveFile(t.context().paths.archiveFile(), pelorin::test::schemaFile()).ok);
  EXPECT_EQ(t.count("COMUNI"), 1);
}

// Side connections to archive files never meet: each has a name of its own, a read-only
// one writes nothing, and none is left behind once it goes.
TEST(Archive, SideConnectionsAreApartAndLeaveNoneBehind) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString file = t.context().paths.archiveFile();
  t.archive().close();
  // Taken after close, so that any name added by a side connection and not removed would show up
  // in the comparison at the end.
  const QStringList before = QSqlDatabase::connectionNames();
  {
    using Mode = pelorin::SideConnection::Mode;
    const pelorin::SideConnection writing(file, Mode::ReadWrite);
    const pelorin::SideConnection reading(file, Mode::ReadOnly);
    QSqlDatabase w = writing.db();
    QSqlDatabase r = reading.db();
    ASSERT_NE(w.connectionName(), r.connectionName());
    ASSERT_TRUE(w.open() && r.open());
    EXPECT_TRUE(QSqlQuery(w).exec("INSERT INTO COMUNI (CODICE, NOME) VALUES ('H501', 'ROMA')"));
    // The read-only connection refuses the insert, and counting through it shows only the row the
    // writer added.
    EXPECT_FALSE(QSqlQuery(r).exec("INSERT INTO COMUNI (CODICE, NOME) VALUES ('F205', 'MILANO')"));
    QSqlQuery count(r);
    ASSERT_TRUE(count.exec("SELECT count(*) FROM COMUNI") && count.next());
    EXPECT_EQ(count.value(0).toInt(), 1);
  }
  // Once both side connections have gone out of scope, the list of connection names must be
  // exactly as before.
  EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}

// A commit that returned survives a power cut: in rollback-journal mode the folder is
// synced too when the journal is deleted (synchronous EXTRA, 3).
TEST(Archive, CommitsAreDurableWhenTheyReturn) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  EXPECT_EQ(t.value("PRAGMA synchronous").toInt(), 3);
  EXPECT_EQ(t.value("PRAGMA journal_mode").toString(), "delete");
}

// Where a folder cannot be synced the archive keeps FULL, and the log says why once. A
// folder whose sync fails for a disk error is no such excuse: each commit is done, but
// not confirmed by the disk.
TEST(Archive, AFolderThatCannotBeSyncedKeepsCommitsAtFullAndTheLogSaysSoOnce) {
  // EINVAL stands for a folder that cannot be synced at all: the level falls to FULL and one log
  // line says so. EIO is a disk error: the level stays EXTRA, nothing is logged, and commits come
  // back DiskUnconfirmed.
  const struct {
    int error;
    int level;
    int logLines;
    pelorin::ArchiveWrite written;
  } cases[] = {{EINVAL, 2, 1, pelorin::ArchiveWrite::Done},
               {EIO, 3, 0, pelorin::ArchiveWrite::DiskUnconfirmed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    TestArchive t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    const DiskLog log(t.programFolder() + "/pelorin.log");
    DiskSteps steps(t.programFolder());
    steps.failStep(pelorin::disk::Step::Folder, c.error, "dati", -1);
    // Two opens under the same fault, so the log count below shows that the reason is written
    // once, not once per open.
    for (int open = 0; open < 2; ++open) {
      t.archive().close();
      ASSERT_TRUE(t.archive().open().ok);
      EXPECT_EQ(t.value("PRAGMA synchronous").toInt(), c.level);
    }
    QSqlQuery insert(t.db());
    insert.exec("INSERT INTO COMUNI (CODICE, NOME) VALUES ('H501', 'ROMA')");
    // The row is stored either way, as the count shows. Only the write result tells a confirmed
    // commit from one the disk did not confirm.
    EXPECT_EQ(pelorin::archiveWriteOf(insert.lastError()), c.written);
    EXPECT_EQ(t.count("COMUNI"), 1);
    EXPECT_EQ(log.cannotSyncLines(), c.logLines);
  }
}

// The level is read with the schema: a file another program holds locked past the wait
// refuses the open rather than leave the connection below it; a damaged one still
// opens, so that the checks that follow find the damage and offer the way out.
TEST(Archive, ALevelThatCannotBeSetRefusesTheOpenUnlessTheFileIsDamaged) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString file = t.context().paths.archiveFile();
  t.archive().close();
  {
    // A second connection takes an exclusive lock on the file, playing another program that holds
    // it.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
    other.setDatabaseName(file);
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
    // A 50 ms wait makes the open give up on the lock quickly.
    t.archive().setBusyTimeout(50);
    const pelorin::Outcome locked = t.archive().open();
    // The open is refused, the archive is not left open, and the message names the cause.
    EXPECT_FALSE(locked.ok);
    EXPECT_FALSE(t.archive().isOpen());
    EXPECT_TRUE(locked.message.startsWith("Impossibile aprire l'archivio dei dati"))
        << locked.message.toStdString();
    EXPECT_TRUE(locked.message.contains("in uso da un altro programma")) << locked.message.toStdString();
    ASSERT_TRUE(QSqlQuery(other).exec("COMMIT"));
    other.close();
  }
  // Only after the scope, once no QSqlDatabase for the name is left, can removeDatabase drop the
  // connection without Qt's still-in-use warning.
  QSqlDatabase::removeDatabase("other-program");
  ASSERT_TRUE(t.archive().open().ok);
  // With the lock gone, the same archive opens and sets EXTRA.
  EXPECT_EQ(t.value("PRAGMA synchronous").toInt(), 3);
  t.archive().close();

  const pelorin::ArchiveDamageWatch::Expected damageExpected;
  QFile damaged(file);
  // The file is cut down to 4096 bytes of x and is no longer a valid SQLite file. The open must
  // still succeed, so that the checks that follow find the damage.
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write(QByteArray(4096, 'x'));
  damaged.close();
  EXPECT_TRUE(t.archive().open().ok);
  EXPECT_TRUE(t.archive().isOpen());
}

// A commit another program's reading holds back: the driver's own commit would give its
// text without SQLite's code, and the clerk would read no cause; the statement keeps it.
TEST(Archive, ACommitRefusedKeepsSQLitesCauseForTheClerk) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.archive().close();
  // The wait is set while the archive is closed and takes hold on reopening, so the commit below
  // gives up after 50 ms.
  t.archive().setBusyTimeout(50);
  ASSERT_TRUE(t.archive().open().ok);
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-reader");
    other.setDatabaseName(t.context().paths.archiveFile());
    ASSERT_TRUE(other.open());
    QSqlQuery reading(other);
    // BEGIN followed by a read holds the reader's lock until its COMMIT. The writer can stage its
    // insert but cannot commit.
    ASSERT_TRUE(reading.exec("BEGIN"));
    ASSERT_TRUE(reading.exec("SELECT count(*) FROM COMUNI") && reading.next());

    pelorin::ArchiveTransaction transaction(t.db());
    ASSERT_TRUE(transaction.begin());
    ASSERT_TRUE(QSqlQuery(t.db()).exec("INSERT INTO COMUNI (CODICE, NOME) VALUES ('Z999', 'PROVA')"));
    // NotDone, and error() still carries SQLite's code 5, so archiveErrorText can name another
    // program as the cause.
    EXPECT_EQ(transaction.commit(), pelorin::ArchiveWrite::NotDone);
    const QSqlError refused = transaction.error();
    EXPECT_EQ(pelorin::archiveErrorCode(refused), 5);  // SQLITE_BUSY
    EXPECT_TRUE(pelorin::archiveErrorText(refused).contains("in uso da un altro programma"))
        << pelorin::archiveErrorText(refused).toStdString();
    reading.exec("COMMIT");
    reading.finish();
    other.close();
  }
  QSqlDatabase::removeDatabase("other-reader");
  // Once the reader has let go, the row is absent: the refused commit stored nothing.
  EXPECT_EQ(t.value("SELECT count(*) FROM COMUNI WHERE CODICE = 'Z999'").toInt(), 0);
}

// A note of the tables found sound lets the next start skip their checks: one that a
// failing disk may not have kept vouches for nothing, and the log says why; nothing of
// the new note is left beside it. The log tells the cause and what follows, and no one
// to do anything.
TEST(ArchiveCheckMark, ANoteTheDiskMayNotHaveKeptIsDropped) {
  // In the full-disk case file sizes are capped through FileSizeLimit instead of a named step
  // failing. There the log itself cannot grow, so its text is not checked.
  const struct {
    const char* what;
    bool fullDisk;
    pelorin::disk::Step step;
    const char* where;  // nullptr: no step fails
    int error;
    const char* logged;  // nullptr: the log cannot be written either
  } cases[] = {
      {"the note's sync fails", false, pelorin::disk::Step::File, "controllo", EIO, "errore del disco"},
      {"the folder's sync fails", false, pelorin::disk::Step::Folder, "dati", EIO, "errore del disco"},
      {"the note's disk is full", false, pelorin::disk::Step::File, "controllo", ENOSPC,
       "spazio su disco esaurito"},
      {"the disk is full", true, pelorin::disk::Step::File, nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestArchive t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    const QString file = t.context().paths.archiveFile();
    const QString log = t.programFolder() + "/pelorin.log";
    t.archive().close();
    const auto state = pelorin::archiveFileState(file);
    ASSERT_TRUE(state);
    const QDateTime at = QDateTime::currentDateTimeUtc();
    pelorin::ArchiveCheckMark mark(file, log);
    // The first note is written with no fault and must vouch for ORVEL at once.
    mark.noteSound("ORVEL", *state, at);
    ASSERT_TRUE(mark.vouchesFor("ORVEL", *state, at));

    {
      DiskSteps steps(t.programFolder());
      if (c.where) steps.failStep(c.step, c.error, c.where);
      // Optional, so that the size cap lives only inside this scope, together with the failing
      // steps.
      std::optional<FileSizeLimit> full;
      if (c.fullDisk) {
        ASSERT_TRUE(full.emplace(16).ok());
      }
      // This second note fails. Losing it also drops ORVEL's earlier entry, as the checks below
      // show.
      mark.noteSound("UIU", *state, at);
    }
    // Neither the note nor its .nuovo draft is left on the disk.
    EXPECT_FALSE(QFile::exists(pelorin::ArchiveCheckMark::markFile(file)));
    EXPECT_FALSE(QFile::exists(pelorin::ArchiveCheckMark::markFile(file) + ".nuovo"));
    EXPECT_FALSE(mark.vouchesFor("ORVEL", *state, at));
    if (c.logged) {
      const QString logText = QString::fromUtf8(readAll(log));
      // A single line for the failed note, giving the cause and what follows.
      EXPECT_EQ(logText.count('\n'), 1) << logText.toStdString();
      EXPECT_TRUE(logText.contains("Nota dei controlli dell'archivio non registrata sul disco"))
          << logText.toStdString();
      EXPECT_TRUE(logText.contains(QString::fromUtf8("(%1): alla prossima apertura dell'archivio tutte le "
                                                     "tabelle saranno controllate.")
                                       .arg(c.logged)))
          << logText.toStdString();
    }
  }
}
