// Blank forms by section digit through the installed engine library, loaded by
// its path and called with its fourteen fields; the PDF read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Entry = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                      char*);

// One line per page, as pdftotext lays it out.
std::vector<std::string> pageTexts(const fs::path& pdf) {
  // The text file sits beside the PDF, with ".txt" added to its full name.
  const fs::path txt = pdf.string() + ".txt";
  // Single quotes keep the shell from splitting paths that contain blanks; -layout keeps each
  // page's columns in place.
  const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(txt);
  std::stringstream all;
  all << in.rdbuf();
  std::vector<std::string> pages;
  std::string s = all.str();
  // pdftotext ends each page with a form feed, so each '\f' closes one page; text after the last
  // one is dropped and the page count equals the number of form feeds.
  for (std::size_t from = 0, ff; from < s.size(); from = ff + 1) {
    ff = s.find('\f', from);
    if (ff == std::string::npos) break;
    pages.push_back(s.substr(from, ff - from));
  }
  return pages;
}

// Each test loads the installed library afresh into its own temporary job folder and calls its
// QLPRTX entry.
class BlankSectionEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs in parallel apart; removing first drops what an interrupted run
    // left behind.
    dir_ = fs::temp_directory_path() / ("blank_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // The PDF is written under OUT as Orvel.PDF, which every test below reads.
    fs::create_directories(dir_ / "OUT");
    const fs::path program = fs::path(PROGRAM_FOLDER) / "OrvelPDF";
    // The job folder must hold Kalvero.tif beside the output folder before any form is printed.
    fs::copy_file(program / "Kalvero.tif", dir_ / "Kalvero.tif");
    // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here with dlerror's
    // text instead of during a print; RTLD_LOCAL keeps its symbols from serving later loads.
    handle_ = dlopen((program / "Qlprtx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    entry_ = reinterpret_cast<Entry>(dlsym(handle_, "QLPRTX"));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    // handle_ stays null when dlopen failed, and the ASSERT in SetUp then ends the test early.
    if (handle_) dlclose(handle_);
    fs::remove_all(dir_);
  }

  // Builds the fourteen fixed-width fields the entry takes, with no terminators: a three-character
  // mode, a 256-character blank-padded folder ending in '/', status and error "0000", five counts
  // "00"; message and status are members so tests can read them after the call.
  int print(const char* modeText) {
    char mode[3], folder[256], screen[3], kind[1], code[3], reserved[1], error[4], counts[5][2];
    std::memcpy(mode, modeText, 3);
    std::memset(folder, ' ', sizeof folder);
    const std::string f = dir_.string() + "/";
    std::memcpy(folder, f.data(), f.size());
    std::memset(screen, ' ', 3);
    kind[0] = ' ';
    std::memset(code, ' ', 3);
    reserved[0] = ' ';
    std::memset(message_, ' ', sizeof message_);
    std::memcpy(status_, "0000", 4);
    std::memcpy(error, "0000", 4);
    for (auto& c : counts) std::memcpy(c, "00", 2);
    return entry_(mode, folder, screen, kind, code, reserved, message_, status_, error, counts[0], counts[1],
                  counts[2], counts[3], counts[4]);
  }

  fs::path dir_;
  void* handle_ = nullptr;
  Entry entry_ = nullptr;
  char message_[170];
  char status_[4];
};

TEST_F(BlankSectionEndToEnd, EveryBlankFormIsWrittenWithItsPages) {
  struct Case {
    const char* mode;
    std::size_t pages;
    const char* title;
  };
  // Each blank mode gives its page count and a title that must appear on the first page.
  const Case cases[] = {
      {"SA2", 2, "mod. 1NB - parte I"},
      {"SA3", 2, "mod. 1NB - parte II"},
      {"SA4", 2, "mod. 2NB - parte I"},
      {"SA5", 1, "mod. 2NB - parte II"},
      {"SA8", 1, "ACQUISIZIONE DATI METRICI - CALCOLO DELLE SUPERFICI CATASTALI"},
  };
  for (const auto& c : cases) {
    // Each case starts without a PDF, so the pages counted are those of this mode alone.
    fs::remove(dir_ / "OUT" / "Orvel.PDF");
    ASSERT_EQ(print(c.mode), 0) << c.mode << ": " << std::string(message_, 170);
    EXPECT_EQ(std::string(status_, 4), "0000");
    const auto pages = pageTexts(dir_ / "OUT" / "Orvel.PDF");
    ASSERT_EQ(pages.size(), c.pages) << c.mode;
    EXPECT_NE(pages[0].find(c.title), std::string::npos) << c.mode << ":\n" << pages[0];
    // No page of a blank form may show "pag.", the text that starts the page-number footer.
    for (const auto& p : pages) EXPECT_EQ(p.find("pag."), std::string::npos) << c.mode;
  }
}

TEST_F(BlankSectionEndToEnd, TheInteractiveModeIsRefused) {
  // "SM2" must return non-zero, set status "0001", give the blank-padded message naming the mode,
  // and write no PDF.
  EXPECT_NE(print("SM2"), 0);
  EXPECT_EQ(std::string(status_, 4), "0001");
  const std::string expected = "Modalita' di stampa interattiva non disponibile: SM2";
  EXPECT_EQ(std::string(message_, 170), expected + std::string(170 - expected.size(), ' '));
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "Orvel.PDF"));
}

}  // namespace
