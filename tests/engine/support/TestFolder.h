#pragma once
// A fresh folder for the running test under the system's temporary folder,
// named after the test and the process, so parallel runs never share one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace testsupport {

inline std::filesystem::path freshTestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    (prefix + info->test_suite_name() + "_" + info->name() + "_" +
                                     std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace testsupport
