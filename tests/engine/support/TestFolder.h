#pragma once
// A fresh folder for the running test under the system's temporary folder, named
// after the test and made by mkdtemp, so no other run (a parallel one, another
// clone, whatever an earlier program left there) ever shares or removes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

inline std::filesystem::path freshTestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The test's name, cut: a work folder's path must fit the engine's fixed fields
  // under a longer temporary folder than /tmp too.
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  if (name.size() > 40) name.resize(40);
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + name + "_XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "no folder " << pattern;
  return pattern;
}

}  // namespace testsupport
