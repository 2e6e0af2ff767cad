#pragma once
// The committed seeds of one fuzzer (tests/fuzz/seeds/<name>/), for the plain test
// that runs its harness: every input a fuzzer once found stays checked.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef PELORIN_FUZZ_SEEDS
#error "PELORIN_FUZZ_SEEDS must name the seeds folder"
#endif

namespace fuzzseeds {

// Each file's bytes, in name order.
inline std::vector<std::string> read(const std::string& fuzzer) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(PELORIN_FUZZ_SEEDS) / fuzzer, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> seeds;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

}  // namespace fuzzseeds
