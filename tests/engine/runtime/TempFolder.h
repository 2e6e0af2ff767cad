/*
 * Gives each test a fresh folder made by testsupport::freshTestFolder with the prefix rt_, removed
 * with all its contents in TearDown, and helpers to name, write and read files in it.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/support/TestFolder.h"

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::freshTestFolder("rt_"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path file(const std::string& name) const { return dir_ / name; }
  void writeText(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps bytes such as CR LF unchanged.
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  std::string readText(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};
