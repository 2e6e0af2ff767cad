#include "pdfmaker/Maker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/DocumentHeader.h"
#include "common/FileNames.h"
#include "common/PdfNames.h"
#include "common/WorkFileNames.h"

namespace fs = std::filesystem;

namespace orvelpdf {

namespace {

constexpr const char* kLibraryName = "Qlprtx.so";
constexpr const char* kEntryName = "QLPRTX";
constexpr std::size_t kHeaderBytes = 320;
constexpr std::size_t kMaxPath = 259;
constexpr std::size_t kFolderField = 256;
// The engine builds its work-file names behind the folder in 256-byte fields, and the
// logo's name in a 200-byte field ended by a NUL: a longer folder would be cut there,
// or fail every document.
constexpr std::size_t kMaxProgramFolder =
    std::min(kFolderField - common::workfiles::kLongestOutPath, 200 - 1 - common::workfiles::kLogo.size());
// The engine's PDF as the maker's messages name it.
constexpr const char* kEnginePdfAsNamed = "Orvel.pdf";

using Entry = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                      char*, char*);

// The engine's fourteen parameters, one after the other.
struct EngineFields {
  char mode[3];
  char folder[kFolderField];
  char screenSet[3];
  char kind[1];
  char code[3];
  char reserved[1];
  char message[170];
  char status[4];
  char screenError[4];
  char counts[5][2];

  void fill(const std::string& programFolder, char documentKind, const std::string& documentCode) {
    std::memset(this, ' ', sizeof *this);
    put(mode, sizeof mode, "SP0");
    put(folder, sizeof folder, programFolder);
    kind[0] = documentKind;
    put(code, sizeof code, documentCode);
    put(status, sizeof status, "0000");
    put(screenError, sizeof screenError, "0000");
    for (auto& c : counts) put(c, sizeof c, "00");
  }

 private:
  static void put(char* field, std::size_t width, const std::string& value) {
    std::memcpy(field, value.data(), std::min(width, value.size()));
  }
};
static_assert(sizeof(EngineFields) == 3 + 256 + 3 + 1 + 3 + 1 + 170 + 4 + 4 + 10);

// The engine library, loaded at the first document and kept to the end of the process:
// unloading it (and the libraries it loaded) just before the process ends only costs time.
class Engine {
 public:
  bool loaded() const { return handle_ != nullptr; }
  bool load(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
  }
  bool findEntry() {
    if (!entry_) entry_ = reinterpret_cast<Entry>(dlsym(handle_, kEntryName));
    return entry_ != nullptr;
  }
  int call(EngineFields& f) {
    return entry_(f.mode, f.folder, f.screenSet, f.kind, f.code, f.reserved, f.message, f.status,
                  f.screenError, f.counts[0], f.counts[1], f.counts[2], f.counts[3], f.counts[4]);
  }

 private:
  void* handle_ = nullptr;
  Entry entry_ = nullptr;
};

// OUT/, opened once per run and locked for one document at a time, so two makers of
// one folder never mix their work files.
class WorkFolder {
 public:
  ~WorkFolder() {
    if (fd_ >= 0) close(fd_);
  }
  // Waits for the lock; without OUT/ nothing is held and the copy into it reports the error.
  void lock(const std::string& folder) {
    if (fd_ < 0 || folder != folder_) {
      if (fd_ >= 0) close(fd_);
      folder_ = folder;
      fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  void unlock() {
    if (fd_ >= 0) flock(fd_, LOCK_UN);
  }

 private:
  std::string folder_;
  int fd_ = -1;
};

// Holds the work folder's lock for one document.
class WorkFolderLock {
 public:
  WorkFolderLock(WorkFolder& folder, const std::string& path) : folder_(folder) { folder_.lock(path); }
  ~WorkFolderLock() { folder_.unlock(); }
  WorkFolderLock(const WorkFolderLock&) = delete;
  WorkFolderLock& operator=(const WorkFolderLock&) = delete;

 private:
  WorkFolder& folder_;
};

bool endsWithDatNoCase(const std::string& s) {
  return s.size() >= 3 && common::equalsNoCase(s.substr(s.size() - 3), "dat");
}

std::string programFolder(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0 ? argv0 : "", ec);
  return self.parent_path().string() + "/";
}

// Name order without regard to case, as a folder search lists them; names that
// differ only in case keep a fixed order between them.
bool beforeNoCase(const std::string& a, const std::string& b) {
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  const auto n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = lower(static_cast<unsigned char>(a[i])), y = lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The *.dat files of a folder (any case), in name order.
std::vector<std::string> documentsIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeEc;
    if (name.size() > 4 && common::equalsNoCase(name.substr(name.size() - 4), ".dat") &&
        it->is_regular_file(typeEc))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), beforeNoCase);
  return names;
}

bool copyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

// The same name, once every link on the way is followed.
bool samePath(const std::string& a, const std::string& b) {
  std::error_code ec, ec2;
  const fs::path x = fs::weakly_canonical(a, ec), y = fs::weakly_canonical(b, ec2);
  return !ec && !ec2 && x == y;
}

// The engine only reads the document, so a second name for it serves as a copy does
// and writes nothing; a copy where the two folders cannot share a file. A work file
// already there was left by a failed or killed run, even when it is a second name of
// this very document, and is replaced.
bool placeDocument(const std::string& from, const std::string& to) {
  const auto link = [&] {
    return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (link()) return true;
  if (errno == EEXIST && unlink(to.c_str()) == 0 && link()) return true;
  return copyFile(from, to);
}

// Whether a folder's disk has no room left for a PDF: asked only after a failure, so that
// a full disk is named as the cause. A file size limit counts as a full disk too.
bool noRoomIn(const std::string& folder) {
  constexpr off_t kRoomForAPdf = 4 * 1024 * 1024;
  const std::string probe = folder + ".OrvelPDF-" + std::to_string(getpid()) + ".spazio";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == ENOSPC || errno == EDQUOT;
  unlink(probe.c_str());
  const int error = posix_fallocate(fd, 0, kRoomForAPdf);
  close(fd);
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The copy is written beside the target under a temporary name and takes the target's
// name only when whole and on disk: a full disk or a kill never leaves part of a PDF
// under the name the desk opens.
bool copyIntoPlace(const std::string& from, const fs::path& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const fs::path temporary = to.parent_path() / (".OrvelPDF-" + std::to_string(getpid()) + ".tmp");
  const auto create = [&] {
    return open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  };
  int out = create();
  if (out < 0 && errno == EEXIST) {
    unlink(temporary.c_str());  // left by a killed run that had this process number
    out = create();
  }
  bool ok = out >= 0;
  std::vector<char> buffer(64 * 1024);
  while (ok) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = writeAll(out, buffer.data(), static_cast<std::size_t>(n));
  }
  close(in);
  if (out < 0) return false;
  ok = fsync(out) == 0 && ok;  // a full disk may show only here
  ok = close(out) == 0 && ok;
  ok = ok && rename(temporary.c_str(), to.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

enum class Placed { Moved, Copied, Missing, Failed };

// The engine's PDF takes the target's name once it is on disk, as a copy would; a copy
// where it cannot be moved there (another file system). Opened for writing, so that
// only a file is moved: a folder or a link under its name is left to the copy, which fails.
Placed moveIntoPlace(const std::string& from, const fs::path& to) {
  const int fd = open(from.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return Placed::Missing;
  if (fd >= 0) {
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (synced && rename(from.c_str(), to.c_str()) == 0) return Placed::Moved;
  }
  return copyIntoPlace(from, to) ? Placed::Copied : Placed::Failed;
}

// Every spelling of OUT/Orvel.pdf: a PDF left by an earlier job must never pass for this one's.
void removeEnginePdf(const std::string& workFolder) {
  std::error_code ec;
  while (auto stale = common::findNoCase(workFolder, std::string(common::workfiles::kEnginePdf))) {
    if (!fs::remove(*stale, ec)) break;
  }
}

// The other spellings of the PDFs' names in the document folder: a PDF replaces an
// earlier PDF of its document whatever the case of that one's name, so only the new one
// is found beside the document. A batch lists the folder once and keeps its names by
// their case-folded form, up to date as it writes and removes PDFs there (other
// spellings can only be files that were there before the run or that the run wrote):
// one lookup a document, however full the folder. A single document is compared with
// the entries as the folder is read, keeping none.
class FolderNames {
 public:
  explicit FolderNames(bool batch) : batch_(batch) {}

  void removeOtherSpellings(const fs::path& target) {
    const fs::path folder = target.parent_path();
    const std::string name = target.filename().string();
    std::error_code ec;
    if (!batch_) {
      // Nothing found in a folder that cannot be read: nothing to remove.
      for (const auto& other : common::otherSpellings(folder, name)) fs::remove(other, ec);
      return;
    }
    if (!names_) names_ = list(folder);
    if (!names_) return;  // unreadable folder: nothing to remove, as a failed listing finds nothing
    auto& spellings = (*names_)[common::foldCase(name)];
    bool present = false;
    for (auto it = spellings.begin(); it != spellings.end();) {
      if (*it == name) {
        present = true;
        ++it;
      } else if (fs::remove(folder / *it, ec)) {
        it = spellings.erase(it);
      } else {
        ++it;
      }
    }
    if (!present) spellings.push_back(name);
  }

 private:
  // Every spelling of each name; seldom more than one.
  using Names = std::unordered_map<std::string, std::vector<std::string>>;

  // Nothing when the folder cannot be read; what was read when the listing breaks off.
  static std::optional<Names> list(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return std::nullopt;
    Names names;
    for (; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      names[common::foldCase(name)].push_back(std::move(name));
    }
    return names;
  }

  bool batch_;
  std::optional<Names> names_;
};

// The document's work files for one run of the engine: the work file goes when the run
// ends, and so does the engine's PDF when the run fails, so that nothing of a failure
// stays in OUT/ for the next run to stumble on or to fill the disk.
class WorkFiles {
 public:
  WorkFiles(std::string folder, std::string document)
      : folder_(std::move(folder)), document_(std::move(document)) {}
  ~WorkFiles() {
    std::error_code ec;
    fs::remove(document_, ec);
    if (!rendered_) removeEnginePdf(folder_);
  }
  WorkFiles(const WorkFiles&) = delete;
  WorkFiles& operator=(const WorkFiles&) = delete;
  void rendered() { rendered_ = true; }

 private:
  std::string folder_, document_;
  bool rendered_ = false;
};

class Run {
 public:
  explicit Run(std::FILE* err) : err_(err) {}

  int main(int argc, char** argv);

 private:
  // `name` is the data file's own name, which the PDF beside it takes.
  int document(const std::string& documentPath, const std::string& openPath, const std::string& name);
  int fail(const std::string& message) {
    std::fputs(message.c_str(), err_);
    std::fprintf(err_, "{%d}\n", 1);
    std::fputs("\nLavoro interrotto a causa di errori.\n", err_);
    return 1;
  }
  int tooLong(const std::string& path) { return fail("\nErrore: percorso troppo lungo: " + path); }
  // A failure that a full disk may have caused names it, with the folder, after its own message.
  int failIn(const std::string& message, const std::string& folder) {
    if (!noRoomIn(folder)) return fail(message);
    return fail(message + "\nErrore: disco pieno (cartella " + folder +
                "). Liberare spazio sul disco e riprovare.");
  }
  int copyFailed(const std::string& from, const std::string& to, const std::string& folder) {
    return failIn("\nErrore: copia del file " + from + " in " + to + " non riuscita.", folder);
  }

  std::FILE* err_;
  std::string program_;         // ends in "/"
  std::string documentFolder_;  // ends in "/"
  Engine engine_;
  WorkFolder workFolder_;
  FolderNames documentNames_{false};
  bool workFolderSwept_ = false;  // every spelling of the engine's PDF removed once this run
};

int Run::main(int argc, char** argv) {
  const std::string argument = argc > 1 && argv[1] ? argv[1] : "";
  if (argument.empty()) return fail("\nErrore: parametro nomeFile|nomeDir mancante.");

  const bool fileMode = isFileArgument(argument);
  std::error_code ec;
  std::string full = fs::absolute(argument, ec).lexically_normal().string();
  // Without the current folder a relative argument would be read from the program folder.
  if (ec || full.empty() || full.front() != '/') return fail("\nErrore: percorso non valido: " + argument);
  if (!fileMode && full.back() != '/') full += '/';
  const fs::path fullPath(full);
  documentFolder_ = fileMode ? fullPath.parent_path().string() + "/" : full;
  documentNames_ = FolderNames(!fileMode);

  program_ = programFolder(argc > 0 ? argv[0] : nullptr);
  if (program_.find(' ') != std::string::npos)
    return fail(
        "\nErrore: presenza di spazi nel nome completo dell'eseguibile. Occorre installarlo in un'altra "
        "directory\n.");
  if (argument.size() > kMaxPath) return tooLong(argument);
  if (full.size() > kMaxPath) return tooLong(full);
  if (program_.size() > kMaxProgramFolder)
    return fail("\nErrore: percorso troppo lungo: " + program_ +
                "\nLa cartella del programma deve avere un percorso di al massimo " +
                std::to_string(kMaxProgramFolder - 1) +
                " caratteri: occorre installarlo in un'altra directory.");
  // The engine opens the logo by its bare name: from here it finds the one beside it.
  if (chdir(program_.c_str()) != 0)
    return fail("\nErrore: cartella del programma non accessibile: " + program_);

  if (fileMode) {
    const int rc = document(argument, full, fullPath.filename().string());
    if (rc != 0) return rc;
  } else {
    const auto names = documentsIn(full);
    if (names.empty()) return fail("\nErrore: non ci sono file .DAT nella directory " + argument);
    for (const auto& name : names) {
      const int rc = document(full + name, full + name, name);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

int Run::document(const std::string& documentPath, const std::string& openPath, const std::string& name) {
  std::fprintf(err_, "\n********* processo %s******\n", documentPath.c_str());
  if (openPath.size() > kMaxPath) return tooLong(documentPath);

  std::error_code typeEc;
  std::ifstream in;
  if (!fs::is_directory(openPath, typeEc)) in.open(openPath, std::ios::binary);
  if (!in.is_open()) return fail("file " + documentPath + " non trovato");
  std::string first(kHeaderBytes, '\0');
  in.read(first.data(), static_cast<std::streamsize>(first.size()));
  first.resize(static_cast<std::size_t>(in.gcount()));
  in.close();

  const std::string_view header = common::headerRecord(first);
  const std::string code = common::fieldOf(header, common::documentheader::DocumentCode);
  if (!common::isPlainDocumentCode(code))
    return fail("\nErrore: codice documento non valido nel file " + documentPath + ".");
  const char kind = common::documentKind(header);

  const common::WorkFileNames names(program_, kind, code);
  const std::string workFolder = names.outFolder().string() + "/";
  const std::string workFile = names.document().string();
  const std::string target = documentFolder_ + common::makerPdfName(name);
  if (target.size() > kMaxPath) return tooLong(target);

  const WorkFolderLock lock(workFolder_, workFolder);
  // Other spellings come only from before the run; the engine's own may be left by any
  // maker of this folder whose document failed.
  std::error_code ec;
  if (!workFolderSwept_) {
    removeEnginePdf(workFolder);
    workFolderSwept_ = true;
  } else {
    fs::remove(workFolder + std::string(common::workfiles::kEnginePdf), ec);
  }
  // A document that is the work file itself is refused, as a copy onto itself is: it
  // would be removed with the work files.
  if (samePath(openPath, workFile)) return copyFailed(documentPath, workFile, workFolder);
  WorkFiles workFiles(workFolder, workFile);
  if (!placeDocument(openPath, workFile)) return copyFailed(documentPath, workFile, workFolder);

  EngineFields fields;
  fields.fill(program_, kind, code);
  if (!engine_.loaded()) {
    const auto library = common::findNoCase(program_, kLibraryName);
    if (!library || !engine_.load(library->string()))
      return fail(std::string("\nErrore caricando la DLL \"") + kLibraryName + "\".");
  }
  if (!engine_.findEntry())
    return fail(std::string("\nErrore caricando la funzione '") + kEntryName + "' dalla DLL \"" +
                kLibraryName + "\".");
  const int result = engine_.call(fields);
  if (result != 0)
    return failIn("\n[" + std::to_string(result) + "] Ritornato da \"" + kEntryName + "\".", workFolder);

  // The engine writes its PDF under this spelling; any other is looked for only after.
  std::string enginePdf = workFolder + std::string(common::workfiles::kEnginePdf);
  Placed placed = moveIntoPlace(enginePdf, target);
  if (placed == Placed::Missing) {
    const auto other = common::findNoCase(workFolder, std::string(common::workfiles::kEnginePdf));
    if (!other) return copyFailed(workFolder + kEnginePdfAsNamed, target, workFolder);
    enginePdf = other->string();
    placed = moveIntoPlace(enginePdf, target);
  }
  if (placed == Placed::Missing) return copyFailed(enginePdf, target, workFolder);
  if (placed == Placed::Failed) return copyFailed(enginePdf, target, documentFolder_);
  documentNames_.removeOtherSpellings(target);
  if (placed == Placed::Copied) fs::remove(enginePdf, ec);
  workFiles.rendered();
  return 0;
}

}  // namespace

bool isFileArgument(const std::string& argument) { return endsWithDatNoCase(argument); }

int run(int argc, char** argv, std::FILE* err) { return Run(err).main(argc, argv); }

}  // namespace orvelpdf
