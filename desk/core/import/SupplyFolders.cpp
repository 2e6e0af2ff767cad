/*
 * Keeps the supplies' folders below FORNITURE and clears what killed imports leave there. An
 * import makes a randomly named unpacking folder, checks that no folder on its way is a symbolic
 * link, and has moveIntoPlace write the unfinished mark before renaming the tree into the supply's
 * folder. A marked folder found later means the import died between that move and the commit.
 * removeUnfinishedSupplies then asks PACCHETTI whether to clear the mark or remove the folder. The
 * filesystem checks use symlink_status, so a link is looked at itself and never followed.
 */
#include "desk/core/import/SupplyFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/import/SupplyNames.h"

namespace pelorin {

namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }
QString fromPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

// Whether a committed supply is kept in `folder`; nothing when the archive cannot tell.
std::optional<bool> committed(const DeskContext& context, const QString& folder) {
  ArchiveQuery query(context.db);
  // A folder counts as committed when a row has its name as STUN or its whole path as PATH.
  query.prepare(QStringLiteral("SELECT PATH FROM PACCHETTI WHERE STUN = ? OR PATH = ?"));
  query.bindValue(0, QFileInfo(folder).fileName());
  query.bindValue(1, folder);
  if (!query.exec()) return std::nullopt;
  return query.next();
}

}  // namespace

QString makeUnpackingFolder(const QString& forniture, const QString& stun, int& error) {
  // Starting at EEXIST lets the loop run. Only a name clash tries again with a new random base-36
  // name, so after 100 clashes the result is empty and the error is still EEXIST.
  error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    const QString path = QDir(forniture).filePath(
        unpackingFolderName(stun, QString::number(QRandomGenerator::global()->generate(), 36)));
    // Any mkdir error other than EEXIST stops at once. A folder that SharedMaking rejects is
    // removed again and its error is returned.
    if (::mkdir(disk::nativeName(path).constData(), 0777) == 0) {
      error = disk::SharedMaking(forniture).made(path);
      if (error == 0) return path;
      ::rmdir(disk::nativeName(path).constData());
      return {};
    }
    error = lastSystemError();
  }
  return {};
}

QString firstLink(const QStringList& folders) {
  // Errors go into `ec` and are dropped, so a path that is missing or cannot be examined counts as
  // not a link.
  std::error_code ec;
  for (const QString& folder : folders)
    if (fs::is_symlink(fs::symlink_status(toPath(folder), ec))) return folder;
  return {};
}

Outcome linkRefused(const QString& folder) {
  return Outcome::failure(
      QStringLiteral("La cartella %1 è un collegamento simbolico: la fornitura non viene importata")
          .arg(QDir::toNativeSeparators(folder)));
}

bool supplyFolderInUse(const QSqlDatabase& db, const QString& supplyFolder) {
  ArchiveQuery used(db);
  used.prepare(QStringLiteral("SELECT 1 FROM PACCHETTI WHERE PATH = ?"));
  used.bindValue(0, supplyFolder);
  // A query that fails counts as in use, so moveIntoPlace refuses to replace a folder and
  // commitSupply keeps it when the archive cannot answer.
  return !used.exec() || used.next();
}

Outcome moveIntoPlace(const QSqlDatabase& db, const QString& unpacked, const QString& supplyFolder) {
  const fs::path target = toPath(supplyFolder);
  std::error_code ec;
  // The link check comes before the existence check, so a link at the target is refused rather
  // than followed and its target emptied by remove_all.
  const fs::file_status present = fs::symlink_status(target, ec);
  if (fs::is_symlink(present)) return linkRefused(supplyFolder);
  if (fs::exists(present)) {
    if (supplyFolderInUse(db, supplyFolder))
      return Outcome::failure(QStringLiteral("La cartella %1 appartiene a un'altra fornitura")
                                  .arg(QDir::toNativeSeparators(supplyFolder)));
    fs::remove_all(target, ec);
    if (ec)
      return Outcome::failure(
          QStringLiteral("Impossibile sostituire la cartella %1: %2")
              .arg(QDir::toNativeSeparators(supplyFolder), fileWriteErrorText(ec.value())));
  }
  // The mark is the first file the supply's work writes in FORNITURE itself: that is the
  // folder the clerk can look at.
  if (const int error = markUnfinished(unpacked))
    return Outcome::failure(
        QStringLiteral("Impossibile scrivere nella cartella %1: %2")
            .arg(QDir::toNativeSeparators(QFileInfo(supplyFolder).path()), fileWriteErrorText(error)));
  // Made durable by the sync of the file system before the commit.
  if (const int error = disk::renameUnsynced(unpacked, supplyFolder))
    return Outcome::failure(QStringLiteral("Impossibile creare la cartella %1: %2")
                                .arg(QDir::toNativeSeparators(supplyFolder), fileWriteErrorText(error)));
  return Outcome::success();
}

QString unfinishedMarkName() { return QStringLiteral(".lettura-non-terminata"); }

int markUnfinished(const QString& folder) {
  const QByteArray name = disk::nativeName(QDir(folder).filePath(unfinishedMarkName()));
  // O_EXCL makes an existing mark an error rather than silently reusing it.
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return lastSystemError();
  const int error = disk::SharedMaking(folder).file(fd);
  // A failed close replaces SharedMaking's result; otherwise SharedMaking's error, or 0, is
  // returned.
  return ::close(fd) == 0 ? error : lastSystemError();
}

// A mark that cannot be removed is left as it is, with no error.
void clearUnfinished(const QString& folder) { QFile::remove(QDir(folder).filePath(unfinishedMarkName())); }

void removeFolder(const QString& folder) {
  std::error_code ec;
  fs::remove_all(toPath(folder), ec);
}

void removeStaleUnpacking(const QString& forniture, const SupplyWorkEnded& ended) {
  const fs::path root = toPath(forniture);
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;  // a link there is never followed
  std::vector<fs::path> stale;
  // Matching folders are collected first and removed after the walk, so the removals do not
  // disturb the iteration. An empty `ended` takes every unpacking folder.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const QString name = fromPath(it->path().filename());
    if (isUnpackingName(name) && fs::is_directory(it->symlink_status(ec)) &&
        (!ended || ended(unpackingStun(name))))
      stale.push_back(it->path());
  }
  // Removal errors are ignored, and what is left is looked at again on the next call.
  for (const fs::path& path : stale) fs::remove_all(path, ec);
}

void removeUnfinishedSupplies(const DeskContext& context, const SupplyWorkEnded& ended) {
  removeStaleUnpacking(context.paths.forniture(), ended);
  const fs::path forniture = toPath(context.paths.forniture());
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(forniture, ec))) return;
  std::vector<fs::path> marked;
  for (fs::directory_iterator it(forniture, ec), end; !ec && it != end; it.increment(ec)) {
    if (fs::is_directory(it->symlink_status(ec)) &&
        fs::exists(fs::symlink_status(it->path() / toPath(unfinishedMarkName()), ec)))
      marked.push_back(it->path());
  }
  for (const fs::path& path : marked) {
    const QString folder = fromPath(path);
    // The supply folder's own name is what `ended` is asked about.
    if (ended && !ended(QFileInfo(folder).fileName())) continue;
    const std::optional<bool> kept = committed(context, folder);
    // When the archive cannot tell, the folder keeps both its files and its mark.
    if (!kept) continue;
    // A supply committed whose mark survived only loses the mark. A folder no row points to is
    // removed with everything below it.
    if (*kept)
      clearUnfinished(folder);
    else
      fs::remove_all(path, ec);
  }
}

}  // namespace pelorin
