// The archive laid down at install is built from the shipped structure script.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/SideConnection.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

TEST(InstallArchive, BuiltInStructureIsTheShippedScript) {
  QFile f(pelorin::test::schemaFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(pelorin::archiveSchema(), QString::fromUtf8(f.readAll()));
}

// An archive file the program makes (the install's, a repair's rebuild, a server's rows
// copied for a backup) is as writable as its folder, whatever the umask; the journal SQLite
// makes beside it for each write takes the file's permissions. In a folder only its owner
// writes, the umask alone decides.
TEST(InstallArchive, AnArchiveFileMadeIsAsWritableAsItsFolderAndSoIsItsJournal) {
  const struct {
    mode_t folder;
    mode_t file;
  } cases[] = {{0755, 0600}, {02775, 0660}, {0777, 0666}};
  using pelorin::test::modeOf;
  const pelorin::test::ScopedUmask strict(077);
  QTemporaryDir top;
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::number(c.folder, 8).toStdString());
    const QString folder = top.filePath(QString::number(c.folder, 8));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
    const QString file = folder + "/archivio.db";
    ASSERT_TRUE(pelorin::createArchiveFile(file, pelorin::test::schemaFile()).ok);
    EXPECT_EQ(modeOf(file), c.file);

    const pelorin::SideConnection side(file);
    ASSERT_FALSE(side.open().isValid());
    QSqlQuery q(side.db());
    ASSERT_TRUE(q.exec("BEGIN IMMEDIATE") &&
                q.exec("INSERT INTO COMUNI (CODICE, NOME) VALUES ('H501', 'ROMA')"));
    EXPECT_EQ(modeOf(file + "-journal"), c.file);
    EXPECT_TRUE(q.exec("COMMIT"));
  }
}
