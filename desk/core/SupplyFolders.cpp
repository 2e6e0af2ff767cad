/*
 * Marks supply folders as unfinished with an empty file and, at start, clears FORNITURE of what
 * interrupted imports left there. removeUnfinishedSupplies collects first and removes after the
 * walk, so the folder is not changed while it is listed. Hidden folders holding '.part-' are
 * removed outright; folders carrying the mark are unmarked when the PACCHETTI table has a row for
 * them, removed when it has none, and left alone when the query fails.
 */
#include "desk/core/SupplyFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "desk/core/DeskContext.h"

namespace pelorin {

namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }
QString fromPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

// Whether a committed supply is kept in `folder`; nothing when the archive cannot tell.
std::optional<bool> committed(const DeskContext& context, const QString& folder) {
  QSqlQuery query(context.db);
  // Matches by the folder's own name against STUN or by full path against PATH; any row found
  // counts as committed.
  query.prepare(QStringLiteral("SELECT PATH FROM PACCHETTI WHERE STUN = ? OR PATH = ?"));
  query.bindValue(0, QFileInfo(folder).fileName());
  query.bindValue(1, folder);
  if (!query.exec()) return std::nullopt;
  return query.next();
}

}  // namespace

QString unfinishedMarkName() { return QStringLiteral(".lettura-non-terminata"); }

bool markUnfinished(const QString& folder) {
  QFile mark(QDir(folder).filePath(unfinishedMarkName()));
  // NewOnly fails when the mark is already there, so marking a folder a second time returns false.
  return mark.open(QIODevice::WriteOnly | QIODevice::NewOnly) && mark.flush();
}

void clearUnfinished(const QString& folder) { QFile::remove(QDir(folder).filePath(unfinishedMarkName())); }

void removeUnfinishedSupplies(const DeskContext& context) {
  const fs::path forniture = toPath(context.paths.forniture());
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(forniture, ec))) return;  // a link there is never followed
  std::vector<fs::path> unpacking, marked;
  for (fs::directory_iterator it(forniture, ec), end; !ec && it != end; it.increment(ec)) {
    // Only real folders count: links and files in FORNITURE are skipped.
    if (!fs::is_directory(it->symlink_status(ec))) continue;
    const QString name = fromPath(it->path().filename());
    if (name.startsWith(QLatin1Char('.')) && name.contains(QStringLiteral(".part-")))
      unpacking.push_back(it->path());
    else if (fs::exists(fs::symlink_status(it->path() / toPath(unfinishedMarkName()), ec)))
      marked.push_back(it->path());
  }
  for (const fs::path& path : unpacking) fs::remove_all(path, ec);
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
