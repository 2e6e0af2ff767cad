// Rows through the server's bulk path (COPY on the connection Qt holds), and what Qt's
// PostgreSQL driver gives the archive layer: error codes, new keys.

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include <limits>
#include <vector>

#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ServerCopy.h"
#include "support/TestArchive.h"
#include "support/TestServer.h"

using pelorin::ServerCopy;
using pelorin::serverHandle;
using pelorin::test::TestArchive;
using pelorin::test::TestServer;

namespace {

bool run(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  const bool done = q.exec(sql);
  EXPECT_TRUE(done) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return done;
}

QByteArray everyByte() {
  QByteArray bytes;
  for (int i = 0; i < 256; ++i) bytes += char(i);
  return bytes;
}

// Copies `rows` in a transaction begun and committed by statements of Qt, and reads them
// back through Qt, value by value.
void copyAndReadBack(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                     const std::vector<QVariantList>& rows) {
  SCOPED_TRACE(table.toStdString());
  ASSERT_TRUE(run(db, "BEGIN"));
  ServerCopy copy(db, table, columns);
  ASSERT_TRUE(copy.start()) << copy.errorText().toStdString();
  for (const QVariantList& row : rows) ASSERT_TRUE(copy.add(row)) << copy.errorText().toStdString();
  ASSERT_TRUE(copy.finish()) << copy.errorText().toStdString();
  EXPECT_EQ(copy.rows(), qint64(rows.size()));
  ASSERT_TRUE(run(db, "COMMIT"));

  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(columns.join(", "), table)));
  for (const QVariantList& row : rows) {
    ASSERT_TRUE(q.next());
    for (int i = 0; i < row.size(); ++i) {
      SCOPED_TRACE(columns[i].toStdString());
      EXPECT_EQ(q.value(i).isNull(), row[i].isNull());
      if (row[i].typeId() == QMetaType::QByteArray)
        EXPECT_EQ(q.value(i).toByteArray(), row[i].toByteArray());
      else if (row[i].typeId() == QMetaType::Double)
        EXPECT_EQ(q.value(i).toDouble(), row[i].toDouble());
      else
        EXPECT_EQ(q.value(i).toString(), row[i].toString());
    }
  }
  EXPECT_FALSE(q.next());
}

}  // namespace

// What COPY's text form could spoil: its separators and escapes in the text, NULL against
// the empty text, text that reads like its NULL, bytes of every value, numbers past 32 bits,
// doubles that need every digit. Rows ordered by their first column.
TEST(ServerCopy, RowsInATransactionOfQtReadBackAsTheyWere) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.makeArchive());
  QSqlDatabase db = server.db();
  copyAndReadBack(db, "UIU", {"ID_IMMOBILE", "INDIRIZZO", "RENDITA", "DATA_REG"},
                  {{qint64(-7), "\\N", std::numeric_limits<double>::max(), "2024-01-01"},
                   {qint64(0), QStringLiteral("Perù – 1° piano «A»"), 3.0, QVariant()},
                   {qint64(1), "", -1234.5678901234567, QVariant()},
                   {qint64(2), QVariant(), 0.1, "2024-02-29"},
                   {qint64(1) << 40, "a\tb\nc\rd\\e\\.", 1e-300, "9999-12-31"}});
  copyAndReadBack(db, "ESITOFAB", {"ID_ORVEL", "ALLEGATO", "TIPO_ALLEGATO"},
                  {{1, everyByte(), "PDF"},
                   {2, QByteArray(""), ""},
                   {3, QVariant(), "\\x41"},
                   {4, QByteArray("\\x00\\", 6), QVariant()}});
  // What the copy left out takes the defaults.
  EXPECT_EQ(server.value("SELECT string_agg(SOPRALLUOGO, '') FROM ESITOFAB").toString(), "NNNN");
}

// Rows past one block of the copy, then the same again rolled back by Qt's statement.
TEST(ServerCopy, ManyRowsCommitWithTheTransactionAndGoWithItsRollback) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.makeArchive());
  QSqlDatabase db = server.db();
  const QString path(200, QLatin1Char('p'));
  for (const char* end : {"COMMIT", "ROLLBACK"}) {
    SCOPED_TRACE(end);
    ASSERT_TRUE(run(db, "BEGIN"));
    ServerCopy copy(db, "ORVEL", {"ID_PACCHETTO", "PROTOCOLLO", "PATH"});
    ASSERT_TRUE(copy.start());
    for (int i = 0; i < 3000; ++i)
      ASSERT_TRUE(copy.add({7, QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')), path}));
    ASSERT_TRUE(copy.finish()) << copy.errorText().toStdString();
    ASSERT_TRUE(run(db, end));
    EXPECT_EQ(server.count("ORVEL"), 3000);
  }
  EXPECT_EQ(server.value("SELECT max(PROTOCOLLO) || max(length(PATH)) FROM ORVEL").toString(),
            "000002999200");
  EXPECT_EQ(server.value("SELECT max(ID_ORVEL) FROM ORVEL").toInt(), 3000);
}

// A refusal reaches the caller with the server's cause and code; the connection stays
// usable once Qt's statement rolls the transaction back, and nothing of the copy is kept.
TEST(ServerCopy, ARefusedCopyToldWithItsSqlStateAndNothingKept) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.makeArchive());
  QSqlDatabase db = server.db();
  struct Case {
    const char* what;
    const char* table;
    QStringList columns;
    QVariantList row;
    const char* state;
  };
  const Case cases[] = {
      {"date in another form", "UIU", {"PROTOCOLLO", "DATA_REG"}, {"1", "29/02/2024"}, "23514"},
      {"text for a number", "UIU", {"PROTOCOLLO", "ID_IMMOBILE"}, {"1", "dodici"}, "22P02"},
      {"no such table", "UIUX", {"PROTOCOLLO"}, {"1"}, "42P01"},
      {"no such column", "UIU", {"PROTOCOLLO", "NOPE"}, {"1", "x"}, "42703"},
      {"a value short", "UIU", {"PROTOCOLLO", "DATA_REG"}, {"1"}, ""},
      {"a name that is no name", "UIU; DROP TABLE UIU", {"PROTOCOLLO"}, {"1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(run(db, "BEGIN"));
    ASSERT_TRUE(run(db, "INSERT INTO UIU (PROTOCOLLO) VALUES ('prima')"));
    {
      ServerCopy copy(db, c.table, c.columns);
      QVariantList good(c.columns.size());
      good[0] = "buona";
      const bool copied = copy.start() && copy.add(good) && copy.add(c.row) && copy.finish();
      EXPECT_FALSE(copied);
      EXPECT_FALSE(copy.errorText().isEmpty());
      EXPECT_EQ(copy.sqlState(), c.state) << copy.errorText().toStdString();
    }
    ASSERT_TRUE(run(db, "ROLLBACK"));
    EXPECT_EQ(server.count("UIU"), 0);
  }
}

TEST(ServerCopy, OnlyAnOpenServerConnectionIsCopiedTo) {
  TestArchive file;
  ASSERT_TRUE(file.ok());
  ServerCopy onFile(file.db(), "UIU", {"PROTOCOLLO"});
  EXPECT_FALSE(onFile.start());
  EXPECT_EQ(serverHandle(file.db()), nullptr);
  EXPECT_EQ(serverHandle(QSqlDatabase()), nullptr);
  TestServer server;
  ASSERT_TRUE(server.ok());
  EXPECT_NE(serverHandle(server.db()), nullptr);
}

// What the archive layer reads from Qt's driver: the SQLSTATE as the native code of a
// refusal, and of the server's farewell when it ends the connection (an administrator, a
// shutdown). Then the driver closes the connection: the next statement fails with no error
// at all, so only isOpen() tells, and a new open reconnects.
TEST(ServerDriver, NativeErrorCodeIsTheSqlStateAndALostConnectionIsClosed) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.makeArchive());
  QSqlDatabase desk = server.db();
  QSqlQuery q(desk);
  EXPECT_FALSE(q.exec("INSERT INTO ORVEL (DATA_INVIO) VALUES ('31/12/2024')"));
  EXPECT_EQ(q.lastError().nativeErrorCode(), "23514");
  EXPECT_EQ(q.lastError().type(), QSqlError::StatementError);

  const QVariant pid = server.value("SELECT pg_backend_pid()");
  QSqlQuery end(server.connect());
  end.prepare("SELECT pg_terminate_backend(?)");
  end.addBindValue(pid);
  ASSERT_TRUE(end.exec());
  EXPECT_FALSE(q.exec("SELECT 1"));
  EXPECT_EQ(q.lastError().nativeErrorCode(), "57P01") << q.lastError().text().toStdString();
  EXPECT_EQ(q.lastError().type(), QSqlError::StatementError);
  EXPECT_FALSE(desk.isOpen());
  EXPECT_FALSE(q.exec("SELECT 1"));
  EXPECT_EQ(q.lastError().type(), QSqlError::NoError);
  ServerCopy copy(desk, "ORVEL", {"PROTOCOLLO"});
  EXPECT_FALSE(copy.start());
  EXPECT_EQ(copy.sqlState(), "08003") << copy.errorText().toStdString();

  ASSERT_TRUE(desk.open());
  EXPECT_EQ(server.count("ORVEL"), 0);
}

// New keys come back through RETURNING on both archives. lastInsertId() gives them too:
// the server's driver asks for lastval(), the last number any sequence gave this session.
TEST(ServerDriver, NewKeysComeBackThroughReturningOnBoth) {
  TestArchive file;
  ASSERT_TRUE(file.ok());
  TestServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.makeArchive());
  for (const QSqlDatabase& db : {file.db(), server.db()}) {
    SCOPED_TRACE(db.driverName().toStdString());
    for (qint64 expected : {1, 2}) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.prepare("INSERT INTO TRASM (DESCRIZIONE) VALUES (?) RETURNING ID_TRASM"));
      q.addBindValue("t");
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
      ASSERT_TRUE(q.next());
      EXPECT_EQ(q.value(0).toLongLong(), expected);
      EXPECT_EQ(q.lastInsertId().toLongLong(), expected);
    }
  }
}
