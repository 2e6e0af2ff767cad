#include "desk/core/import/SupplyFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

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
  QSqlQuery query(context.db);
  query.prepare(QStringLiteral("SELECT PATH FROM PACCHETTI WHERE STUN = ? OR PATH = ?"));
  query.bindValue(0, QFileInfo(folder).fileName());
  query.bindValue(1, folder);
  if (!query.exec()) return std::nullopt;
  return query.next();
}

}  // namespace

QString makeUnpackingFolder(const QString& forniture, const QString& stun) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString path = QDir(forniture).filePath(
        unpackingFolderName(stun, QString::number(QRandomGenerator::global()->generate(), 36)));
    if (QDir().mkdir(path)) return path;  // false when it is already there
  }
  return {};
}

QString firstLink(const QStringList& folders) {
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
  QSqlQuery used(db);
  used.prepare(QStringLiteral("SELECT 1 FROM PACCHETTI WHERE PATH = ?"));
  used.bindValue(0, supplyFolder);
  return !used.exec() || used.next();
}

Outcome moveIntoPlace(const QSqlDatabase& db, const QString& unpacked, const QString& supplyFolder) {
  const fs::path target = toPath(supplyFolder);
  std::error_code ec;
  const fs::file_status present = fs::symlink_status(target, ec);
  if (fs::is_symlink(present)) return linkRefused(supplyFolder);
  if (fs::exists(present)) {
    if (supplyFolderInUse(db, supplyFolder))
      return Outcome::failure(
          QStringLiteral("La cartella %1 appartiene a un'altra fornitura").arg(supplyFolder));
    fs::remove_all(target, ec);
    if (ec)
      return Outcome::failure(QStringLiteral("Impossibile sostituire la cartella %1").arg(supplyFolder));
  }
  if (!markUnfinished(unpacked))
    return Outcome::failure(QStringLiteral("Impossibile scrivere nella cartella %1").arg(unpacked));
  // Made durable by the sync of the file system before the commit.
  if (const int error = disk::renameUnsynced(unpacked, supplyFolder))
    return Outcome::failure(QStringLiteral("Impossibile creare la cartella %1: %2")
                                .arg(QDir::toNativeSeparators(supplyFolder), fileWriteErrorText(error)));
  return Outcome::success();
}

QString unfinishedMarkName() { return QStringLiteral(".lettura-non-terminata"); }

bool markUnfinished(const QString& folder) {
  QFile mark(QDir(folder).filePath(unfinishedMarkName()));
  return mark.open(QIODevice::WriteOnly | QIODevice::NewOnly) && mark.flush();
}

void clearUnfinished(const QString& folder) { QFile::remove(QDir(folder).filePath(unfinishedMarkName())); }

void removeFolder(const QString& folder) {
  std::error_code ec;
  fs::remove_all(toPath(folder), ec);
}

void removeStaleUnpacking(const QString& forniture) {
  const fs::path root = toPath(forniture);
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;  // a link there is never followed
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (isUnpackingName(fromPath(it->path().filename())) && fs::is_directory(it->symlink_status(ec)))
      stale.push_back(it->path());
  }
  for (const fs::path& path : stale) fs::remove_all(path, ec);
}

void removeUnfinishedSupplies(const DeskContext& context) {
  removeStaleUnpacking(context.paths.forniture());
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
    const std::optional<bool> kept = committed(context, folder);
    if (!kept) continue;
    if (*kept)
      clearUnfinished(folder);
    else
      fs::remove_all(path, ec);
  }
}

}  // namespace pelorin
