/*
 * Gives each test a fresh folder with OUT/ inside it, plus a job area whose folder field names
 * that folder, with kind 'V', code "123" and an ok status. TearDown removes the folder. Archives
 * are written under OUT, as NCP123.DAT unless another name is given, and status and message read
 * the job area back as strings.
 */
#pragma once
// A work folder with OUT/ and a job area pointing at it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Areas.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/TestFolder.h"

class PreviousFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::freshTestFolder("pd_");
    std::filesystem::create_directories(dir_ / "OUT");
    // Clearing the area first leaves no field from a previous test.
    job_.clear();
    // The folder is stored with a trailing slash, so file names can be appended to it directly.
    engine::moveField(job_.folder, dir_.string() + "/");
    job_.kind[0] = 'V';
    std::memcpy(job_.code, "123", 3);
    job_.setOk();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path out(const std::string& name) const { return dir_ / "OUT" / name; }
  void writeArchive(const std::vector<std::string>& records, const std::string& name = "NCP123.DAT") {
    testsupport::writeRecords(out(name), records);
  }
  std::vector<std::string> lines(const std::filesystem::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> v;
    // getline drops each newline, so a record compares without it, and a last line with no newline
    // is still read.
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  std::string status() const { return std::string(job_.statusView()); }
  std::string message() const { return std::string(job_.messageView()); }

  std::filesystem::path dir_;
  engine::PrintJobArea job_;
};
