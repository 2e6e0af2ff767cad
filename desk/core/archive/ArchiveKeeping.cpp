#include "desk/core/archive/ArchiveKeeping.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

void unlinkFile(const QString& path) { ::unlink(disk::nativeName(path).constData()); }

// The copy of the archive and of its side files under `kept`: 0, or the error that
// stopped it, with `sideFailed` set when a side file's copy failed. What it made of the
// copy is gone then.
int copyWithSides(const QString& archiveFile, const QString& kept, bool& sideFailed) {
  QStringList made;
  int error = disk::copyFile(archiveFile, kept);
  if (error == 0) made << kept;
  sideFailed = false;
  for (const QString& side : archiveSideSuffixes()) {
    if (error != 0) break;
    if (!disk::nameTaken(archiveFile + side)) continue;
    error = disk::copyFile(archiveFile + side, kept + side);
    if (error == ENOENT && !disk::nameTaken(archiveFile + side))
      error = 0;  // gone meanwhile: the archive's own doing
    else if (error == 0)
      made << kept + side;
    else
      sideFailed = true;
  }
  if (error != 0)
    for (const QString& file : made) unlinkFile(file);
  return error;
}

}  // namespace

QString copyArchive(const QString& archiveFile, QLatin1String label, const QDateTime& now, QString& why) {
  // A note this run left behind is followed first: a new one would lose what it records.
  if (const QString left = settleLeftoverNote(archiveFile); !left.isEmpty()) {
    why = QStringLiteral("impossibile conservare una copia di %1: %2").arg(shown(archiveFile), left);
    return {};
  }
  KeptNames names(archiveFile, label, now);
  for (QString kept = names.next(); !kept.isEmpty(); kept = names.next()) {
    // Recorded before it is made: a copy cut short by a power cut is taken back at the
    // next start, never counted as a copy kept.
    int error = writeKeepingNote(archiveFile, {QFileInfo(kept).fileName(), false, false, {}});
    bool sideFailed = false;
    if (error == 0) error = copyWithSides(archiveFile, kept, sideFailed);
    dropKeepingNote(archiveFile);
    // The note's going is on the disk before the copy is told: brought back, it would
    // take the copy back.
    if (error == 0) error = disk::syncFolder(QFileInfo(archiveFile).absolutePath());
    if (error == 0) return kept;
    if (error == EEXIST) continue;  // taken meanwhile
    unlinkFile(kept);
    for (const QString& side : archiveSideSuffixes()) unlinkFile(kept + side);
    // The side files are the archive's own business: the clerk knows the archive and its copy.
    // No advice: the caller's question says what to do.
    why = (sideFailed ? QStringLiteral("impossibile copiare i file di lavoro dell'archivio %1 accanto "
                                       "alla copia %2: %3")
                      : QStringLiteral("impossibile copiare %1 in %2: %3"))
              .arg(shown(archiveFile), shown(kept), systemErrorText(error));
    return {};
  }
  why = names.noneLeftText();
  return {};
}

QString identicalKeptCopy(const QString& archiveFile, QLatin1String label) {
  if (!QFileInfo(archiveFile).isFile()) return {};
  QList<KeptName> copies = keptFamily(archiveFile, label);
  std::sort(copies.begin(), copies.end(), [](const KeptName& a, const KeptName& b) { return a.before(b); });
  const QDir dir = QFileInfo(archiveFile).absoluteDir();
  for (const KeptName& copy : copies) {
    if (!copy.side.isEmpty()) continue;
    const QString kept = dir.filePath(copy.copy);
    if (!holdSameBytes(kept, archiveFile)) continue;
    const bool sidesAlike =
        std::all_of(archiveSideSuffixes().cbegin(), archiveSideSuffixes().cend(), [&](const QString& side) {
          const bool here = disk::nameTaken(archiveFile + side);
          return here == disk::nameTaken(kept + side) &&
                 (!here || holdSameBytes(kept + side, archiveFile + side));
        });
    if (sidesAlike) return kept;
  }
  return {};
}

QStringList keptPastTheLimit(QList<KeptStamp> kept, int keep, const QString& spare) {
  std::sort(kept.begin(), kept.end(), [](const KeptStamp& a, const KeptStamp& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
  });
  const QString spared = QFileInfo(spare).fileName();
  QStringList going;
  for (qsizetype over = kept.size() - keep, i = 0; over > 0 && i < kept.size(); ++i) {
    if (kept[i].name == spared) continue;
    going << kept[i].name;
    --over;
  }
  return going;
}

void pruneKeptCopies(const QString& archiveFile, QLatin1String label, int keep, const QString& spare) {
  QList<KeptStamp> copies;
  for (const KeptName& k : keptFamily(archiveFile, label))
    if (k.side.isEmpty()) copies.append({k.copy, k.stamp, k.number});
  const QDir dir = QFileInfo(archiveFile).absoluteDir();
  for (const QString& name : keptPastTheLimit(copies, keep, spare)) {
    const QString kept = dir.filePath(name);
    unlinkFile(kept);
    for (const QString& side : archiveSideSuffixes()) unlinkFile(kept + side);
  }
}

}  // namespace pelorin
