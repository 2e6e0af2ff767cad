// The installed OrvelPDF with the real engine, given a folder: the engine stays loaded
// from one document to the next, and a failure stops the run with the earlier PDFs kept.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/support/RecordBuilder.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs the maker from `cwd` (not its own folder); stderr is kept in `errors`.
int runMaker(const fs::path& cwd, const std::string& argument, std::string* errors) {
  const fs::path program = fs::path(PROGRAM_FOLDER) / "OrvelPDF" / "OrvelPDF";
  const fs::path err = cwd / "maker.err";
  const std::string cmd =
      "cd '" + cwd.string() + "' && '" + program.string() + "' '" + argument + "' 2>'" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  *errors = readFile(err);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The footer's "pag. N di M" of every page, in page order.
std::vector<std::pair<int, int>> pageLines(const fs::path& pdf) {
  const fs::path text = pdf.string() + ".txt";
  const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::pair<int, int>> found;
  std::stringstream pages(readFile(text));
  static const std::regex footer(R"(pag\.\s+(\d+)\s+di\s+(\d+))");
  for (std::string page; std::getline(pages, page, '\f');) {
    std::smatch m;
    if (std::regex_search(page, m, footer)) found.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
  }
  return found;
}

std::string processLine(const fs::path& path) { return "\n********* processo " + path.string() + "******\n"; }

}  // namespace

TEST(InstalledMaker, FolderRunNumbersEachDocumentFromPageOneAndStopsAtTheFirstFailure) {
  const fs::path dir = fs::temp_directory_path() / ("orvelpdf_folder_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path docs = dir / "docs";
  fs::create_directories(docs);
  testsupport::writeRecords(docs / "a.dat", testsupport::document("6F1", false, 12));
  testsupport::writeRecords(docs / "b.DAT", testsupport::document("6F2", true, 1, "001"));
  // A header without the rest of its document: the engine refuses it.
  testsupport::writeRecords(docs / "c.dat", {testsupport::document("6F3", false, 1)[0]});
  std::ofstream(docs / "d.dat") << "never reached";

  std::string errors;
  EXPECT_EQ(runMaker(dir, "docs", &errors), 1);
  const fs::path full = fs::canonical(docs);
  const std::string started =
      processLine(full / "a.dat") + processLine(full / "b.DAT") + processLine(full / "c.dat");
  EXPECT_EQ(errors.substr(0, started.size()), started);
  EXPECT_TRUE(std::regex_search(
      errors,
      std::regex(R"(\n\[-?\d+\] Ritornato da "QLPRTX"\.\{1\}\n\nLavoro interrotto a causa di errori\.\n$)")))
      << errors;
  EXPECT_EQ(errors.find("processo " + (full / "d.dat").string()), std::string::npos);

  // Both PDFs are whole and numbered on their own: the loaded engine starts each
  // document from page 1.
  for (const char* name : {"A.PDF", "B.PDF"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(docs / name));
    const auto pages = pageLines(docs / name);
    ASSERT_GT(pages.size(), 1u);
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_EQ(pages[i], std::make_pair(static_cast<int>(i + 1), static_cast<int>(pages.size())));
  }
  EXPECT_NE(readFile(docs / "A.PDF"), readFile(docs / "B.PDF"));
  EXPECT_FALSE(fs::exists(docs / "C.PDF"));
  EXPECT_FALSE(fs::exists(docs / "D.PDF"));
  // The rendered documents' work files are gone (other tests may be using OUT/ now).
  for (const char* work : {"NCA6F1.DAT", "NCV6F2.DAT"})
    EXPECT_FALSE(fs::exists(fs::path(PROGRAM_FOLDER) / "OrvelPDF" / "OUT" / work)) << work;
  fs::remove_all(dir);
}
