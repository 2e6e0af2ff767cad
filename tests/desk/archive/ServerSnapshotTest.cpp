// The archive's rows carried between a server and an archive file, both ways: rows, keys
// and key counters whole; one snapshot whoever writes meanwhile; a failure anywhere leaves
// the server as it was and no file behind. The replace changes the restore's mark with the
// rows.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerRestoreMark.h"
#include "desk/core/archive/whole/ServerSnapshot.h"
#include "support/ArchiveRows.h"
#include "support/TestServer.h"

using pelorin::RowTransfer;
using pelorin::RowTransferWatch;
using pelorin::test::ArchiveContent;
using pelorin::test::archiveContent;
using pelorin::test::keyOf;
using pelorin::test::plantEveryKind;
using pelorin::test::sameRows;
using pelorin::test::TestServer;

namespace {

// An archive file made from the structure, with a connection of the test's own.
class FileArchive {
 public:
  explicit FileArchive(const QString& path, bool make = true) : name_("file-" + path) {
    if (make) {
      EXPECT_TRUE(pelorin::createArchiveFile(path).ok);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
  }
  ~FileArchive() {
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
  }
  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

 private:
  QString name_;
};

bool run(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  const bool done = q.exec(sql);
  EXPECT_TRUE(done) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return done;
}

// The restore's mark as the server holds it.
QString restoreMark(const QSqlDatabase& db) {
  QString mark;
  const QSqlError error = pelorin::readRestoreMark(db, &mark);
  EXPECT_FALSE(error.isValid()) << error.text().toStdString();
  return mark;
}

// The key the archive gives the next row of `table`.
qint64 nextKey(const QSqlDatabase& db, const QString& table) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, keyOf(table))) ||
      !q.next()) {
    ADD_FAILURE() << table.toStdString() << ": " << q.lastError().text().toStdString();
    return 0;
  }
  return q.value(0).toLongLong();
}

constexpr qint64 kHighestPlanted = 1000000000000000003;
// A key ORVEL's counter gave to a row that is gone.
constexpr qint64 kLostKey = 1000000000000000011;

QString lower(const char* name) { return QString::fromLatin1(name).toLower(); }

void setCounter(TestServer& server, const char* table, qint64 value) {
  server.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), %3)")
                  .arg(lower(table), keyOf(table).toLower())
                  .arg(value));
}

// Ends `victim`'s connection from another one, as a server restarted or a cable pulled would.
std::function<void(const QString&)> dropAfter(TestServer& server, const QSqlDatabase& victim,
                                              const QString& table) {
  QSqlQuery pid(victim);
  EXPECT_TRUE(pid.exec("SELECT pg_backend_pid()") && pid.next());
  const qlonglong backend = pid.value(0).toLongLong();
  QSqlDatabase other = server.connect();
  return [other, backend, table](const QString& done) {
    if (done == table) run(other, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
  };
}

class ServerRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    ASSERT_TRUE(server.makeArchive());
    db = server.db();
  }
  QString path(const QString& name) const { return QDir(server.folder()).filePath(name); }

  TestServer server;
  QSqlDatabase db;
};

}  // namespace

// Server -> file -> server: the same rows under the same keys, and each counter past
// every key either archive gave, lost ones included, never moved back.
TEST_F(ServerRows, RowsKeysAndCountersCrossToAFileAndBack) {
  plantEveryKind(db);
  setCounter(server, "ORVEL", kLostKey - 1);
  run(db, "INSERT INTO ORVEL (PROTOCOLLO) VALUES ('perso')");
  run(db, QStringLiteral("DELETE FROM ORVEL WHERE ID_ORVEL = %1").arg(kLostKey));
  const ArchiveContent planted = archiveContent(db);
  ASSERT_EQ(planted.value("ESITOUIU").size(), pelorin::test::plantedKeys().size());

  QList<qint64> reached;
  qint64 total = -1;
  const RowTransferWatch watch{[&](qint64 done, qint64 all) {
                                 reached << done;
                                 total = all;
                               },
                               {}};
  const QString file = path("copia.db");
  const RowTransfer copied = pelorin::copyServerToFile(db, file, watch);
  ASSERT_TRUE(copied) << copied.logged.toStdString();
  EXPECT_EQ(total, 13 * 7);
  EXPECT_EQ(reached.last(), total);
  EXPECT_TRUE(std::is_sorted(reached.begin(), reached.end()));
  ArchiveContent copiedThenAdded;
  {
    FileArchive copy(file, false);
    EXPECT_TRUE(sameRows(planted, archiveContent(copy.db())));
    for (const QString& table : pelorin::archiveTableNames()) {
      SCOPED_TRACE(table.toStdString());
      EXPECT_EQ(nextKey(copy.db(), table), table == "ORVEL" ? kLostKey + 1 : kHighestPlanted + 1);
    }
    copiedThenAdded = archiveContent(copy.db());
  }

  // The server changes: other rows, and a counter that has gone further than the file's.
  plantEveryKind(db, 3);
  setCounter(server, "TRASM", 2000000000000000000);
  ASSERT_FALSE(sameRows(planted, archiveContent(db)));
  EXPECT_EQ(restoreMark(db), "") << "an archive as the install makes it carries no mark";
  const RowTransfer replaced = pelorin::replaceServerRows(db, file, watch);
  ASSERT_TRUE(replaced) << replaced.logged.toStdString();
  EXPECT_TRUE(sameRows(copiedThenAdded, archiveContent(db)));
  // The mark changed with the rows, and is this connection's own; each restore leaves its own.
  const QString mark = restoreMark(server.connect());
  EXPECT_TRUE(mark.startsWith("Ripristino dei dati del ")) << mark.toStdString();
  EXPECT_TRUE(pelorin::connectionState(db)->restoreMarkKnown(mark));
  ASSERT_TRUE(pelorin::replaceServerRows(db, file));
  EXPECT_NE(restoreMark(server.connect()), mark);
  EXPECT_FALSE(pelorin::connectionState(db)->restoreMarkKnown(mark));
  for (const QString& table : pelorin::archiveTableNames()) {
    SCOPED_TRACE(table.toStdString());
    // Past the keys the file gave since the copy too.
    const qint64 expected = table == "ORVEL"   ? kLostKey + 2
                            : table == "TRASM" ? 2000000000000000001
                                               : kHighestPlanted + 2;
    EXPECT_EQ(nextKey(db, table), expected);
  }
}

// A change another desk commits while the copy runs is not in it, whichever table it
// touches: the copy is one snapshot.
TEST_F(ServerRows, TheCopyIsOneSnapshotWhateverIsCommittedMeanwhile) {
  plantEveryKind(db);
  const ArchiveContent before = archiveContent(db);
  QSqlDatabase other = server.connect();
  const RowTransferWatch watch{{}, [&](const QString& table) {
                                 if (table != "PACCHETTI") return;
                                 run(other, "DELETE FROM COMUNI");
                                 run(other, "DELETE FROM PACCHETTI");
                                 run(other, "INSERT INTO ORVEL (ID_ORVEL, PROTOCOLLO) VALUES (7, 'nuovo')");
                                 run(other, "UPDATE SOG SET CF = 'cambiato'");
                               }};
  const QString file = path("copia.db");
  const RowTransfer copied = pelorin::copyServerToFile(db, file, watch);
  ASSERT_TRUE(copied) << copied.logged.toStdString();
  EXPECT_FALSE(sameRows(before, archiveContent(db)));
  FileArchive copy(file, false);
  EXPECT_TRUE(sameRows(before, archiveContent(copy.db())));
}

// A copy that cannot be made whole leaves no file, and a file already there is not touched.
TEST_F(ServerRows, ACopyThatFailsLeavesNoFileAndTouchesNoneThere) {
  plantEveryKind(db);
  const QString existing = path("esistente.db");
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("già qui");
  }
  const RowTransfer refused = pelorin::copyServerToFile(db, existing);
  EXPECT_EQ(refused.write, pelorin::ArchiveWrite::NotDone);
  EXPECT_FALSE(refused.cause.isEmpty());
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "già qui");

  const QString file = path("copia.db");
  const RowTransfer lost = pelorin::copyServerToFile(db, file, {{}, dropAfter(server, db, "UIU")});
  EXPECT_EQ(lost.write, pelorin::ArchiveWrite::NotDone);
  EXPECT_TRUE(lost.atServer);
  EXPECT_FALSE(lost.cause.isEmpty());
  EXPECT_TRUE(lost.logged.contains("DM")) << lost.logged.toStdString();
  EXPECT_EQ(QDir(server.folder()).entryList({"copia.db*"}, QDir::Files | QDir::Hidden), QStringList());
}

// A replace refused half way, by the server's checks or by its connection ending, leaves
// every row of the server as it was.
TEST(ServerRowsReplaced, AReplaceRefusedHalfWayLeavesTheServerAsItWas) {
  const struct {
    const char* what;
    const char* spoil;      // run on the file, its checks off
    const char* dropAfter;  // the table after which the connection ends
    const char* logged;     // in the log line
    const char* cause;      // in the cause, where it is the backup's own
  } cases[] = {
      {"a date the server's check refuses, in the last table",
       "UPDATE SOG SET NATOIL = '31/12/1999' WHERE ID_SOG = 65536", nullptr, "SOG", nullptr},
      {"a text where the server keeps a number", "UPDATE UIU SET SUPERFICIE = 'cento' WHERE ID_UIU = 5",
       nullptr, "UIU", nullptr},
      {"the connection ended after a table was filled", nullptr, "DM", "SC", nullptr},
      // The file takes it, the server never: told with its table, field and row.
      {"a text holding a NUL byte",
       "UPDATE SOG SET DENOMINAZIONE = 'RO' || char(0) || 'MA' WHERE ID_SOG = 65536", nullptr,
       "SOG.DENOMINAZIONE della riga 65536",
       "nella tabella SOG del salvataggio il campo DENOMINAZIONE della riga 65536 contiene un carattere "
       "nullo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    ASSERT_TRUE(server.makeArchive());
    QSqlDatabase db = server.db();
    plantEveryKind(db);
    setCounter(server, "TRASM", 2000000000000000000);
    const ArchiveContent before = archiveContent(db);
    const QString file = QDir(server.folder()).filePath("salvato.db");
    {
      FileArchive spoilt(file);
      plantEveryKind(spoilt.db(), 2);
      if (c.spoil) {
        run(spoilt.db(), "PRAGMA ignore_check_constraints = ON");
        run(spoilt.db(), c.spoil);
      }
    }
    RowTransferWatch watch;
    if (c.dropAfter) watch.tableDone = dropAfter(server, db, c.dropAfter);
    const RowTransfer replaced = pelorin::replaceServerRows(db, file, watch);
    EXPECT_EQ(replaced.write, pelorin::ArchiveWrite::NotDone);
    EXPECT_EQ(replaced.atServer, c.cause == nullptr);
    EXPECT_FALSE(replaced.cause.isEmpty());
    if (c.cause) {
      EXPECT_TRUE(replaced.cause.startsWith(c.cause)) << replaced.cause.toStdString();
      EXPECT_TRUE(replaced.advice.contains("sceglierne un altro")) << replaced.advice.toStdString();
    }
    EXPECT_TRUE(replaced.logged.contains(c.logged)) << replaced.logged.toStdString();
    QSqlDatabase fresh = server.connect();
    EXPECT_TRUE(sameRows(before, archiveContent(fresh)));
    EXPECT_EQ(restoreMark(fresh), "") << "the mark went back with the rows";
    // No counter went back.
    EXPECT_EQ(nextKey(fresh, "TRASM"), 2000000000000000001);
  }
}
