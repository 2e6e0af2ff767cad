// Runs the fuzz harnesses as a plain test: each sample as it is, then a fixed series of
// mutations of it (bytes flipped, cut, repeated), so every run sees the same inputs.
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "FuzzSeeds.h"
#include "FuzzTargets.h"
#include "support/ByteMutations.h"
#include "support/SupplyBuilder.h"

namespace pelorin {
namespace {

using Harness = int (*)(const uint8_t*, size_t);

// Bytes the readers treat specially.
constexpr char kInteresting[] = {'|', '\r', '\n', '\x1a', '\0', '.', '/', '\\', ',', '-', ' ', '9', '\xff'};

QByteArray mutate(const QByteArray& sample, std::mt19937& random) {
  return test::mutate(sample, random, std::string_view(kInteresting, sizeof kInteresting), 64);
}

// The samples, each followed by its mutations, then the fuzzer's committed seeds as they are.
void run(Harness harness, const QList<QByteArray>& samples, int mutations, const char* fuzzer) {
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

test::SupplyBuilder sampleSupply() {
  test::SupplyShape shape;
  shape.documents = 3;
  return test::SupplyBuilder(shape);
}

TEST(ReaderFuzz, DocumentList) {
  const auto supply = sampleSupply();
  QByteArray lfOnly = supply.documentList();
  lfOnly.replace("\r\n", "\n");
  run(fuzz::documentList,
      {supply.documentList(), lfOnly, QByteArray(), QByteArray("\x1a"), QByteArray(100, '\n')}, 2000,
      "document_list");
}

TEST(ReaderFuzz, PipeRecords) {
  const auto supply = sampleSupply();
  run(fuzz::pipeRecords,
      {supply.censusHeader(), supply.censusData(), supply.polygons(), supply.sheets(), supply.metricHeader(),
       QByteArray("||||||||||||||||||||||||||||||||||||||||"), QByteArray("H501|A|1|P|29022024|1,5e3|-0|+|")},
      2000, "pipe_records");
}

}  // namespace
}  // namespace pelorin
