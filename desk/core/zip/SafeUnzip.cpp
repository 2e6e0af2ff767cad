#include "desk/core/zip/SafeUnzip.h"

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/zip/ZipErrorText.h"

namespace pelorin {

namespace fs = std::filesystem;

namespace {

// Unix file types in the high half of an entry's external attributes.
constexpr zip_uint32_t kTypeMask = 0170000;
constexpr zip_uint32_t kRegular = 0100000;
constexpr zip_uint32_t kFolder = 0040000;

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString fromPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A file created only where nothing is (as fopen's "wbx": a link there is never
// followed), written without a stdio buffer: the entries come in blocks already, and
// each file spares the stat that sizes such a buffer.
class NewFile {
 public:
  explicit NewFile(const fs::path& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666)) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool isOpen() const { return fd_ >= 0; }
  int share(const disk::SharedMaking& sharing) const { return sharing.file(fd_); }

  // 0, or the system's error.
  int write(const char* data, size_t size) { return disk::writeWhole(fd_, data, qint64(size)); }
  int close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? 0 : lastSystemError();
  }

 private:
  int fd_;
};

// Makes root/relative one folder at a time, each as `sharing` says; a part that is
// already there must be a real folder, not a link that could lead elsewhere. Empty when
// done, else why not.
QString makeFolderInside(const fs::path& root, const fs::path& relative, const disk::SharedMaking& sharing) {
  fs::path path = root;
  std::error_code ec;
  for (const fs::path& part : relative) {
    path /= part;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) return QStringLiteral("al suo posto c'è un collegamento simbolico");
    if (fs::exists(status)) {
      if (!fs::is_directory(status)) return fileWriteErrorText(EEXIST);
      continue;
    }
    if (!fs::create_directory(path, ec)) {
      const int made = ec.value();
      if (fs::is_directory(fs::symlink_status(path, ec))) continue;
      return fileWriteErrorText(made != 0 ? made : EIO);
    }
    if (const int error = sharing.made(fromPath(path))) return fileWriteErrorText(error);
  }
  return {};
}

// The target folder, with the folders missing on its way, each as writable as the folder
// it is made in. Empty when done, else why not.
QString makeTarget(const fs::path& target) {
  std::error_code ec;
  fs::path base = target;
  while (!base.empty() && !fs::exists(base, ec) && base.has_relative_path()) base = base.parent_path();
  if (base.empty()) base = ".";
  for (fs::path at = base; const fs::path& part : target.lexically_relative(base)) {
    if (part == ".") continue;
    const disk::SharedMaking sharing(fromPath(at));
    at /= part;
    if (fs::create_directory(at, ec)) {
      if (const int error = sharing.made(fromPath(at))) return fileWriteErrorText(error);
    } else if (ec) {
      return fileWriteErrorText(ec.value());
    }
  }
  return {};
}

struct Unpacked {
  zip_uint64_t index;
  QString relative;
  bool folder;
  zip_uint64_t storedBytes;
};

// A zip read through a window of its own: libzip's file source asks the system for its
// position three times for every entry, a good part of unpacking many small files.
class ZipWindow {
 public:
  ZipWindow(int fd, zip_uint64_t size) : fd_(fd), size_(size), window_(64 * 1024) { zip_error_init(&error_); }
  ~ZipWindow() {
    ::close(fd_);
    zip_error_fini(&error_);
  }
  ZipWindow(const ZipWindow&) = delete;
  ZipWindow& operator=(const ZipWindow&) = delete;

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<ZipWindow*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN: self->position_ = 0; return 0;
      case ZIP_SOURCE_READ: return self->read(static_cast<char*>(data), length);
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) return self->fail(ZIP_ER_INVAL, 0);
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = self->size_;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error_, data, length);
      case ZIP_SOURCE_FREE: delete self; return 0;
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t to =
            zip_source_seek_compute_offset(self->position_, self->size_, data, length, &self->error_);
        if (to < 0) return -1;
        self->position_ = zip_uint64_t(to);
        return 0;
      }
      case ZIP_SOURCE_TELL: return zip_int64_t(self->position_);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
      default: return self->fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

 private:
  zip_int64_t fail(int zipError, int systemError) {
    zip_error_set(&error_, zipError, systemError);
    return -1;
  }

  // Small reads come from the window, refilled where they start; large ones go
  // straight to the file.
  zip_int64_t read(char* out, zip_uint64_t length) {
    zip_uint64_t done = 0;
    while (done < length && position_ < size_) {
      const bool inWindow = position_ >= windowStart_ && position_ < windowStart_ + windowSize_;
      if (!inWindow && length - done >= window_.size()) {
        const ssize_t got = ::pread(fd_, out + done, size_t(length - done), off_t(position_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(ZIP_ER_READ, errno);
        if (got == 0) break;
        done += zip_uint64_t(got);
        position_ += zip_uint64_t(got);
        continue;
      }
      if (!inWindow) {
        const ssize_t got = ::pread(fd_, window_.data(), window_.size(), off_t(position_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(ZIP_ER_READ, errno);
        if (got == 0) break;
        windowStart_ = position_;
        windowSize_ = zip_uint64_t(got);
      }
      const zip_uint64_t offset = position_ - windowStart_;
      const zip_uint64_t n = std::min(length - done, windowSize_ - offset);
      std::memcpy(out + done, window_.data() + offset, size_t(n));
      done += n;
      position_ += n;
    }
    return zip_int64_t(done);
  }

  const int fd_;
  const zip_uint64_t size_;
  zip_uint64_t position_ = 0;
  std::vector<char> window_;
  zip_uint64_t windowStart_ = 0, windowSize_ = 0;
  zip_error_t error_;
};

// The zip at `name` through a ZipWindow; null when that cannot be (zip_open then tells
// why, as it always did).
zip_t* openThroughWindow(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  auto* window = new ZipWindow(fd, zip_uint64_t(info.st_size));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&ZipWindow::callback, window, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!source)
    delete window;
  else if (!archive)
    zip_source_free(source);  // the window goes with it
  return archive;
}

}  // namespace

void ZipDiscard::operator()(zip* archive) const { zip_discard(archive); }

ZipReading SafeUnzip::open(const QString& zipPath, QString& why) {
  const QByteArray name = QFile::encodeName(zipPath);
  if (zip_t* windowed = openThroughWindow(name.constData())) return ZipReading(windowed);
  int code = 0;
  ZipReading archive(zip_open(name.constData(), ZIP_RDONLY, &code));
  if (!archive) why = zipErrorText(code);
  return archive;
}

std::optional<QString> SafeUnzip::relativePath(const QString& entryName) {
  QString name = entryName;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (name.startsWith(QLatin1Char('/'))) return std::nullopt;
  if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()) return std::nullopt;
  if (name.contains(QChar(0))) return std::nullopt;
  QStringList kept;
  for (const QString& part : name.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) return std::nullopt;
    kept.append(part);
  }
  return kept.join(QLatin1Char('/'));
}

std::optional<SafeUnzip::Entry> SafeUnzip::checkEntry(zip* archive, quint64 index, const QString& name) {
  const auto relative = relativePath(name);
  if (!relative) return std::nullopt;
  bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX) {
    const zip_uint32_t type = (attributes >> 16) & kTypeMask;
    if (type == kFolder)
      folder = true;
    else if (type != 0 && type != kRegular)
      return std::nullopt;  // links, devices, pipes
  }
  if (relative->isEmpty() && !folder) return std::nullopt;
  return Entry{*relative, folder};
}

bool isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
      return false;
  }
  return true;
}

Outcome SafeUnzip::extract(const QString& zipPath, const QString& targetFolder,
                           const std::function<void(const Written&)>& afterEntry) {
  QString reason;
  const ZipReading zip = open(zipPath, reason);
  if (!zip)
    return Outcome::failure(QStringLiteral("Impossibile aprire il file zip %1: %2").arg(zipPath, reason));

  // Every entry is checked before anything is written.
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  std::vector<Unpacked> entries;
  entries.reserve(size_t(count > 0 ? count : 0));
  for (zip_int64_t i = 0; i < count; ++i) {
    const zip_uint64_t index = zip_uint64_t(i);
    const char* raw = zip_get_name(zip.get(), index, ZIP_FL_ENC_GUESS);
    if (!raw) return Outcome::failure(QStringLiteral("File zip danneggiato: %1").arg(zipPath));
    const QString name = QString::fromUtf8(raw);
    auto refuse = [&] {
      return Outcome::failure(QStringLiteral("Voce non ammessa nel file zip %1: %2").arg(zipPath, name));
    };
    const auto checked = checkEntry(zip.get(), index, name);
    if (!checked) return refuse();
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool stored = zip_stat_index(zip.get(), index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_COMP_SIZE);
    entries.push_back({index, checked->relative, checked->folder, stored ? stat.comp_size : 0});
  }

  // Files are made below the target's real path, and named by the path the caller gave:
  // a folder reached through a link keeps the name its caller knows it by.
  const auto shown = [&](const fs::path& relative) {
    return relative.empty() ? targetFolder : targetFolder + QLatin1Char('/') + fromPath(relative);
  };
  std::error_code ec;
  const fs::path target = toPath(targetFolder);
  const QString notMade = makeTarget(target);
  const fs::path root = fs::canonical(target, ec);
  if (!notMade.isEmpty() || ec)
    return Outcome::failure(
        QStringLiteral("Impossibile creare la cartella %1: %2")
            .arg(targetFolder, !notMade.isEmpty() ? notMade : fileWriteErrorText(ec.value())));
  // Everything below the target is as writable as the target itself.
  const disk::SharedMaking sharing(fromPath(root));

  // Each folder is made or checked once per zip; each file is created only where
  // nothing is and written in the blocks the zip gives.
  std::unordered_set<std::string> foldersReady;
  std::vector<char> buffer(64 * 1024);
  for (const Unpacked& entry : entries) {
    const fs::path relative = toPath(entry.relative);
    const fs::path folder = entry.folder ? relative : relative.parent_path();
    if (!folder.empty() && foldersReady.insert(folder.native()).second) {
      if (const QString why = makeFolderInside(root, folder, sharing); !why.isEmpty())
        return Outcome::failure(
            QStringLiteral("Impossibile creare la cartella %1: %2").arg(shown(folder), why));
    }
    if (entry.folder) continue;

    const fs::path destination = root / relative;
    auto cannotWrite = [&](int error) {
      return Outcome::failure(QStringLiteral("Impossibile scrivere il file %1: %2")
                                  .arg(shown(relative), fileWriteErrorText(error)));
    };
    std::optional<NewFile> file(std::in_place, destination);
    if (!file->isOpen() && errno == EEXIST) {
      // Whatever is there is replaced, read-only files too; a link is removed, never
      // followed.
      const bool folderThere = fs::is_directory(fs::symlink_status(destination, ec));
      if (folderThere || !fs::remove(destination, ec))
        return Outcome::failure(
            QStringLiteral("Impossibile sostituire il file %1: %2")
                .arg(shown(relative), folderThere ? systemErrorText(EISDIR)
                                                  : fileWriteErrorText(ec.value() != 0 ? ec.value() : EIO)));
      file.emplace(destination);
    }
    if (!file->isOpen()) return cannotWrite(lastSystemError());
    if (const int error = file->share(sharing)) return cannotWrite(error);
    std::unique_ptr<zip_file_t, EntryCloser> source(zip_fopen_index(zip.get(), entry.index, 0));
    if (!source)
      return Outcome::failure(QStringLiteral("Impossibile leggere %1 dal file zip %2: %3")
                                  .arg(entry.relative, zipPath, zipErrorText(zip_get_error(zip.get()))));
    for (;;) {
      const zip_int64_t got = zip_fread(source.get(), buffer.data(), buffer.size());
      if (got < 0)
        return Outcome::failure(
            QStringLiteral("Impossibile leggere %1 dal file zip %2: %3")
                .arg(entry.relative, zipPath, zipErrorText(zip_file_get_error(source.get()))));
      if (got == 0) break;
      if (const int error = file->write(buffer.data(), size_t(got))) return cannotWrite(error);
    }
    if (const int error = file->close()) return cannotWrite(error);
    if (afterEntry) afterEntry({entry.relative, entry.storedBytes});
  }
  return Outcome::success();
}

}  // namespace pelorin
