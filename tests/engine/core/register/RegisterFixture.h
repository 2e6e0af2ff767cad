/*
 * Shared fixture for the register tests: each test gets a new folder, a print-job area pointing at
 * it, and a helper that writes COMUNI.DAT through the engine's indexed register file.
 * municipalityRecord builds one fixed-length record from six fields. text and padded turn
 * fixed-width char fields and expected values into comparable strings. Tests call writeRegister
 * after the base SetUp, because dir_ is set there.
 */
#pragma once
// A work folder holding a hand-built municipality register.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Areas.h"
#include "engine/core/register/MunicipalityRegister.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/TestFolder.h"

// code, name, second name, national code, province, chief-town flag
inline std::string municipalityRecord(std::string_view code, std::string_view name, std::string_view second,
                                      std::string_view national, std::string_view province,
                                      std::string_view flag) {
  // Byte offsets: code at 0, name at 5, second name at 30, national code at 55, province at 59,
  // chief-town flag at 61; makeRecord supplies the rest of the kMunicipalityRecordLength bytes.
  return testsupport::makeRecord(
      {{0, code}, {5, name}, {30, second}, {55, national}, {59, province}, {61, flag}},
      engine::kMunicipalityRecordLength);
}

class RegisterFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::freshTestFolder("reg_");
    area_.clear();
    // The register functions take their folder from this field, so a test that changes it moves
    // where the engine looks.
    engine::moveField(area_.folder, dir_.string() + "/");
  }
  // Removing the whole folder takes both register files with it, so no test sees another's
  // register.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the register in the order given.
  void writeRegister(const std::vector<std::string>& records) {
    // Records are written in the given order, which decides the match where several rows share a
    // name or office.
    rt::IndexedFile f = engine::registerFile(dir_ / "COMUNI.DAT");
    ASSERT_EQ(f.open(rt::OpenMode::Output), rt::status::Ok);
    // A failed ASSERT inside this void helper ends only the helper; the calling test goes on.
    for (const auto& r : records) ASSERT_TRUE(f.write(r).successful()) << r;
    ASSERT_EQ(f.close(), rt::status::Ok);
  }

  std::filesystem::path dir_;
  engine::PrintJobArea area_;
};

template <std::size_t N>
std::string text(const char (&f)[N]) {
  return std::string(f, N);
}
template <std::size_t N>
std::string padded(std::string_view s) {
  // resize both pads with blanks and cuts a longer s down to N.
  std::string out(s);
  out.resize(N, ' ');
  return out;
}
