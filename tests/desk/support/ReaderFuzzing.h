#pragma once
// The readers' fuzz harnesses run as plain tests (the import's readers and the unzip
// alike): each sample as it is, then a fixed series of mutations of it, then the
// fuzzer's committed seeds, so every run sees the same inputs. Needs fuzz_seeds.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "FuzzSeeds.h"
#include "support/ByteMutations.h"

namespace pelorin::test::fuzzing {

using Harness = int (*)(const uint8_t*, size_t);

// Bytes the readers treat specially.
inline constexpr char kInteresting[] = {'|',  '\r', '\n', '\x1a', '\0', '.',   '/',
                                        '\\', ',',  '-',  ' ',    '9',  '\xff'};

inline QByteArray mutate(const QByteArray& sample, std::mt19937& random) {
  return test::mutate(sample, random, std::string_view(kInteresting, sizeof kInteresting), 64);
}

// The samples, each followed by its mutations, then the fuzzer's committed seeds as they are.
inline void run(Harness harness, const QList<QByteArray>& samples, int mutations, const char* fuzzer) {
  std::mt19937 random(20230115);
  for (const QByteArray& sample : samples) {
    harness(reinterpret_cast<const uint8_t*>(sample.constData()), size_t(sample.size()));
    for (int i = 0; i < mutations; ++i) {
      const QByteArray input = mutate(sample, random);
      harness(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    }
  }
  const auto seeds = fuzzseeds::read(fuzzer);
  EXPECT_FALSE(seeds.empty()) << fuzzer;
  for (const std::string& seed : seeds) harness(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
}

}  // namespace pelorin::test::fuzzing
