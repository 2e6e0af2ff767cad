// The archive on a server has the file's structure: both are read back from the databases
// themselves (the file's pragmas, the server's catalogs) and set side by side, so a change
// to one script without the other fails here. The server's own count indexes stand aside,
// each checked against the file's index that counts the same rows, and so does its own
// table, the restore's mark.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerSchema.h"
#include "support/TestArchive.h"
#include "support/TestServer.h"

using pelorin::test::TestArchive;
using pelorin::test::TestServer;

namespace {

// Lines joined, so that a failure shows the two sides' difference line by line.
std::string text(const QStringList& lines) { return lines.join('\n').toStdString(); }

QStringList column(QSqlQuery& q, int at = 0) {
  QStringList values;
  while (q.next()) values << q.value(at).toString();
  return values;
}

QStringList fileTables(const QSqlDatabase& db) {
  QSqlQuery q(db);
  EXPECT_TRUE(
      q.exec("SELECT lower(name) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
             "ORDER BY lower(name)"));
  return column(q);
}

// The server's tables but its own (the restore's mark), which the file has not.
QStringList serverTables(const QSqlDatabase& db) {
  QSqlQuery q(db);
  q.prepare(
      "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
      "AND table_name <> ? ORDER BY table_name");
  q.addBindValue(pelorin::restoreMarkTableName().toLower());
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
  return column(q);
}

QString fileFamily(const QString& declared) {
  static const QMap<QString, QString> families{
      {"INTEGER", "integer"}, {"TEXT", "text"}, {"REAL", "real"}, {"BLOB", "blob"}};
  return families.value(declared.toUpper(), "declared " + declared);
}

// Text must compare as the file does: byte order, whatever the server's locale.
QString serverFamily(const QString& type, const QString& collation) {
  static const QMap<QString, QString> families{
      {"bigint", "integer"}, {"double precision", "real"}, {"bytea", "blob"}};
  if (type == "text")
    return collation == "C" ? "text" : "text collated " + (collation.isEmpty() ? "by default" : collation);
  return families.value(type, "declared " + type);
}

// One line a column: "table.column family [key|not null] [default X]", in column order,
// then one line an index (key indexes aside): "table index name (columns)".
QStringList fileShape(const QSqlDatabase& db) {
  QStringList lines;
  for (const QString& table : fileTables(db)) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE lower(name) = '%1'").arg(table)));
    const bool autoincrement = q.next() && q.value(0).toString().contains("AUTOINCREMENT");
    EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
    while (q.next()) {
      QString line = table + '.' + q.value(1).toString().toLower() + ' ' + fileFamily(q.value(2).toString());
      if (q.value(5).toInt() > 0) line += autoincrement ? " key given never reused" : " key";
      if (q.value(3).toInt() != 0) line += " not null";
      if (!q.value(4).isNull()) line += " default " + q.value(4).toString();
      lines << line;
    }
    EXPECT_TRUE(
        q.exec(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list('%1') WHERE origin = 'c' "
                              "ORDER BY lower(name)")
                   .arg(table)));
    while (q.next()) {
      QSqlQuery columns(db);
      EXPECT_TRUE(
          columns.exec(QStringLiteral("SELECT lower(name) FROM pragma_index_info('%1') ORDER BY seqno")
                           .arg(q.value(0).toString())));
      lines << QStringLiteral("%1 index %2%3 (%4)")
                   .arg(table, q.value(0).toString().toLower(), q.value(1).toBool() ? " unique" : "",
                        column(columns).join(", "));
    }
  }
  return lines;
}

// The server's own count indexes ("idx_count_", the file has none) go to `counts` as
// "table index name (columns)", unique or not, the others to the lines returned.
QStringList serverIndexes(const QSqlDatabase& db, const QString& table, QStringList* counts) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.prepare(
      "SELECT i.relname, x.indisunique, string_agg(a.attname, ', ' ORDER BY k.pos), "
      "(SELECT string_agg(ka.attname, ', ') FROM pg_index p JOIN pg_attribute ka ON ka.attrelid = "
      "p.indrelid AND ka.attnum = ANY (p.indkey) WHERE p.indrelid = t.oid AND p.indisprimary) "
      "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
      "JOIN pg_namespace n ON n.oid = t.relnamespace "
      "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, pos) "
      "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
      "WHERE n.nspname = current_schema() AND t.relname = ? AND NOT x.indisprimary "
      "GROUP BY i.relname, x.indisunique, t.oid ORDER BY i.relname"));
  q.addBindValue(table);
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
  QStringList lines;
  while (q.next()) {
    // The file's index holds the table's key (its row number) without naming it: a
    // server index that gives a list its order, or counts a search alone, names it last.
    QString columns = q.value(2).toString();
    const QString key = QStringLiteral(", ") + q.value(3).toString();
    if (!q.value(3).isNull() && columns.endsWith(key)) columns.chop(key.size());
    const QString name = q.value(0).toString();
    (name.startsWith("idx_count_") ? *counts : lines)
        << QStringLiteral("%1 index %2%3 (%4)")
               .arg(table, name, q.value(1).toBool() ? " unique" : "", columns);
  }
  return lines;
}

QStringList serverShape(const QSqlDatabase& db, QStringList* counts) {
  QStringList lines;
  for (const QString& table : serverTables(db)) {
    QSqlQuery q(db);
    q.prepare(
        "SELECT c.column_name, c.data_type, c.collation_name, c.is_nullable, c.column_default, "
        "c.is_identity, "
        "c.identity_generation, EXISTS (SELECT 1 FROM pg_index x JOIN pg_attribute a ON a.attrelid = "
        "x.indrelid "
        "AND a.attnum = ANY (x.indkey) WHERE x.indrelid = c.table_name::regclass AND x.indisprimary "
        "AND a.attname = c.column_name) "
        "FROM information_schema.columns c WHERE c.table_schema = current_schema() AND c.table_name = ? "
        "ORDER BY c.ordinal_position");
    q.addBindValue(table);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    while (q.next()) {
      QString line = table + '.' + q.value(0).toString() + ' ' +
                     serverFamily(q.value(1).toString(), q.value(2).toString());
      const bool key = q.value(7).toBool();
      const bool given = q.value(5).toString() == "YES" && q.value(6).toString() == "BY DEFAULT";
      if (key) line += given ? " key given never reused" : " key";
      if (q.value(3).toString() == "NO" && !key) line += " not null";
      if (!q.value(4).isNull()) line += " default " + q.value(4).toString().remove("::text");
      lines << line;
    }
    lines << serverIndexes(db, table, counts);
  }
  return lines;
}

struct Archives {
  TestArchive file;
  TestServer server;
  bool ready() {
    EXPECT_TRUE(file.ok()) << file.error().toStdString();
    return file.ok() && server.ok() && server.makeArchive();
  }
};

// Every text column of every table both archives have, as "table.column".
QStringList textColumns(const QSqlDatabase& db) {
  QSqlQuery q(db);
  q.prepare(
      "SELECT table_name || '.' || column_name FROM information_schema.columns WHERE table_schema = "
      "current_schema() AND data_type = 'text' AND table_name <> ? ORDER BY table_name, ordinal_position");
  q.addBindValue(pelorin::restoreMarkTableName().toLower());
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
  return column(q);
}

// Each value tried in every text column: a row of its own, the rest left to the defaults.
// "table.column refuses 'value'" for each refusal.
QStringList refusals(const QSqlDatabase& db, const QStringList& columns, const QStringList& values) {
  QStringList refused;
  QSqlQuery q(db);
  for (const QString& c : columns) {
    const QString table = c.section('.', 0, 0), name = c.section('.', 1);
    for (const QString& v : values) {
      q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, name));
      q.addBindValue(v);
      if (!q.exec()) refused << QStringLiteral("%1 refuses '%2'").arg(c, v);
    }
  }
  return refused;
}

}  // namespace

TEST(ServerSchema, TablesColumnsKeysDefaultsAndIndexesAreTheFilesInTheServersForms) {
  Archives a;
  ASSERT_TRUE(a.ready());
  const QStringList file = fileShape(a.file.db());
  ASSERT_GT(file.size(), 150);  // the pragmas were read
  QStringList counts;
  EXPECT_EQ(text(serverShape(a.server.db(), &counts)), text(file));
  // A count index of the server's own is not unique and counts what the file counts on an
  // index of the same table that begins with the same fields.
  ASSERT_FALSE(counts.isEmpty());
  for (const QString& count : counts) {
    const QString table = count.section(' ', 0, 0);
    const QString fields = count.section('(', 1).chopped(1);
    const bool led = std::any_of(file.begin(), file.end(), [&](const QString& line) {
      return line.startsWith(table + " index ") && !line.contains(" unique (") &&
             (line.endsWith('(' + fields + ')') || line.contains('(' + fields + ", "));
    });
    EXPECT_TRUE(led && !count.contains(" unique (")) << count.toStdString();
  }
}

// A list or a search counts its rows when it opens: an index answers each count alone.
// Read through the table, the count of a search by reference read every page holding a
// match, at 100,000 units the whole table.
TEST(ServerSchema, ListsAndSearchesCountOnAnIndexAlone) {
  TestServer server;
  ASSERT_TRUE(server.ok() && server.makeArchive());
  QSqlQuery q(server.db());
  // Empty tables are read whole more cheaply: the planner is kept to the indexes.
  ASSERT_TRUE(q.exec("SET enable_seqscan = off"));
  ASSERT_TRUE(q.exec("SET enable_bitmapscan = off"));
  for (const char* where :
       {"UIU WHERE (ID_UIU > 0) and (FOGLIO = '0012') and (NUMERO = '00345') and (SUBALTERNO = '0003')",
        "UIU WHERE (ID_UIU > 0) and (FOGLIO = '0012') and (NUMERO = '00345')", "UIU WHERE (ID_UIU > 0)",
        "UIU WHERE ID_PACCHETTO = 1", "ORVEL WHERE ID_PACCHETTO = 1", "TRASM_DETAIL WHERE ID_TRASM = 1",
        "TER", "SOG"}) {
    ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN SELECT COUNT(*) FROM ") + where)) << where;
    const QStringList plan = column(q);
    EXPECT_TRUE(plan.join('\n').contains("Index Only Scan")) << where << "\n" << text(plan);
  }
}

TEST(ServerSchema, ChecksRefuseTheSameValuesOnBoth) {
  Archives a;
  ASSERT_TRUE(a.ready());
  const QStringList columns = textColumns(a.server.db());
  ASSERT_GT(columns.size(), 100);
  const QStringList values{"2024-01-31",  "9999-99-99",     "",           "2024-1-31",
                           "2024-01-31 ", "2024-01-31\n",   "2024/01/31", "31-01-2024",
                           "12024-01-31", "２０２４-01-31", "2024-01-3x", "N"};
  // One transaction on the file, or each row would wait for the disk; a refusal there ends
  // its statement only. On the server it would end the transaction: each row commits.
  pelorin::ArchiveTransaction filling(a.file.db());
  ASSERT_TRUE(filling.begin());
  const QStringList fileRefused = refusals(a.file.db(), columns, values);
  filling.rollback();
  // The file's checks are on dates: a good one passes everywhere.
  EXPECT_GT(fileRefused.size(), 100);
  EXPECT_FALSE(fileRefused.join('\n').contains("'2024-01-31'"));
  EXPECT_EQ(text(refusals(a.server.db(), columns, values)), text(fileRefused));
}

// Keys are given by the server and a removed one never comes back; a restore may put its
// own keys (BY DEFAULT), and then moves the counter past them, or the next row collides.
TEST(ServerSchema, KeysAreNeverReusedAndARestoreMovesTheCounterPastItsOwn) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.makeArchive());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(server.exec("INSERT INTO TRASM DEFAULT VALUES"));
  ASSERT_TRUE(server.exec("DELETE FROM TRASM WHERE ID_TRASM = 2"));
  ASSERT_TRUE(server.exec("INSERT INTO TRASM DEFAULT VALUES"));
  EXPECT_EQ(server.value("SELECT max(ID_TRASM) FROM TRASM").toInt(), 3);

  ASSERT_TRUE(server.exec("INSERT INTO TRASM (ID_TRASM) VALUES (100)"));
  ASSERT_TRUE(
      server.exec("SELECT setval(pg_get_serial_sequence('trasm', 'id_trasm'), max(ID_TRASM)) FROM TRASM"));
  ASSERT_TRUE(server.exec("INSERT INTO TRASM DEFAULT VALUES"));
  EXPECT_EQ(server.value("SELECT max(ID_TRASM) FROM TRASM").toInt(), 101);
}

// A server made with the office's Italian locale would sort "a, B, _c, Z" and change à to
// À: the text columns keep the file's byte order and ASCII-only case. Its LIKE minds case
// where the file's does not; ILIKE on the server is the file's LIKE.
TEST(ServerSchema, TextSortsAndChangesCaseAsOnTheFile) {
  Archives a;
  ASSERT_TRUE(a.ready());
  const QStringList names{"a", "B", "_c", "Z", "à", "À", "é", "É", "Aa", "a b", "zz", "0"};
  for (const QString& name : names) {
    ASSERT_TRUE(a.file.exec("INSERT INTO SOG (DENOMINAZIONE) VALUES (?)", {name}));
    ASSERT_TRUE(a.server.exec("INSERT INTO SOG (DENOMINAZIONE) VALUES (?)", {name}));
  }
  const auto read = [](const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    QStringList rows;
    while (q.next()) rows << q.value(0).toString();
    return rows;
  };
  struct Case {
    const char* file;
    const char* server;
  };
  const Case cases[] = {
      {"SELECT DENOMINAZIONE FROM SOG ORDER BY DENOMINAZIONE", nullptr},
      {"SELECT upper(DENOMINAZIONE) || '|' || lower(DENOMINAZIONE) FROM SOG ORDER BY ID_SOG", nullptr},
      {"SELECT min(DENOMINAZIONE) || max(DENOMINAZIONE) FROM SOG", nullptr},
      {"SELECT DENOMINAZIONE FROM SOG WHERE DENOMINAZIONE > 'Z' ORDER BY ID_SOG", nullptr},
      {"SELECT DENOMINAZIONE FROM SOG WHERE DENOMINAZIONE LIKE 'a%' ORDER BY ID_SOG",
       "SELECT DENOMINAZIONE FROM SOG WHERE DENOMINAZIONE ILIKE 'a%' ORDER BY ID_SOG"},
      {"SELECT DENOMINAZIONE FROM SOG WHERE DENOMINAZIONE LIKE 'à' ORDER BY ID_SOG",
       "SELECT DENOMINAZIONE FROM SOG WHERE DENOMINAZIONE ILIKE 'à' ORDER BY ID_SOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QStringList onFile = read(a.file.db(), c.file);
    EXPECT_FALSE(onFile.isEmpty());
    EXPECT_EQ(text(read(a.server.db(), c.server ? c.server : c.file)), text(onFile));
  }
  EXPECT_EQ(text(read(a.file.db(), "SELECT DENOMINAZIONE FROM SOG ORDER BY DENOMINAZIONE").mid(0, 5)),
            text({"0", "Aa", "B", "Z", "_c"}));
}

// The server's own table holds one mark at most, never empty; the start and the install find
// an archive with it or without it whole, and nothing besides.
TEST(ServerSchema, TheRestoreMarksTableHoldsOneMarkAndIsNoStranger) {
  TestServer server;
  ASSERT_TRUE(server.ok() && server.makeArchive());
  for (const char* refused : {"INSERT INTO RIPRISTINO (RIGA, SEGNO) VALUES (2, 'x')",
                              "INSERT INTO RIPRISTINO (RIGA, SEGNO) VALUES (1, NULL)"})
    EXPECT_FALSE(QSqlQuery(server.db()).exec(refused)) << refused;
  ASSERT_TRUE(server.exec("INSERT INTO RIPRISTINO (RIGA, SEGNO) VALUES (1, 'x')"));
  EXPECT_FALSE(QSqlQuery(server.db()).exec("INSERT INTO RIPRISTINO (RIGA, SEGNO) VALUES (1, 'y')"));
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "an archive made before the table" : "the archive made now");
    if (dropped) {
      ASSERT_TRUE(server.exec("DROP TABLE RIPRISTINO"));
    }
    pelorin::ServerTables found;
    ASSERT_FALSE(pelorin::findServerTables(server.db(), &found).isValid());
    EXPECT_TRUE(found.wholeArchive()) << text(found.others + found.missing);
    EXPECT_EQ(found.archive.size(), pelorin::archiveTableNames().size());
  }
}

// The schema that holds the archive renamed or dropped while the archive is open: a read, a
// write and a table made are each told by that schema, with the step, never as a fault of the
// archive's structure.
TEST(ServerSchema, ASchemaGoneWhileTheArchiveIsOpenIsNamedWithTheStep) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  ASSERT_TRUE(server.exec("CREATE SCHEMA ufficio") && server.exec("SET search_path = ufficio"));
  ASSERT_TRUE(server.makeArchive());
  ASSERT_TRUE(server.changeService({"options=-c search_path=ufficio"}));
  const struct {
    const char* change;
    const char* undo;
  } changes[] = {{"ALTER SCHEMA ufficio RENAME TO altro", "ALTER SCHEMA altro RENAME TO ufficio"},
                 {"DROP SCHEMA ufficio CASCADE", nullptr}};
  const struct {
    const char* statement;
    const char* code;
  } statements[] = {{"SELECT count(*) FROM ORVEL", "42P01"},
                    {"INSERT INTO COMUNI (CODICE, NOME) VALUES ('H501', 'ROMA')", "42P01"},
                    {"CREATE TABLE prova (numero integer)", "3F000"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    pelorin::Archive archive(pelorin::Archive::Service{TestServer::service()});
    const pelorin::Outcome opened = archive.open();
    ASSERT_TRUE(opened) << opened.message.toStdString();
    ASSERT_TRUE(server.exec(c.change));
    const QString told =
        "Errore dell'archivio: il server dell'archivio (" + pelorin::placeOf(archive.database()).named() +
        ") non trova più l'archivio dei dati nello schema \"ufficio\" del database " + server.databaseName() +
        ", dove era all'avvio (lo schema o una sua tabella non c'è più, o l'utente con cui il programma si "
        "collega non può più usarlo).\rRivolgersi a chi gestisce il server, poi riavviare il programma.";
    for (const auto& s : statements) {
      SCOPED_TRACE(s.statement);
      pelorin::ArchiveQuery q(archive.database());
      ASSERT_FALSE(q.exec(s.statement));
      EXPECT_EQ(q.lastError().nativeErrorCode(), s.code);
      EXPECT_EQ(pelorin::archiveFailureMessage(q.lastError()), told);
    }
    archive.close();
    if (c.undo) {
      ASSERT_TRUE(server.exec(c.undo));
    }
  }
}

TEST(ServerSchema, BuiltInStructureIsTheShippedScript) {
  QFile f(pelorin::test::serverSchemaFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(pelorin::archiveServerSchema(), QString::fromUtf8(f.readAll()));
}
