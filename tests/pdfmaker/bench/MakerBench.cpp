// Speed of the installed batch PDF maker in a folder full of names, run by hand:
//   maker_bench [program folder] [documents] [entries] [single runs] [batch runs]
// (defaults: the test program folder, 10000, 20000, 21, 3). Lay out the program folder
// first (ctest -R install_program_folder, or cmake --install with a prefix); figures
// mean something only from a Release build.
//
// Two ratios, each against a reference taken in the same run:
//  - a batch of `documents` documents in one folder, which fills with their PDFs as the
//    batch runs: the rate of its last tenth of documents against that of its first
//    tenth (1 when the cost of a document does not grow with the folder). The documents
//    come in runs of ten, as in a supply mostly short: six of 1 page, three of 5 pages
//    and one of 20, so every tenth holds the same mix. The batch runs `batch runs`
//    times, the PDFs of the run before removed first; the median ratio is printed with
//    the lowest and highest;
//  - single starts as the desk runs them, one maker process for one 1-page document:
//    in a folder of `entries` names (documents and PDFs of a supply) against the same
//    document alone in its folder, in turns; the median of the pairs' ratios is printed
//    with their lowest and highest (1 when the folder's size costs nothing).
// Processor time (user and system) makes the ratios; on a shared machine it varies far
// less than the wall time, which is printed beside it.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Processor time of a running process so far, from /proc (in clock ticks).
double processorTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the program's name, which may hold blanks, in brackets.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::string field;
  for (char c : stat.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
  if (fields.size() < 13) return -1;
  return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// When each document of a run started (wall and processor time), and the run's end.
struct Timeline {
  std::vector<double> wall, cpu;
  double endWall = 0, endCpu = 0;
  bool ok = false;
};

// Runs the maker on `argument`, reading its messages as they come: each document's
// "processo" line marks its start.
Timeline runMaker(const fs::path& maker, const fs::path& argument) {
  Timeline t;
  int out[2];
  if (pipe(out) != 0) return t;
  std::fflush(stdout);  // else the child's copy of the buffer is written again
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || dup2(out[1], 2) < 0) _exit(126);
    close(null);
    close(out[0]);
    close(out[1]);
    execl(maker.c_str(), maker.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  const std::string mark = "********* processo ";
  std::string pending;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t at = 0, found;
    bool started = false;
    while ((found = pending.find(mark, at)) != std::string::npos) {
      t.wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      started = true;
      at = found + mark.size();
    }
    if (started) {
      const double cpu = processorTimeOf(pid);
      while (t.cpu.size() < t.wall.size()) t.cpu.push_back(cpu);
    }
    pending.erase(0, std::max(at, pending.size() > mark.size() ? pending.size() - mark.size() : 0));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  t.endWall = std::chrono::duration<double>(Clock::now() - start).count();
  t.endCpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// "median (lowest-highest)".
std::string spread(const std::vector<double>& v) {
  if (v.empty()) return "-";
  const auto [low, high] = std::minmax_element(v.begin(), v.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median(v), *low, *high);
  return text;
}

void writeDocument(const fs::path& file, const std::string& code, int holders) {
  auto recs = testsupport::document(code, false, holders);
  // Holders that refer to no other holder, as most do.
  for (auto& r : recs)
    if (r[16] == '2') r.replace(179, 3, "000");
  testsupport::writeRecords(file, recs);
}

// Holders of the documents of a run of ten: 1, 5 and 20 pages.
constexpr int kHolders[] = {1, 40, 1, 1, 40, 1, 190, 1, 40, 1};

void touch(const fs::path& file) { std::ofstream{file}; }

}  // namespace

int main(int argc, char** argv) {
  const fs::path installed = fs::path(argc > 1 ? argv[1] : PROGRAM_FOLDER) / "OrvelPDF";
  const int documents = argc > 2 ? std::max(10, std::atoi(argv[2])) : 10000;
  const int entries = argc > 3 ? std::max(2, std::atoi(argv[3])) : 20000;
  const int singleRuns = argc > 4 ? std::max(1, std::atoi(argv[4])) : 21;
  const int batchRuns = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;
  const fs::path maker = installed / "OrvelPDF";
  if (!fs::exists(maker)) {
    std::fprintf(stderr, "OrvelPDF not found in %s\n", installed.c_str());
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / ("maker_bench_" + std::to_string(::getpid()));
  const fs::path batch = work / "batch", crowded = work / "crowded", alone = work / "alone";
  for (const auto& d : {batch, crowded, alone}) fs::create_directories(d);

  for (int i = 0; i < documents; ++i) {
    char name[32], code[4];
    std::snprintf(name, sizeof name, "D%07d.dat", i);
    std::snprintf(code, sizeof code, "%03d", i % 1000);
    writeDocument(batch / name, code, kHolders[i % 10]);
  }
  // The crowded folder: a supply's documents with their PDFs, and the one started.
  const std::string single = "S0000000.dat";
  writeDocument(crowded / single, "001", kHolders[0]);
  writeDocument(alone / single, "001", kHolders[0]);
  for (int i = 1; i < entries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "S%07d.%s", (i + 1) / 2, i % 2 ? "dat" : "PDF");
    touch(crowded / name);
  }

  // The batch: the last tenth's rate against the first tenth's.
  const int tenth = documents / 10;
  std::vector<double> batchRatios, batchWallRatios;
  std::printf(
      "batch           %d documents (six of 1 page, three of 5, one of 20 in every ten), one folder "
      "filling to %d names\n",
      documents, 2 * documents);
  for (int r = 0; r < batchRuns; ++r) {
    for (const auto& e : fs::directory_iterator(batch))
      if (e.path().extension() == ".PDF") fs::remove(e.path());
    const Timeline b = runMaker(maker, batch);
    if (!b.ok || static_cast<int>(b.wall.size()) != documents) {
      std::fprintf(stderr, "the batch failed after %zu documents (run %s %s to see why)\n", b.wall.size(),
                   maker.c_str(), batch.c_str());
      return 1;
    }
    // Seconds a document over a tenth of the batch.
    const auto perDocument = [&](const std::vector<double>& at, double end, int tenthIndex) {
      const int first = tenthIndex * tenth;
      const int last = tenthIndex == 9 ? documents : first + tenth;
      return ((last < documents ? at[static_cast<std::size_t>(last)] : end) -
              at[static_cast<std::size_t>(first)]) /
             (last - first);
    };
    std::printf(
        "  run %d         processor %.1f s, wall %.1f s; documents per processor second by tenth:\n       "
        "         ",
        r + 1, b.endCpu, b.endWall);
    for (int i = 0; i < 10; ++i) std::printf("%6.1f", 1.0 / perDocument(b.cpu, b.endCpu, i));
    std::printf("\n");
    batchRatios.push_back(perDocument(b.cpu, b.endCpu, 0) / perDocument(b.cpu, b.endCpu, 9));
    batchWallRatios.push_back(perDocument(b.wall, b.endWall, 0) / perDocument(b.wall, b.endWall, 9));
  }

  // Single starts, crowded and alone in turns (the other order every other pair).
  std::vector<double> ratios, crowdedCpu, aloneCpu;
  for (int r = 0; r < singleRuns; ++r) {
    Timeline c, a;
    if (r % 2 == 0) {
      c = runMaker(maker, crowded / single);
      a = runMaker(maker, alone / single);
    } else {
      a = runMaker(maker, alone / single);
      c = runMaker(maker, crowded / single);
    }
    if (!c.ok || !a.ok) {
      std::fprintf(stderr, "a single start failed (run %s %s to see why)\n", maker.c_str(),
                   (crowded / single).c_str());
      return 1;
    }
    crowdedCpu.push_back(c.endCpu);
    aloneCpu.push_back(a.endCpu);
    if (a.endCpu > 0) ratios.push_back(c.endCpu / a.endCpu);
  }
  std::printf(
      "single start    one 1-page document, %d runs each; processor ms: in %d names %.1f, alone %.1f\n",
      singleRuns, entries, 1000 * median(crowdedCpu), 1000 * median(aloneCpu));
  std::printf("\n%-48s %-22s %-8s %s\n", "ratio", "processor (range)", "wall", "goal");
  std::printf("%-48s %-22s %-8.2f %s\n", "batch: last tenth's rate / first tenth's",
              spread(batchRatios).c_str(), median(batchWallRatios), ">= 0.9");
  std::printf("%-48s %-22s %-8s %s\n", "single start: in a full folder / alone", spread(ratios).c_str(), "",
              "<= 1.1");
  fs::remove_all(work);
  return 0;
}
