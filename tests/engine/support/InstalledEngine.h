#pragma once
// The installed program folder (PROGRAM_FOLDER, laid out by cmake --install):
// the batch PDF maker run as a program, and the engine library loaded by its
// path and called by name with its fourteen fields, as the maker calls it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/support/PdfText.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/TestFolder.h"

#ifndef PROGRAM_FOLDER
#error "PROGRAM_FOLDER must name the installed program folder"
#endif

namespace enginetest {

namespace fs = std::filesystem;

inline fs::path makerFolder() { return fs::path(PROGRAM_FOLDER) / "OrvelPDF"; }

// A fresh folder for the running test, named after it. Kept after the test
// when the environment variable `keepVariable` is set (for a look at the files).
inline fs::path freshTestFolder() { return testsupport::freshTestFolder("e2e_"); }
inline void removeTestFolder(const fs::path& dir, const char* keepVariable = nullptr) {
  if (!keepVariable || !std::getenv(keepVariable)) fs::remove_all(dir);
}

// Runs the installed OrvelPDF on `argument`; returns its exit code (-1 when
// it did not exit) and what it wrote to stderr. With `seconds`, a run that
// takes longer is killed (exit code 137), so a looping job fails the test.
inline int runMaker(const fs::path& argument, std::string* errors, int seconds = 0) {
  const fs::path program = makerFolder() / "OrvelPDF";
  const fs::path err = argument.string() + ".err";
  const std::string limit = seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : "";
  const std::string cmd =
      limit + "'" + program.string() + "' '" + argument.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  *errors = pdftext::readAll(err);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A test with its own folder holding documents for the installed maker.
class MakerTest : public ::testing::Test {
 protected:
  explicit MakerTest(const char* keepVariable = nullptr) : keepVariable_(keepVariable) {}
  void SetUp() override { dir_ = freshTestFolder(); }
  void TearDown() override { removeTestFolder(dir_, keepVariable_); }

  // Writes the records as `name` in the folder, runs the maker on it (which
  // must succeed) and reads back the PDF it wrote beside.
  // With `seconds`, a run that takes longer fails.
  std::vector<pdftext::Page> render(const std::string& name, const std::vector<std::string>& records,
                                    int seconds = 0) {
    const fs::path data = dir_ / name;
    testsupport::writeRecords(data, records);
    std::string errors;
    EXPECT_EQ(runMaker(data, &errors, seconds), 0) << errors;
    const fs::path pdf = dir_ / (data.stem().string() + ".PDF");
    if (!fs::exists(pdf)) {
      ADD_FAILURE() << "no PDF for " << name;
      return {};
    }
    return pdftext::readWords(pdf);
  }

  fs::path dir_;

 private:
  const char* keepVariable_;
};

// The fields of one call of the engine, blank-padded to their lengths; the
// status, message and error come back in them.
struct EngineCall {
  std::string mode = "SP0";
  std::string screen = "   ";
  std::string kind = " ";
  std::string code = "   ";
  std::string reserved = " ";
  std::string message = std::string(170, ' ');
  std::string status = "0000";
  std::string error = "0000";
  std::string counts[5] = {"00", "00", "00", "00", "00"};
};

// The installed Qlprtx.so, loaded by its path.
class InstalledEngine {
 public:
  using Entry = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                        char*, char*);

  InstalledEngine() = default;
  InstalledEngine(const InstalledEngine&) = delete;
  InstalledEngine& operator=(const InstalledEngine&) = delete;
  ~InstalledEngine() {
    if (handle_) dlclose(handle_);
  }

  ::testing::AssertionResult load() {
    handle_ = dlopen((makerFolder() / "Qlprtx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return ::testing::AssertionFailure() << dlerror();
    entry_ = reinterpret_cast<Entry>(dlsym(handle_, "QLPRTX"));
    if (!entry_) return ::testing::AssertionFailure() << "no QLPRTX in Qlprtx.so";
    return ::testing::AssertionSuccess();
  }

  // Calls the engine on the work folder `folder`; returns its result.
  int call(const fs::path& folder, EngineCall& c) const {
    std::string f = folder.string() + "/";
    f.resize(256, ' ');
    return entry_(c.mode.data(), f.data(), c.screen.data(), c.kind.data(), c.code.data(), c.reserved.data(),
                  c.message.data(), c.status.data(), c.error.data(), c.counts[0].data(), c.counts[1].data(),
                  c.counts[2].data(), c.counts[3].data(), c.counts[4].data());
  }

 private:
  void* handle_ = nullptr;
  Entry entry_ = nullptr;
};

// A test with a work folder as the maker lays it out (OUT/ and the named
// files of the program folder beside it) and the installed engine loaded.
class EngineTest : public ::testing::Test {
 protected:
  explicit EngineTest(std::initializer_list<const char*> copied = {"COMUNI.DAT", "COMUNI.IDX", "Kalvero.tif"},
                      const char* keepVariable = nullptr)
      : copied_(copied), keepVariable_(keepVariable) {}
  void SetUp() override {
    dir_ = freshTestFolder();
    fs::create_directories(dir_ / "OUT");
    for (const char* f : copied_) fs::copy_file(makerFolder() / f, dir_ / f);
    ASSERT_TRUE(engine_.load());
  }
  void TearDown() override { removeTestFolder(dir_, keepVariable_); }

  int call(EngineCall& c) const { return engine_.call(dir_, c); }

  fs::path dir_;
  InstalledEngine engine_;

 private:
  std::vector<const char*> copied_;
  const char* keepVariable_;
};

}  // namespace enginetest
