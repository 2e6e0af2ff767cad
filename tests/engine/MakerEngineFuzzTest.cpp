// The engine as the maker calls it, fed whole documents, the same spoiled (cut
// short, bytes changed) and the fuzzer's seeds: every job keeps its promises.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/SampleDocuments.h"

int fuzzMakerEngine(const std::uint8_t* bytes, std::size_t size);
void removeMakerEngineFuzzFolder();

namespace {

int run(const std::string& s) {
  return fuzzMakerEngine(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

std::string joined(const std::vector<std::string>& records) {
  std::string s;
  for (const std::string& r : records) s += r + "\n";
  return s;
}

TEST(MakerEngineFuzz, DocumentsWholeAndSpoiled) {
  const std::vector<std::string> documents = {joined(testsupport::document("701", false, 1)),
                                              joined(testsupport::document("702", true, 1, "001")),
                                              joined(testsupport::document("703", false, 12))};
  // Whole documents print: the harness reaches the PDF, not only the refusals.
  for (const std::string& d : documents) EXPECT_EQ(run(d), 0);
  std::mt19937 random(20261214);
  for (const std::string& d : documents) {
    for (int i = 0; i < 4; ++i) {
      std::string s = d;
      if (i % 2 == 0) {
        s.resize(random() % s.size());
      } else {
        for (int k = 0; k < 6; ++k) s[17 + random() % (s.size() - 17)] = static_cast<char>(random());
      }
      run(s);
    }
  }
  const auto seeds = fuzzseeds::read("maker_engine");
  EXPECT_FALSE(seeds.empty());
  for (const std::string& s : seeds) run(s);
  removeMakerEngineFuzzFolder();
}

}  // namespace
