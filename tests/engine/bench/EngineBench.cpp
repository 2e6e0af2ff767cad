// Speed of the installed batch PDF maker, run by hand:
//   engine_bench [program folder] [documents] [rounds]
// Lay out the program folder first (ctest -R install_program_folder, or
// cmake --install with a prefix) and pass it when it is not the test one;
// figures mean something only from a Release build.
//
// Each round runs, side by side and in turns:
//  - the maker on a batch of generated documents and on one ~20-page document
//    (one process for the document, as the desk starts it; five times a round,
//    as one such run is short), with the full municipality register and with a
//    register cut to the province the documents look up;
//  - a bare libharu program of this bench's own, drawing the same words and
//    lines (as recorded through the PDF library's recording stand-in) with
//    compression on, twice: as a program of its own (bare_libharu, C and
//    libharu only: it is started, loads libharu, reads the words from a plain
//    list and writes the PDFs, as the maker is started and reads documents),
//    and as a copy of this process, which measures the drawing alone.
// It prints the medians: documents/s, pages/s and peak memory of the batch,
// the processor time of each kind of run, and the ratios full register / cut
// register and maker / bare libharu, of processor time. The disk is synced
// between runs, so no run is charged for another's writes. Each ratio is taken within its round, whose runs
// follow one another (in the opposite order every other round), so a change in the machine's load between
// rounds moves both sides; the median of the rounds' ratios is printed with their lowest and highest.

#include <hpdf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/runtime/IndexedFile.h"
#include "engine/support/RecordedPdf.h"

namespace fs = std::filesystem;

namespace {

// Wall time, and the processor time (user and system) that the ratios use: on a
// shared machine it varies far less.
struct Run {
  double seconds = 0;
  double cpu = 0;
  double peakMB = 0;
  bool ok = false;
};

// Runs a program (or, with no program, `child` in a forked copy of this one)
// with its output dropped and PDFUTIL_RECORD set when `record` is given.
template <class Child>
Run runProcess(const fs::path& program, const std::vector<std::string>& args, const fs::path& record,
               const fs::path& log, Child child) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(log.c_str(), "w", stderr)) _exit(126);
    if (!record.empty()) ::setenv("PDFUTIL_RECORD", record.c_str(), 1);
    if (program.empty()) _exit(child());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  // What a run left for the disk is written before the next run starts: written later,
  // its interrupts and locks would be charged to whichever run comes next (the bare
  // program, which never waits for the disk, leaves all its PDFs so).
  ::sync();
  Run r;
  r.seconds = std::chrono::duration<double>(end - start).count();
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  r.cpu = secs(usage.ru_utime) + secs(usage.ru_stime);
  r.peakMB = usage.ru_maxrss / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

Run runMaker(const fs::path& programFolder, const fs::path& argument, const fs::path& log,
             const fs::path& record = {}) {
  return runProcess(programFolder / "OrvelPDF", {argument.string()}, record, log, [] { return 0; });
}

// Pages of a PDF: its page objects, counted in the file.
int pageCount(const fs::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int n = 0;
  for (std::size_t at = 0; (at = s.find("/Type /Page", at)) != std::string::npos; at += 11)
    if (s.compare(at, 12, "/Type /Pages") != 0) ++n;
  return n;
}

// A copy of the installed maker's folder (its own program folder: the maker
// works in the folder it runs from), with another PDF library or register.
void copyMaker(const fs::path& from, const fs::path& to) {
  fs::create_directories(to / "OUT");
  for (const auto& e : fs::directory_iterator(from))
    if (e.is_regular_file())
      fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

// Replaces the copy's register with the records of the provinces of `codes`.
bool cutRegister(const fs::path& folder, const std::vector<std::string>& codes) {
  rt::IndexedFile full(folder / "COMUNI.DAT", 70, {});
  if (full.open(rt::OpenMode::Input) != rt::status::Ok) return false;
  std::vector<std::string> provinces, kept;
  for (const auto& code : codes)
    if (full.readByKey(0, code).successful()) provinces.push_back(full.record().substr(59, 2));
  for (const auto& province : provinces) {
    if (!full.readByKey(4, province).successful()) continue;
    do kept.push_back(full.record());
    while (full.lastStatus() == rt::status::DuplicateFollows && full.readNext().successful());
  }
  const auto keys = full.keys();
  full.close();
  rt::IndexedFile cut(folder / "COMUNI.DAT", 70, keys);
  if (cut.open(rt::OpenMode::Output) != rt::status::Ok) return false;
  std::sort(kept.begin(), kept.end());
  for (const auto& r : kept) cut.write(r);
  return cut.close() == rt::status::Ok && !kept.empty();
}

// The recorded calls of each document, from PdfCreateDoc to PdfCloseDoc.
using Document = std::vector<recordedpdf::PdfCall>;
std::vector<Document> documentsOf(const fs::path& record) {
  std::vector<Document> docs;
  for (auto& c : recordedpdf::readPdfCalls(record)) {
    if (c.name == "PdfCreateDoc") docs.emplace_back();
    if (!docs.empty()) docs.back().push_back(std::move(c));
  }
  return docs;
}

std::size_t wordCount(const std::vector<Document>& docs) {
  std::size_t n = 0;
  for (const auto& d : docs) n += recordedpdf::only(d, "PdfInsertTxt").size();
  return n;
}

// The bare program: each document drawn with libharu alone, as the calls say.
int drawBare(const std::vector<Document>& docs, const fs::path& folder) {
  constexpr float kPt = 72.0f / 254.0f;
  int n = 0;
  for (const auto& calls : docs) {
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (!pdf) return 1;
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_Page page = nullptr;
    HPDF_Font font = nullptr;
    float size = 0;
    for (const auto& c : calls) {
      if (c.name == "PdfCreatePage") {
        page = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(page, c.integer(1) * kPt);
        HPDF_Page_SetHeight(page, c.integer(2) * kPt);
      } else if (c.name == "PdfCreateFont") {
        std::string name = c.text(0);
        name.erase(name.find_last_not_of(' ') + 1);
        font = HPDF_GetFont(pdf, name.c_str(), "WinAnsiEncoding");
        size = c.real(1);
      } else if (c.name == "PdfInsertTxt" && page && font) {
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, size);
        HPDF_Page_TextOut(page, c.integer(1) * kPt, c.integer(2) * kPt, c.text(0).c_str());
        HPDF_Page_EndText(page);
      } else if (c.name == "PdfLine" && page) {
        HPDF_Page_SetLineWidth(page, c.integer(0) == 0 ? 0.3f : 0.6f);
        HPDF_Page_MoveTo(page, c.integer(1) * kPt, c.integer(2) * kPt);
        HPDF_Page_LineTo(page, c.integer(3) * kPt, c.integer(4) * kPt);
        HPDF_Page_Stroke(page);
      }
    }
    char name[32];
    std::snprintf(name, sizeof name, "B%07d.pdf", n++);
    const std::string out = (folder / name).string();
    const bool saved = HPDF_SaveToFile(pdf, out.c_str()) == HPDF_OK;
    HPDF_Free(pdf);
    if (!saved) return 1;
  }
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The ratio of two series, round by round: "median (lowest-highest)".
std::string ratioOf(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) r.push_back(a[i] / b[i]);
  if (r.empty()) return "-";
  const auto [low, high] = std::minmax_element(r.begin(), r.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median(r), *low, *high);
  return text;
}

void writeDocument(const fs::path& file, const std::string& code, bool variation, int holders) {
  auto recs = testsupport::document(code, variation, holders);
  // Holders that refer to no other holder, as most do.
  for (auto& r : recs)
    if (r[16] == '2') r.replace(179, 3, "000");
  testsupport::writeRecords(file, recs);
}

// The documents as the bare program reads them (see BareLibharu.c).
bool writeBareList(const std::vector<Document>& docs, const fs::path& list) {
  std::ofstream out(list, std::ios::binary);
  for (const auto& calls : docs) {
    out << "D\n";
    for (const auto& c : calls) {
      if (c.name == "PdfCreatePage") {
        out << "P " << c.integer(1) << ' ' << c.integer(2) << '\n';
      } else if (c.name == "PdfCreateFont") {
        std::string name = c.text(0);
        name.erase(name.find_last_not_of(' ') + 1);
        out << "F " << c.real(1) << ' ' << name << '\n';
      } else if (c.name == "PdfInsertTxt") {
        out << "T " << c.integer(1) << ' ' << c.integer(2) << ' ' << c.text(0).size() << '\n'
            << c.text(0) << '\n';
      } else if (c.name == "PdfLine") {
        out << "L " << c.integer(0) << ' ' << c.integer(1) << ' ' << c.integer(2) << ' ' << c.integer(3)
            << ' ' << c.integer(4) << '\n';
      }
    }
  }
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path installed = fs::path(argc > 1 ? argv[1] : PROGRAM_FOLDER) / "OrvelPDF";
  const int documents = argc > 2 ? std::atoi(argv[2]) : 200;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  if (!fs::exists(installed / "OrvelPDF")) {
    std::fprintf(stderr, "OrvelPDF not found in %s\n", installed.c_str());
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / ("engine_bench_" + std::to_string(::getpid()));
  const fs::path full = work / "full", cut = work / "cut", recording = work / "rec";
  const fs::path batch = work / "batch", single = work / "single", bare = work / "bare", log = work / "log";
  for (const auto& d : {batch, single, bare}) fs::create_directories(d);
  copyMaker(installed, full);
  copyMaker(installed, cut);
  copyMaker(installed, recording);
  fs::copy_file(RECORDING_PDF, recording / "PDFUTIL.so", fs::copy_options::overwrite_existing);
  // Every document is in the municipality E2008 (Bolzano).
  if (!cutRegister(cut, {"E2008"}) || !cutRegister(recording, {"E2008"})) {
    std::fprintf(stderr, "cannot cut the register\n");
    return 1;
  }
  for (int i = 0; i < documents; ++i) {
    char name[32], code[4];
    std::snprintf(name, sizeof name, "D%07d.dat", i);
    std::snprintf(code, sizeof code, "%03d", i % 1000);
    // A mix of kinds and of short and multi-page forms.
    writeDocument(batch / name, code, i % 2 == 1, 1 + i % 15);
  }
  const fs::path page20 = single / "P0000020.dat";
  writeDocument(page20, "020", false, 190);

  // What the maker draws, to draw the same with libharu alone.
  if (!runMaker(recording, batch, log, work / "batch.calls").ok ||
      !runMaker(recording, page20, log, work / "single.calls").ok) {
    std::fprintf(stderr, "the recording run failed (see %s)\n", log.c_str());
    return 1;
  }
  const auto batchDocs = documentsOf(work / "batch.calls"), singleDocs = documentsOf(work / "single.calls");
  if (static_cast<int>(batchDocs.size()) != documents || singleDocs.size() != 1) {
    std::fprintf(stderr, "recorded %zu and %zu documents\n", batchDocs.size(), singleDocs.size());
    return 1;
  }

  // Every kind of run in turns, so a busy machine slows them alike.
  if (!writeBareList(batchDocs, work / "batch.bare") || !writeBareList(singleDocs, work / "single.bare")) {
    std::fprintf(stderr, "cannot write the bare program's lists\n");
    return 1;
  }
  const auto bareRun = [&](const fs::path& list) {
    return runProcess(BARE_LIBHARU, {list.string(), bare.string()}, {}, log, [] { return 0; });
  };
  struct Sums {
    double full = 0, cut = 0, bare = 0, bareProgram = 0;
  };
  std::vector<Sums> batchRounds, singleRounds;
  std::vector<double> batchWall, batchFull;
  double peak = 0;
  bool ok = true;
  constexpr int kSingleRuns = 5;
  for (int r = 0; r < rounds && ok; ++r) {
    const bool cutFirst = r % 2 == 1;
    Sums b, s;
    const auto add = [&](const Run& run, double& sum) {
      ok = ok && run.ok;
      sum += run.cpu;
      return run;
    };
    const auto makers = [&](const fs::path& argument, Sums& sums, Run* fullRun) {
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) != cutFirst) {
          const Run f = add(runMaker(full, argument, log), sums.full);
          if (fullRun) *fullRun = f;
        } else {
          add(runMaker(cut, argument, log), sums.cut);
        }
      }
    };
    Run bf;
    makers(batch, b, &bf);
    add(runProcess({}, {}, {}, log, [&] { return drawBare(batchDocs, bare); }), b.bare);
    add(bareRun(work / "batch.bare"), b.bareProgram);
    for (int i = 0; i < kSingleRuns; ++i) {
      Run sf;
      makers(page20, s, &sf);
      add(runProcess({}, {}, {}, log, [&] { return drawBare(singleDocs, bare); }), s.bare);
      add(bareRun(work / "single.bare"), s.bareProgram);
      peak = std::max(peak, sf.peakMB);
    }
    batchWall.push_back(bf.seconds);
    batchFull.push_back(bf.cpu);
    batchRounds.push_back(b);
    singleRounds.push_back(s);
    peak = std::max(peak, bf.peakMB);
  }
  if (!ok) {
    std::fprintf(stderr, "a run failed (see %s)\n", log.c_str());
    return 1;
  }
  const auto series = [](const std::vector<Sums>& sums, double Sums::*field) {
    std::vector<double> v;
    for (const Sums& s : sums) v.push_back(s.*field);
    return v;
  };

  int pages = 0;
  for (const auto& e : fs::directory_iterator(batch))
    if (e.path().extension() == ".PDF") pages += pageCount(e.path());
  const int singlePages = pageCount(single / "P0000020.PDF");
  const double wall = median(batchWall), t = median(batchFull);
  std::printf("batch         %d documents, %d pages, %zu words; %d rounds, medians\n", documents, pages,
              wordCount(batchDocs), rounds);
  std::printf("documents/s   %.1f (%.1f per processor second)\n", documents / wall, documents / t);
  std::printf("pages/s       %.1f (%.1f per processor second)\n", pages / wall, pages / t);
  std::printf("peak memory   %.1f MB\n", peak);
  const auto ratios = [&](const char* what, const std::vector<Sums>& sums) {
    std::printf("%s full register / cut register          %s\n", what,
                ratioOf(series(sums, &Sums::full), series(sums, &Sums::cut)).c_str());
    std::printf("%s maker / bare libharu program          %s\n", what,
                ratioOf(series(sums, &Sums::full), series(sums, &Sums::bareProgram)).c_str());
    std::printf("%s maker / bare libharu, drawing only    %s\n", what,
                ratioOf(series(sums, &Sums::full), series(sums, &Sums::bare)).c_str());
  };
  std::printf("batch         processor ms: full %.1f, cut %.1f, bare program %.1f, drawing only %.1f\n",
              1000 * median(series(batchRounds, &Sums::full)), 1000 * median(series(batchRounds, &Sums::cut)),
              1000 * median(series(batchRounds, &Sums::bareProgram)),
              1000 * median(series(batchRounds, &Sums::bare)));
  ratios("batch        ", batchRounds);
  std::printf(
      "one document  %d pages, %zu words, one maker process each; processor ms: full %.1f, cut %.1f, "
      "bare program %.1f, drawing only %.1f\n",
      singlePages, wordCount(singleDocs), 1000 * median(series(singleRounds, &Sums::full)) / kSingleRuns,
      1000 * median(series(singleRounds, &Sums::cut)) / kSingleRuns,
      1000 * median(series(singleRounds, &Sums::bareProgram)) / kSingleRuns,
      1000 * median(series(singleRounds, &Sums::bare)) / kSingleRuns);
  ratios("one document ", singleRounds);
  fs::remove_all(work);
  return 0;
}
