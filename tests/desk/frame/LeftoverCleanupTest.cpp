// What a killed restore or backup leaves is removed at the next start that holds the
// folder, and nothing else is: the names are those a real backup and restore make.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/backup/ServerRestore.h"
#include "desk/core/backup/WorkFolder.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/frame/LeftoverCleanup.h"
#include "support/DeskProcess.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The entries of `folder` whose name holds `part`, hidden ones too.
QStringList entriesWith(const QString& folder, const QString& part) {
  return QDir(folder).entryList({QLatin1Char('*') + part + QLatin1Char('*')},
                                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class Desk : public test::DeskProcess {
 public:
  explicit Desk(const QString& folder) : DeskProcess(QStringLiteral(DESK_START_CHILD), {folder}) {}
};

TEST(LeftoverCleanup, AKilledRestoresAndBackupsFilesGoAtTheNextStartThatHoldsTheFolder) {
  test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  writeFile(t.context().paths.iniFile(), "[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n");
  t.archive().close();
  const QString dati = t.context().paths.dati();
  const QString salvataggi = t.context().paths.salvataggi();

  // The work names of a real backup and restore, seen while they run. Progress reaches
  // this thread queued from the zip's worker, so a loaded machine may deliver it only
  // after the work file is gone: each is run again until its name has been seen.
  const BackupSettings backup = BackupSettings::forBackup(t.context().paths);
  const QString target = backupTarget(backup, QDate(2026, 12, 15), true);
  QStringList backupWork;
  for (int run = 0; run < 20 && backupWork.isEmpty(); ++run) {
    t.messages.answer(true);  // the backup folder is made, then the earlier zip replaced
    ASSERT_TRUE(
        runBackup(backup, target, t.messages,
                  {{}, [&](int) { backupWork << entriesWith(salvataggi, QStringLiteral(".tmp.")); }}));
  }
  QStringList restoreWork;
  for (int run = 0; run < 20 && restoreWork.isEmpty(); ++run) {
    ASSERT_TRUE(runRestore(
        BackupSettings::forRestore(t.context().paths), target, t.messages,
        {[&](const QString&) { restoreWork << entriesWith(dati, QStringLiteral("ripristino")); }, {}}));
  }
  backupWork.removeDuplicates();
  restoreWork.removeDuplicates();
  ASSERT_EQ(backupWork.size(), 1) << backupWork.join(u' ').toStdString();
  ASSERT_EQ(restoreWork.size(), 1) << restoreWork.join(u' ').toStdString();
  ASSERT_TRUE(entriesWith(salvataggi, QStringLiteral(".tmp")).isEmpty());
  ASSERT_TRUE(entriesWith(dati, QStringLiteral("ripristino")).isEmpty());

  // As a kill leaves them: the restore's folder with a part of the archive, the zip
  // being written and the zip written but not yet renamed.
  const QString restoreLeft = QDir(dati).filePath(restoreWork[0]);
  const QStringList backupLeft = {QDir(salvataggi).filePath(backupWork[0]), target + QStringLiteral(".tmp")};
  const auto plantLeftovers = [&] {
    ASSERT_TRUE(QDir().mkdir(restoreLeft));
    writeFile(restoreLeft + QStringLiteral("/archivio.db"), QByteArray(4096, 'a'));
    for (const QString& path : backupLeft) writeFile(path, QByteArray(4096, 'z'));
  };
  // Others' files, and names that only look like the program's.
  const QString outside = t.folder(QStringLiteral("fuori"));
  writeFile(outside + QStringLiteral("/dato.txt"), "resta");
  const QStringList kept = {
      QStringLiteral("dati/.ripristino-abcdefg/x"),
      QStringLiteral("dati/ripristino-abcdef/x"),
      QStringLiteral("dati/.ripristino-abcde"),
      QStringLiteral("dati/.ripristino-fileab"),
      QStringLiteral("FORNITURE/.ripristino-abcdef/x"),
      QStringLiteral("Salvataggi/ALTRO.ZIP.tmp.abc123"),
      QStringLiteral("Salvataggi/PELORIN_151226.ZIP.tmp.abc12"),
      QStringLiteral("Salvataggi/PELORIN_151226.ZIP.tmp.abc123.bak"),
      QStringLiteral("Salvataggi/PELORIN_1512.ZIP.tmp.abc123"),
      QStringLiteral("Salvataggi/pelorin.zip.tmp"),
      QStringLiteral("Salvataggi/.ripristino-abcdef/x"),
  };
  for (const QString& relative : kept) {
    const QString path = QDir(t.programFolder()).filePath(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    writeFile(path, "d'altri");
  }
  ASSERT_TRUE(QFile::link(outside, QDir(dati).filePath(QStringLiteral(".ripristino-linked"))));
  const QStringList before = test::filesBelow(t.programFolder());

  // While another desk holds the folder, its work may be under way: a start that is
  // refused removes nothing.
  Desk holder(t.programFolder());
  ASSERT_TRUE(holder.ready()) << holder.output().toStdString();
  plantLeftovers();
  {
    Desk refused(t.programFolder());
    EXPECT_FALSE(refused.ready());
    EXPECT_EQ(refused.end(), 3);
  }
  EXPECT_TRUE(QFileInfo(restoreLeft).isDir());
  for (const QString& path : backupLeft) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  EXPECT_EQ(holder.end(), 0);

  Desk next(t.programFolder());
  ASSERT_TRUE(next.ready()) << next.output().toStdString();
  EXPECT_EQ(next.output().toStdString(), "pronto\n");
  EXPECT_FALSE(QFileInfo::exists(restoreLeft));
  for (const QString& path : backupLeft) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  // Everything else stays.
  const QStringList after = test::filesBelow(t.programFolder());
  for (const QString& path : before) EXPECT_TRUE(after.contains(path)) << path.toStdString();
  EXPECT_EQ(test::readAll(outside + QStringLiteral("/dato.txt")), "resta");
  const QByteArray log = test::readAll(ProgramLog::fileIn(t.programFolder()));
  // The log names the folders the clerk knows, never the work names.
  EXPECT_TRUE(log.contains(
      ("Rimossi dalla cartella " + QDir::cleanPath(dati) + " i file lasciati da un ripristino interrotto\n")
          .toUtf8()))
      << log.toStdString();
  EXPECT_TRUE(log.contains(("Rimossi dalla cartella " + QDir::cleanPath(salvataggi) +
                            " i file lasciati da un salvataggio interrotto\n")
                               .toUtf8()))
      << log.toStdString();
  EXPECT_FALSE(log.contains(".ripristino-")) << log.toStdString();
  EXPECT_FALSE(log.contains(".tmp")) << log.toStdString();
  EXPECT_EQ(next.end(), 0);
}

// With the archive on a server the backup and the restore work in the program folder, and
// the restore zips the rows it replaces: what a kill leaves of that goes too, under the
// names the jobs make, and names that only look like them stay.
TEST(LeftoverCleanup, TheWorkOfAServerArchivesBackupAndRestoreGoesToo) {
  test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString program = t.programFolder();
  ASSERT_TRUE(QDir(program).mkpath(QStringLiteral("Salvataggi")));
  // The names as the jobs make them, left as a kill leaves them.
  QStringList left;
  for (const QLatin1String prefix : {kServerBackupWork, kRestoreWork}) {
    QString folder;
    {
      const WorkFolder work(program, prefix);
      ASSERT_TRUE(work.made());
      folder = QFileInfo(work.filePath(QStringLiteral("archivio.db"))).path();
    }
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(folder + QStringLiteral("/archivio.db"), QByteArray(4096, 'a'));
    left << folder;
  }
  const QString kept = keptServerZip(BackupSettings::forRestore(t.context().paths),
                                     QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
  left << kept + QStringLiteral(".tmp") << kept + QStringLiteral(".tmp.abc123");
  for (const QString& path : left.mid(2)) writeFile(path, QByteArray(4096, 'z'));
  const QStringList lookalikes = {QStringLiteral(".salvataggio-abcdefg/x"),
                                  QStringLiteral("salvataggio-abcdef/x"),
                                  QStringLiteral("Salvataggi/PELORIN_sostituito_2026121509.ZIP.tmp"),
                                  QStringLiteral("Salvataggi/ALTRO_sostituito_20261215093000.ZIP.tmp")};
  for (const QString& relative : lookalikes) {
    const QString path = QDir(program).filePath(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    writeFile(path, "d'altri");
  }

  QStringList removed = removeLeftovers(t.context().paths);
  removed.sort();
  left.sort();
  EXPECT_EQ(removed, left);
  for (const QString& path : left) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  for (const QString& relative : lookalikes)
    EXPECT_TRUE(QFileInfo::exists(QDir(program).filePath(relative))) << relative.toStdString();
}

}  // namespace
}  // namespace pelorin
