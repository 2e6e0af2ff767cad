#include "desk/core/archive/ArchiveReplacement.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>

#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

ArchiveReplacement::ArchiveReplacement(QString archiveFile, QLatin1String label, const QDateTime& now)
    : archive_(std::move(archiveFile)), label_(label), now_(now) {}

// The note names the kept name about to be made, and how, before it is made.
int ArchiveReplacement::record(const QString& name, bool linked) {
  note_ = {QFileInfo(name).fileName(), linked, false, {}};
  return writeKeepingNote(archive_, note_);
}

bool ArchiveReplacement::keep() {
  if (!disk::nameTaken(archive_)) return true;  // no archive yet: nothing to keep
  // A note this run left behind is followed first: a new one would lose what it records.
  if (const QString left = settleLeftoverNote(archive_); !left.isEmpty()) {
    why_ = QStringLiteral("impossibile conservare una copia di %1: %2").arg(shown(archive_), left);
    return false;
  }
  KeptNames names(archive_, label_, now_);
  bool linking = true;
  for (QString name = names.next(); !name.isEmpty(); name = names.next()) {
    int error = record(name, linking);
    if (error == 0) {
      error = linking ? disk::linkFile(archive_, name) : disk::copyFile(archive_, name);
      if (linking && disk::linksRefused(error)) {
        linking = false;
        error = record(name, false);
        if (error == 0) error = disk::copyFile(archive_, name);
      }
    }
    if (error == 0) {
      kept_ = name;
      return true;
    }
    if (error == EEXIST) continue;  // taken meanwhile
    // Neither the link nor the copy leaves anything at the name when it fails.
    dropKeepingNote(archive_);
    why_ = QStringLiteral("impossibile conservare %1 come %2: %3")
               .arg(shown(archive_), shown(name), fileWriteErrorText(error));
    return false;
  }
  dropKeepingNote(archive_);
  why_ = names.noneLeftText();
  return false;
}

// Where there is no archive, side files left without it would be played into `fresh`:
// they go, and the folder records it before `fresh` takes the name.
bool ArchiveReplacement::clearOrphans() {
  bool removed = false;
  for (const QString& side : archiveSideSuffixes()) {
    const QString orphan = archive_ + side;
    if (!disk::nameTaken(orphan)) continue;
    if (::unlink(disk::nativeName(orphan).constData()) != 0) {
      why_ = QStringLiteral("impossibile eliminare i file di lavoro rimasti senza l'archivio %1: %2")
                 .arg(shown(archive_), fileWriteErrorText(lastSystemError()));
      return false;
    }
    removed = true;
  }
  if (!removed) return true;
  if (const int error = disk::syncFolder(QFileInfo(archive_).absolutePath())) {
    why_ = QStringLiteral("impossibile registrare sul disco la cartella %1: %2")
               .arg(shown(QFileInfo(archive_).absolutePath()), fileWriteErrorText(error));
    return false;
  }
  return true;
}

ArchiveReplacement::Result ArchiveReplacement::replaceWithoutArchive(const QString& fresh) {
  if (!clearOrphans()) return Result::Unchanged;
  if (const int error = disk::replaceFile(fresh, archive_)) {
    if (!disk::nameTaken(fresh)) {  // renamed: only its folder's sync failed
      why_ = systemErrorText(error);
      return Result::NotRecorded;
    }
    why_ = QStringLiteral("impossibile creare %1: %2").arg(shown(archive_), fileWriteErrorText(error));
    return Result::Unchanged;
  }
  return Result::Replaced;
}

ArchiveReplacement::Result ArchiveReplacement::replaceBy(const QString& fresh) {
  if (kept_.isEmpty()) return replaceWithoutArchive(fresh);
  // The kept name is whole: the note says the replace begins, and which side files move.
  note_.replacing = true;
  note_.sides.clear();
  for (const QString& side : archiveSideSuffixes())
    if (disk::nameTaken(archive_ + side)) note_.sides << side;
  if (const int error = writeKeepingNote(archive_, note_))
    return undo(error, QStringLiteral("impossibile sostituire %1: %2"));
  for (const QString& side : note_.sides) {
    if (const int error = disk::renameUnsynced(archive_ + side, kept_ + side))
      return undo(error,
                  QStringLiteral("impossibile mettere da parte i file di lavoro dell'archivio %1: %2"));
  }
  if (const int error = disk::replaceFile(fresh, archive_)) {
    // Renamed, only its folder's sync failed: which name the disk holds, the next start
    // finds by the note.
    if (!disk::nameTaken(fresh)) {
      why_ = systemErrorText(error);
      return Result::NotRecorded;
    }
    return undo(error, QStringLiteral("impossibile sostituire %1: %2"));
  }
  dropKeepingNote(archive_);
  return Result::Replaced;
}

// The side files go back beside the archive and the disk records them there before the
// kept name and the note go; side files that cannot go back strand the archive. The
// cause is told without advice where the archive is stranded: what to do comes once,
// with the stranded words.
ArchiveReplacement::Result ArchiveReplacement::undo(int error, const QString& what) {
  const PutBack back = putBackSideFiles(archive_, note_, systemErrorText(error));
  if (!back.whole) {
    why_ = what.arg(shown(archive_), systemErrorText(error));
    return Result::Stranded;
  }
  kept_.clear();
  why_ = what.arg(shown(archive_), fileWriteErrorText(error));
  if (back.unconfirmed != 0)
    why_ += QStringLiteral(
                ".\rL'archivio è stato rimesso com'era, ma il disco non ha confermato di aver registrato la "
                "cartella %1: %2")
                .arg(shown(QFileInfo(archive_).absolutePath()), systemErrorText(back.unconfirmed));
  return Result::Unchanged;
}

void ArchiveReplacement::forget() {
  if (kept_.isEmpty()) return;
  putBackSideFiles(archive_, note_);  // still being made as the note has it: the kept name goes
  kept_.clear();
}

}  // namespace pelorin
