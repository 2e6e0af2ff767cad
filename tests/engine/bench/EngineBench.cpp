// Renders a folder of generated documents through the installed OrvelPDF in one
// run and reports documents/s, pages/s and the maker's peak memory.
// Lay out the program folder first (ctest -R install_program_folder, or
// cmake --install with a prefix) and pass it when it is not the test one.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/SampleDocuments.h"

namespace fs = std::filesystem;

namespace {

// Pages of a PDF: its page objects, counted in the file.
int pageCount(const fs::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int n = 0;
  for (std::size_t at = 0; (at = s.find("/Type /Page", at)) != std::string::npos; at += 11)
    if (s.compare(at, 12, "/Type /Pages") != 0) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(PROGRAM_FOLDER);
  const int documents = argc > 2 ? std::atoi(argv[2]) : 200;
  const fs::path maker = folder / "OrvelPDF" / "OrvelPDF";
  if (!fs::exists(maker)) {
    std::fprintf(stderr, "OrvelPDF not found in %s\n", folder.c_str());
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / ("engine_bench_" + std::to_string(::getpid()));
  fs::create_directories(work);
  for (int i = 0; i < documents; ++i) {
    char name[32], code[4];
    std::snprintf(name, sizeof name, "D%07d.dat", i);
    std::snprintf(code, sizeof code, "%03d", i % 1000);
    // A mix of kinds and of short and multi-page forms.
    testsupport::writeRecords(work / name, testsupport::document(code, i % 2 == 1, 1 + i % 15));
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The maker's progress lines would drown the report: they go to a log.
    const std::string log = (work / "maker.log").string();
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(log.c_str(), "w", stderr)) _exit(126);
    execl(maker.c_str(), maker.c_str(), work.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);

  int pages = 0, pdfs = 0;
  for (const auto& e : fs::directory_iterator(work)) {
    if (e.path().extension() == ".PDF") {
      ++pdfs;
      pages += pageCount(e.path());
    }
  }
  std::printf("documents   %d rendered of %d (exit %d)\n", pdfs, documents,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  std::printf("time        %.3f s\n", seconds);
  std::printf("documents/s %.1f\n", pdfs / seconds);
  std::printf("pages/s     %.1f (%d pages)\n", pages / seconds, pages);
  std::printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
  if (pdfs != documents) {
    std::ifstream log(work / "maker.log");
    std::string line;
    while (std::getline(log, line))
      if (line.find("processo") == std::string::npos && !line.empty()) std::printf("  %s\n", line.c_str());
  }
  fs::remove_all(work);
  return pdfs == documents ? 0 : 1;
}
