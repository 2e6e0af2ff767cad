#include "desk/core/frame/LeftoverCleanup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/backup/WorkFolder.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/frame/ProgramFolderLock.h"
#include "desk/core/import/SupplyFolders.h"

namespace pelorin {

namespace {

// The six characters a temporary name takes in place of "XXXXXX".
const QString kRandomPart = QStringLiteral("[A-Za-z0-9_-]{6}");

bool matchesWhole(const QString& pattern, const QString& name) {
  const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
  return re.match(name).hasMatch();
}

bool isWorkLeftover(QLatin1String prefix, const QString& name) {
  return matchesWhole(QRegularExpression::escape(prefix) + kRandomPart, name);
}

bool isBackupLeftover(const BackupSettings& backup, const QString& name) {
  const QString zip = QRegularExpression::escape(backup.baseName) + QStringLiteral("(_[0-9]{6}|_") +
                      kReplacedLabel + QStringLiteral("_[0-9]{14}(-[0-9]{2})?)?\\.") +
                      QRegularExpression::escape(backup.extension);
  return matchesWhole(zip + QStringLiteral("\\.tmp(\\.") + kRandomPart + QStringLiteral(")?"), name);
}

}  // namespace

QStringList removeLeftovers(const AppPaths& paths) {
  QStringList removed;
  QStringList lines;
  // The work names are the program's own: the log names the folder and the work killed.
  const auto told = [&](const QString& folder, const QString& work, qsizetype before) {
    if (removed.size() > before)
      lines << QStringLiteral("Rimossi dalla cartella %1 i file lasciati da un %2 interrotto")
                   .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), work);
  };
  const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
  const auto removeWork = [&](const QString& folder, QLatin1String prefix, const QString& work) {
    const qsizetype before = removed.size();
    for (const QFileInfo& entry : QDir(folder).entryInfoList(all)) {
      if (!isWorkLeftover(prefix, entry.fileName()) || entry.isSymLink() || !entry.isDir()) continue;
      removeFolder(entry.filePath());
      if (!QFileInfo::exists(entry.filePath())) removed << entry.filePath();
    }
    told(folder, work, before);
  };
  removeWork(paths.dati(), kRestoreWork, QStringLiteral("ripristino"));
  removeWork(paths.programFolder, kRestoreWork, QStringLiteral("ripristino"));
  removeWork(paths.programFolder, kServerBackupWork, QStringLiteral("salvataggio"));
  const qsizetype restores = removed.size();
  const BackupSettings backup = BackupSettings::forBackup(paths);
  for (const QFileInfo& entry : QDir(backup.backupFolder).entryInfoList(all)) {
    if (!isBackupLeftover(backup, entry.fileName()) || entry.isSymLink() || !entry.isFile()) continue;
    if (QFile::remove(entry.filePath())) removed << entry.filePath();
  }
  told(backup.backupFolder, QStringLiteral("salvataggio"), restores);
  ProgramLog(ProgramLog::fileIn(paths.programFolder)).append(lines);
  return removed;
}

// A supply's work goes only while this desk claims the supply itself (the claims, held by
// one transaction, end with it), so that no desk's import starts on it meanwhile; the
// backup's and restore's only while no other desk runs.
void removeKilledWork(const ProgramFolderLock& lock, bool shared, const DeskContext& context) {
  if (!lock.held() && !shared) return;
  ArchiveLocks locks(context.db);
  QStringList busy;
  {
    // Where it cannot begin, the server refuses every claim: no supply's work goes.
    ArchiveTransaction claims(context.db);
    claims.begin();
    removeUnfinishedSupplies(context, [&](const QString& stun) {
      const ArchiveLocks::Answer claim = locks.claimSupply(stun);
      if (claim) return true;
      if (claim.result == ArchiveLocks::Answer::Result::Held) busy << stun;
      return false;
    });
  }
  const ArchiveLocks::Alone alone(locks, QStringLiteral("La pulizia dei file lasciati"));
  if (alone) removeLeftovers(context.paths);
  // The backup's and restore's are looked for again at a start with no other desk.
  QStringList lines;
  busy.removeDuplicates();
  if (!busy.isEmpty())
    lines << QStringLiteral(
                 "Lasciati nella cartella %1 i file delle forniture %2: in lettura su un altro computer")
                 .arg(QDir::toNativeSeparators(context.paths.forniture()), busy.join(QStringLiteral(", ")));
  ProgramLog(ProgramLog::fileIn(context.paths.programFolder)).append(lines);
}

}  // namespace pelorin
