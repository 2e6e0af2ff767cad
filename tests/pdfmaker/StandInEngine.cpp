// A stand-in for the engine library: exports QLPRTX, notes each call in the file named
// by STANDIN_ENGINE_LOG and writes OUT/Orvel.PDF below the folder it is given.
// STANDIN_ENGINE_RESULT=n returns n; STANDIN_ENGINE_NO_PDF=1 writes no PDF;
// STANDIN_ENGINE_FILE_LIMIT=n then lets the caller write no file past n bytes (a disk
// that fills after the engine's PDF is written); STANDIN_ENGINE_DISK_FULL=1 does so with
// n = 0 before the PDF, which is then not written (a disk full during the job).
//
// One log line per call, fields separated by '|':
//   the 14 parameters as passed (fixed widths), the work files present in OUT/,
//   whether OUT/ was locked by the caller ("locked" or "free"), the current folder,
//   the code in the work document's header (what the engine would read).

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string outFiles(const std::string& out) {
  std::vector<std::string> names;
  if (DIR* d = opendir(out.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::string all;
  for (const auto& n : names) all += (all.empty() ? "" : ",") + n;
  return all;
}

// Another open of OUT/ cannot take the lock while the maker holds it.
const char* lockState(const std::string& out) {
  const int fd = open(out.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return "missing";
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free ? "free" : "locked";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int QLPRTX(char* mode, char* folder, char* screenSet,
                                                             char* kind, char* code, char* reserved,
                                                             char* message, char* status, char* screenError,
                                                             char* c1, char* c2, char* c3, char* c4,
                                                             char* c5) {
  const std::string work = std::string(folder, 256).substr(0, std::string(folder, 256).find(' '));
  const std::string out = work + "OUT/";
  if (const char* log = std::getenv("STANDIN_ENGINE_LOG")) {
    std::string line;
    const std::pair<char*, int> fields[] = {
        {mode, 3},   {folder, 256},    {screenSet, 3}, {kind, 1}, {code, 3}, {reserved, 1}, {message, 170},
        {status, 4}, {screenError, 4}, {c1, 2},        {c2, 2},   {c3, 2},   {c4, 2},       {c5, 2}};
    for (const auto& [p, n] : fields) line += std::string(p, n) + "|";
    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    std::string documentCode;
    if (FILE* doc = std::fopen((out + "NC" + kind[0] + std::string(code, 3) + ".DAT").c_str(), "rb")) {
      char start[4];
      if (std::fread(start, 1, 4, doc) == 4) documentCode.assign(start + 1, 3);
      std::fclose(doc);
    }
    line += outFiles(out) + "|" + lockState(out) + "|" + cwd + "|" + documentCode + "\n";
    if (FILE* f = std::fopen(log, "ab")) {
      std::fputs(line.c_str(), f);
      std::fclose(f);
    }
  }
  const auto limitFiles = [](long bytes) {
    rlimit fileSize{};
    getrlimit(RLIMIT_FSIZE, &fileSize);
    fileSize.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &fileSize);
  };
  const bool diskFull = std::getenv("STANDIN_ENGINE_DISK_FULL") != nullptr;
  if (diskFull) limitFiles(0);
  if (!std::getenv("STANDIN_ENGINE_NO_PDF")) {
    const std::string pdf = out + "Orvel.PDF";
    if (FILE* f = std::fopen(pdf.c_str(), "wb")) {
      std::fprintf(f, "%%PDF-1.4\n%% %c%.3s\n", kind[0], code);
      // As the PDF layer does, a PDF that could not be written whole is removed.
      if (std::fclose(f) != 0) std::remove(pdf.c_str());
    }
  }
  if (const char* limit = std::getenv("STANDIN_ENGINE_FILE_LIMIT")) limitFiles(std::atol(limit));
  const char* result = std::getenv("STANDIN_ENGINE_RESULT");
  return result ? std::atoi(result) : 0;
}
