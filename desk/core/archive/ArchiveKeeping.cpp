#include "desk/core/archive/ArchiveKeeping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// Past two digits the names would no longer sort by age.
constexpr int kLastNumber = 99;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The kept names of one archive for one label and second, in the order they are tried.
class KeptNames {
 public:
  KeptNames(const QString& archiveFile, const QString& label, const QString& stamp)
      : dir_(QFileInfo(archiveFile).absoluteDir()),
        stem_(QFileInfo(archiveFile).completeBaseName() + u'-' + label + u'-' + stamp) {
    // After the highest number any file of this second holds, a leftover side file
    // included: a newer name never sorts before an older one.
    for (const QString& name : dir_.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
      if (!name.startsWith(stem_)) continue;
      QString tail = name.mid(stem_.size());
      for (const QString& side : archiveSideSuffixes()) {
        if (tail.endsWith(side)) {
          tail.chop(side.size());
          break;
        }
      }
      if (!tail.endsWith(QLatin1String(".db"))) continue;
      tail.chop(3);
      bool number = false;
      const int n = tail.isEmpty() ? 1 : tail.startsWith(u'-') ? tail.mid(1).toInt(&number) : 0;
      if (tail.isEmpty() || number) next_ = std::max(next_, n + 1);
    }
  }

  // The next name whose side files' names are free too; empty when none is left.
  QString next() {
    while (next_ <= kLastNumber) {
      const int n = next_++;
      const QString name =
          dir_.filePath(n == 1 ? stem_ + QStringLiteral(".db")
                               : stem_ + QStringLiteral("-%1.db").arg(n, 2, 10, QLatin1Char('0')));
      if (isFree(name)) return name;
    }
    return {};
  }

  QString folder() const { return dir_.path(); }

 private:
  static bool isFree(const QString& name) {
    if (disk::nameTaken(name)) return false;
    for (const QString& side : archiveSideSuffixes())
      if (disk::nameTaken(name + side)) return false;
    return true;
  }

  QDir dir_;
  QString stem_;
  int next_ = 1;
};

QString noFreeName(const QString& archiveFile, const QString& folder) {
  return QStringLiteral("impossibile conservare una copia di %1 nella cartella %2: %3")
      .arg(shown(archiveFile), shown(folder), systemErrorText(EEXIST));
}

}  // namespace

const QStringList& archiveSideSuffixes() {
  static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                    QStringLiteral("-shm")};
  return suffixes;
}

QString copyArchive(const QString& archiveFile, const QString& label, const QString& stamp, QString& why) {
  KeptNames names(archiveFile, label, stamp);
  for (QString kept = names.next(); !kept.isEmpty(); kept = names.next()) {
    QStringList made;
    QString from = archiveFile;
    QString to = kept;
    int error = disk::copyFile(from, to);
    if (error == 0) made << to;
    for (const QString& side : archiveSideSuffixes()) {
      if (error != 0) break;
      from = archiveFile + side;
      to = kept + side;
      if (!disk::nameTaken(from)) continue;
      error = disk::copyFile(from, to);
      if (error == ENOENT && !disk::nameTaken(from))
        error = 0;  // gone meanwhile: the archive's own doing
      else if (error == 0)
        made << to;
    }
    if (error == 0) return kept;
    for (const QString& file : made) ::unlink(disk::nativeName(file).constData());
    if (error == EEXIST) continue;  // taken meanwhile
    why = QStringLiteral("impossibile copiare %1 in %2: %3")
              .arg(shown(from), shown(to), fileWriteErrorText(error));
    return {};
  }
  why = noFreeName(archiveFile, names.folder());
  return {};
}

ArchiveReplacement::ArchiveReplacement(QString archiveFile, QString label, QString stamp)
    : archive_(std::move(archiveFile)), label_(std::move(label)), stamp_(std::move(stamp)) {}

bool ArchiveReplacement::keep() {
  KeptNames names(archive_, label_, stamp_);
  bool linking = true;
  for (QString name = names.next(); !name.isEmpty(); name = names.next()) {
    int error = linking ? disk::linkFile(archive_, name) : disk::copyFile(archive_, name);
    if (linking && disk::linksRefused(error)) {
      linking = false;
      error = disk::copyFile(archive_, name);
    }
    if (error == 0) {
      kept_ = name;
      return true;
    }
    if (error == EEXIST) continue;  // taken meanwhile
    why_ = QStringLiteral("impossibile conservare %1 come %2: %3")
               .arg(shown(archive_), shown(name), fileWriteErrorText(error));
    return false;
  }
  why_ = noFreeName(archive_, names.folder());
  return false;
}

ArchiveReplacement::Result ArchiveReplacement::replaceBy(const QString& fresh) {
  moved_.clear();
  for (const QString& side : archiveSideSuffixes()) {
    const QString from = archive_ + side;
    if (!disk::nameTaken(from)) continue;
    if (const int error = disk::renameUnsynced(from, kept_ + side)) {
      why_ = QStringLiteral("impossibile spostare %1 in %2: %3")
                 .arg(shown(from), shown(kept_ + side), fileWriteErrorText(error));
      return putBack();
    }
    moved_ << side;
  }
  if (const int error = disk::replaceFile(fresh, archive_)) {
    if (!disk::nameTaken(fresh)) {  // renamed: only its folder's sync failed
      why_ = fileWriteErrorText(error);
      return Result::NotRecorded;
    }
    why_ = QStringLiteral("impossibile sostituire %1: %2").arg(shown(archive_), fileWriteErrorText(error));
    return putBack();
  }
  return Result::Replaced;
}

// The side files go back beside the archive and the kept name goes; a side file that
// cannot go back keeps the kept name, the archive's whole state with it.
ArchiveReplacement::Result ArchiveReplacement::putBack() {
  QStringList stuck;
  for (auto side = moved_.crbegin(); side != moved_.crend(); ++side) {
    if (const int error = disk::renameUnsynced(kept_ + *side, archive_ + *side))
      stuck << QStringLiteral("%1 (%2)").arg(shown(kept_ + *side), systemErrorText(error));
  }
  moved_.clear();
  if (!stuck.isEmpty()) {
    why_ += QStringLiteral(
                ".\rNon è stato possibile rimettere accanto all'archivio %1: l'archivio corrente "
                "è conservato con essi come %2")
                .arg(stuck.join(QStringLiteral(", ")), shown(kept_));
    return Result::Stranded;
  }
  ::unlink(disk::nativeName(kept_).constData());  // made by keep(): the archive still holds its own name
  kept_.clear();
  if (const int error = disk::syncFolder(QFileInfo(archive_).absolutePath())) {
    why_ += QStringLiteral(
                ".\rL'archivio è stato rimesso com'era, ma la cartella %1 non è stata registrata "
                "sul disco: %2")
                .arg(shown(QFileInfo(archive_).absolutePath()), fileWriteErrorText(error));
    return Result::Stranded;
  }
  return Result::Unchanged;
}

void ArchiveReplacement::forget() {
  if (kept_.isEmpty()) return;
  ::unlink(disk::nativeName(kept_).constData());  // made by keep()
  kept_.clear();
}

}  // namespace pelorin
