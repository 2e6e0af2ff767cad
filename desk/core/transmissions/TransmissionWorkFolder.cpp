#include "desk/core/transmissions/TransmissionWorkFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// A work folder is named after the moment it was made: ddMMyyHHmmss.
bool isWorkFolderName(const QString& name) {
  if (name.size() != 12) return false;
  for (QChar c : name)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// A zip being written: <name>.zip.tmp, and libzip's own <name>.zip.tmp.XXXXXX beside it.
bool isPartialZipName(const QString& name) {
  const qsizetype at = name.indexOf(QLatin1String(".zip.tmp"));
  return at > 0 && (at + 8 == name.size() || name.at(at + 8) == QLatin1Char('.'));
}

}  // namespace

void TransmissionWorkFolder::removeStaleWork(const QString& trasmissioni) {
  namespace fs = std::filesystem;
  const fs::path root(QFile::encodeName(trasmissioni).toStdString());
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
    const fs::file_status status = it->symlink_status(ec);
    if ((fs::is_directory(status) && isWorkFolderName(name)) ||
        (fs::is_regular_file(status) && isPartialZipName(name)))
      stale.push_back(it->path());
  }
  for (const fs::path& path : stale) fs::remove_all(path, ec);
}

TransmissionWorkFolder::TransmissionWorkFolder(QString trasmissioni, const QDateTime& now, QString zipName)
    : trasmissioni_(std::move(trasmissioni)), now_(now), path_(pathAt(0)), zipName_(std::move(zipName)) {}

TransmissionWorkFolder::~TransmissionWorkFolder() {
  if (made_) QDir(path_).removeRecursively();
}

Outcome TransmissionWorkFolder::make() {
  // On the disk before a zip is said to be in it.
  if (const int error = disk::makeFolders(trasmissioni_))
    return Outcome::failure(QStringLiteral("Impossibile creare la cartella %1: %2.")
                                .arg(QDir::toNativeSeparators(trasmissioni_), fileWriteErrorText(error)));
  // Made new, never taken over: the clean-up leaves a link of that name where it is.
  // Another desk's transmission written in the same second has the name: the next
  // second's is taken.
  for (int later = 1; ::mkdir(disk::nativeName(path_).constData(), 0777) != 0; ++later) {
    const int error = lastSystemError();
    if (error != EEXIST || later > kLaterNames) return failed(error);
    path_ = pathAt(later);
  }
  made_ = true;
  // Another clerk's desk may clean it up after a run that never ended.
  if (const int error = disk::SharedMaking(trasmissioni_).made(path_)) return failed(error);
  return Outcome::success();
}

QString TransmissionWorkFolder::file(const QString& name) const { return QDir(path_).filePath(name); }

Outcome TransmissionWorkFolder::failed(int error) const {
  return Outcome::failure(
      QStringLiteral("Impossibile preparare il file %1 nella cartella %2: %3.")
          .arg(zipName_, QDir::toNativeSeparators(trasmissioni_), fileWriteErrorText(error)));
}

Outcome TransmissionWorkFolder::create(const QString& name, QFile& file) const {
  int fd = -1;
  if (const int error = disk::createFile(this->file(name), fd)) return failed(error);
  if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failed(EIO);
  }
  return Outcome::success();
}

Outcome TransmissionWorkFolder::save(const QString& name, const QByteArray& data) const {
  QFile file;
  if (Outcome made = create(name, file); !made) return made;
  errno = 0;
  if (file.write(data) != data.size() || !file.flush()) return failed(lastSystemError());
  file.close();
  return Outcome::success();
}

QString TransmissionWorkFolder::pathAt(int seconds) const {
  return QDir(trasmissioni_).filePath(now_.addSecs(seconds).toString(QStringLiteral("ddMMyyHHmmss")));
}

}  // namespace pelorin
