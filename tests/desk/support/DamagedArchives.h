#pragma once
// An archive to damage, for the damage's tests, the repair dialog's and the restore's,
// and the copies of a damaged archive that the desk keeps aside.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include "support/TestArchive.h"

namespace pelorin::test {

inline QStringList keptCopies(TestArchive& t) {
  return QDir(t.context().paths.dati()).entryList({"archivio-danneggiato-*.db"}, QDir::Files);
}

// Three documents of one supply, as the clerk left them.
inline void addSupply(TestArchive& t) {
  ASSERT_TRUE(t.exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202601')"));
  t.addDocuments(3);
}

// What a commit that died half way leaves of a closed archive: `rows` new documents
// partly written into the file already (the cache spilled them), and beside it the
// journal that takes them back (a hot journal). Opened with its journal the archive is
// as before the commit; opened without it, the dead rows show or the file is damaged.
inline void dieHalfWayThroughACommit(const QString& archiveFile, int rows = 4000) {
  const QString dead = archiveFile + ".interrotto";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(archiveFile).constData(), &db), SQLITE_OK);
  const auto run = [db](const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  EXPECT_TRUE(run("PRAGMA journal_mode=DELETE") && run("PRAGMA cache_size=2") && run("BEGIN"));
  sqlite3_stmt* insert = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "INSERT INTO ORVEL (ID_PACCHETTO, PROTOCOLLO, PATH) VALUES (1, ?, ?)", -1,
                               &insert, nullptr),
            SQLITE_OK);
  const QByteArray path(200, 'm');
  for (int i = 0; i < rows; ++i) {
    const QByteArray protocol = QByteArray::number(900000 + i);
    sqlite3_bind_text(insert, 1, protocol.constData(), int(protocol.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, path.constData(), int(path.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  // The files as a power cut would leave them, before the commit ends.
  const bool copied =
      QFile::copy(archiveFile, dead) && QFile::copy(archiveFile + "-journal", dead + "-journal");
  run("ROLLBACK");
  sqlite3_close(db);
  ASSERT_TRUE(copied);
  ASSERT_TRUE(QFile::remove(archiveFile) && QFile::rename(dead, archiveFile));
  ASSERT_TRUE(QFile::rename(dead + "-journal", archiveFile + "-journal"));
}

// An archive file as SQLite opens it (playing a hot journal beside it): the lines of
// its integrity check and its count of documents (-1 when they cannot be counted).
struct ArchiveLook {
  QStringList integrity;
  int documents = -1;
};

inline ArchiveLook lookInto(const QString& archiveFile) {
  ArchiveLook look;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(archiveFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK)
      while (sqlite3_step(q) == SQLITE_ROW)
        look.integrity << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM ORVEL", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
      look.documents = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return look;
}

}  // namespace pelorin::test
