/*
 * Extracts a zip into a folder in two passes: every entry's name and Unix file type is checked
 * first, and only when all pass are folders and files created. Names go through relativePath,
 * which turns backslashes into slashes and refuses absolute, drive-lettered, NUL-holding or '..'
 * paths, and checkEntry, which also refuses links, devices and pipes. The writing pass makes each
 * folder once with makeFolderInside, refusing any link on the way, and creates each file with
 * NewFile, which never follows a link; whatever is already at a file's place is removed first.
 * afterEntry runs after each file written, so a caller can count entries.
 */
#include "desk/core/SafeUnzip.h"

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <unordered_set>
#include <vector>

#include "desk/core/ZipErrorText.h"

namespace pelorin {

namespace fs = std::filesystem;

namespace {

// Unix file types in the high half of an entry's external attributes.
constexpr zip_uint32_t kTypeMask = 0170000;
constexpr zip_uint32_t kRegular = 0100000;
constexpr zip_uint32_t kFolder = 0040000;

// Converts through QFile's file-name encoding, the same one QFile would use to open the path;
// fromPath does the reverse.
fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString fromPath(const fs::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// Deleter for the unique_ptr that holds an open entry, so every return out of extract's reading
// loop closes it.
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A file created only where nothing is (as fopen's "wbx": a link there is never
// followed), written without a stdio buffer: the entries come in blocks already, and
// each file spares the stat that sizes such a buffer.
class NewFile {
 public:
  // O_CREAT with O_EXCL fails with EEXIST when anything, a dangling link included, is already at
  // path; extract reads that errno right after construction to decide whether to replace it.
  explicit NewFile(const fs::path& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666)) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool isOpen() const { return fd_ >= 0; }

  // Loops until every byte is written, since write may take fewer than asked; an interrupted call
  // is retried, and an error or a zero-byte write returns false.
  bool write(const char* data, size_t size) {
    while (size > 0) {
      const ssize_t done = ::write(fd_, data, size);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      data += done;
      size -= size_t(done);
    }
    return true;
  }

  // Reports close's result, which can carry a delayed write error; fd_ becomes -1 first so the
  // destructor does not close it a second time.
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Makes root/relative one folder at a time; a part that is already there must be a
// real folder, not a link that could lead elsewhere.
bool makeFolderInside(const fs::path& root, const fs::path& relative) {
  fs::path path = root;
  std::error_code ec;
  for (const fs::path& part : relative) {
    path /= part;
    // symlink_status does not follow the last part, so a link shows up as a link rather than as
    // whatever it points at.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) return false;
    if (fs::exists(status)) {
      if (!fs::is_directory(status)) return false;
      continue;
    }
    // create_directory returns false when the folder appeared meanwhile; that is accepted as long
    // as a real folder is there now.
    if (!fs::create_directory(path, ec) && !fs::is_directory(fs::symlink_status(path, ec)))
      return false;
  }
  return true;
}

// One checked entry waiting for the writing pass: its index in the zip, its cleaned relative path
// and whether it is a folder.
struct Unpacked {
  zip_uint64_t index;
  QString relative;
  bool folder;
};

}  // namespace

// Closes without writing anything back; the archive is opened read-only anyway.
void ZipDiscard::operator()(zip* archive) const { zip_discard(archive); }

// On failure returns an empty ZipReading and puts libzip's text for the open error code in why; on
// success why is left untouched.
ZipReading SafeUnzip::open(const QString& zipPath, QString& why) {
  int code = 0;
  ZipReading archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code));
  if (!archive) why = zipErrorText(code);
  return archive;
}

// Example: 'a\.\b//c' becomes 'a/b/c'; '/x', 'C:x' and 'a/../b' give nothing. A name made only of
// slashes and dots gives an empty string, which checkEntry accepts only for a folder, the target
// itself.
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

// A trailing slash or backslash marks a folder; Unix external attributes, when present, can also
// mark one, and refuse any type but folder or regular file. Type 0, where no type was recorded,
// passes.
std::optional<SafeUnzip::Entry> SafeUnzip::checkEntry(zip* archive, quint64 index, const QString& name) {
  const auto relative = relativePath(name);
  if (!relative) return std::nullopt;
  bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX) {
    // Example: attributes 0x41ED0000 shift to 0x41ED, octal 040755, and masked give 040000, a
    // folder.
    const zip_uint32_t type = (attributes >> 16) & kTypeMask;
    if (type == kFolder)
      folder = true;
    else if (type != 0 && type != kRegular)
      return std::nullopt;  // links, devices, pipes
  }
  if (relative->isEmpty() && !folder) return std::nullopt;
  return Entry{*relative, folder};
}

// A single name part: not empty, not '.' or '..', with no slash, backslash, colon or NUL, so
// joining it to a folder cannot add a folder level or a drive.
bool isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
      return false;
  }
  return true;
}

Outcome SafeUnzip::extract(const QString& zipPath, const QString& targetFolder,
                           const std::function<void()>& afterEntry) {
  QString reason;
  const ZipReading zip = open(zipPath, reason);
  if (!zip) return Outcome::failure(QStringLiteral("Impossibile aprire il file zip %1: %2").arg(zipPath, reason));

  // Every entry is checked before anything is written.
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  std::vector<Unpacked> entries;
  // count is -1 on error; the reserve and the loop then do nothing and the zip counts as empty.
  entries.reserve(size_t(count > 0 ? count : 0));
  for (zip_int64_t i = 0; i < count; ++i) {
    const zip_uint64_t index = zip_uint64_t(i);
    // ZIP_FL_ENC_GUESS makes libzip return the name as UTF-8, hence fromUtf8 below.
    const char* raw = zip_get_name(zip.get(), index, ZIP_FL_ENC_GUESS);
    if (!raw) return Outcome::failure(QStringLiteral("File zip danneggiato: %1").arg(zipPath));
    const QString name = QString::fromUtf8(raw);
    auto refuse = [&] {
      return Outcome::failure(QStringLiteral("Voce non ammessa nel file zip %1: %2").arg(zipPath, name));
    };
    const auto checked = checkEntry(zip.get(), index, name);
    if (!checked) return refuse();
    entries.push_back({index, checked->relative, checked->folder});
  }

  std::error_code ec;
  const fs::path target = toPath(targetFolder);
  // create_directories' error is overwritten: canonical fails when the folder is still missing,
  // and its result resolves any link in the target, so the checks below start from a real path.
  fs::create_directories(target, ec);
  const fs::path root = fs::canonical(target, ec);
  if (ec) return Outcome::failure(QStringLiteral("Impossibile creare la cartella %1").arg(targetFolder));

  // Each folder is made or checked once per zip; each file is created only where
  // nothing is and written in the blocks the zip gives.
  std::unordered_set<std::string> foldersReady;
  std::vector<char> buffer(64 * 1024);
  for (const Unpacked& entry : entries) {
    const fs::path relative = toPath(entry.relative);
    const fs::path folder = entry.folder ? relative : relative.parent_path();
    // insert(...).second is true only the first time a folder is seen, so makeFolderInside runs
    // once per folder, whether it came from a folder entry or a file's parent.
    if (!folder.empty() && foldersReady.insert(folder.native()).second && !makeFolderInside(root, folder))
      return Outcome::failure(QStringLiteral("Impossibile creare la cartella %1").arg(fromPath(root / folder)));
    if (entry.folder) continue;

    const fs::path destination = root / relative;
    auto cannotWrite = [&] {
      return Outcome::failure(QStringLiteral("Impossibile scrivere il file %1").arg(fromPath(destination)));
    };
    // Held in an optional so the refused NewFile can be rebuilt in place once what was there is
    // removed; errno is read straight after its open.
    std::optional<NewFile> file(std::in_place, destination);
    if (!file->isOpen() && errno == EEXIST) {
      // Whatever is there is replaced, read-only files too; a link is removed, never
      // followed.
      if (fs::is_directory(fs::symlink_status(destination, ec)) || !fs::remove(destination, ec))
        return Outcome::failure(QStringLiteral("Impossibile sostituire il file %1").arg(fromPath(destination)));
      file.emplace(destination);
    }
    if (!file->isOpen()) return cannotWrite();
    std::unique_ptr<zip_file_t, EntryCloser> source(zip_fopen_index(zip.get(), entry.index, 0));
    if (!source)
      return Outcome::failure(QStringLiteral("Impossibile leggere %1 dal file zip %2: %3")
                                  .arg(entry.relative, zipPath, zipErrorText(zip_get_error(zip.get()))));
    for (;;) {
      // zip_fread gives up to buffer.size() decompressed bytes, 0 at the entry's end and -1 on
      // error.
      const zip_int64_t got = zip_fread(source.get(), buffer.data(), buffer.size());
      if (got < 0)
        return Outcome::failure(QStringLiteral("Impossibile leggere %1 dal file zip %2: %3")
                                    .arg(entry.relative, zipPath,
                                         zipErrorText(zip_file_get_error(source.get()))));
      if (got == 0) break;
      if (!file->write(buffer.data(), size_t(got))) return cannotWrite();
    }
    // A file counts as written only when its close succeeds, and only then does afterEntry run.
    if (!file->close()) return cannotWrite();
    if (afterEntry) afterEntry();
  }
  return Outcome::success();
}

}  // namespace pelorin
