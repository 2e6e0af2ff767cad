// Spoiled rural-buildings files: each sample, then a fixed series of mutations of it
// (bytes changed, cut, repeated), then the fuzzer's seeds, each through the harness,
// which reads it into the archive and checks that it was read whole (or refused whole for
// a NUL byte, which no archive stores) and that what is stored keeps the tables' rules.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <random>
#include <string_view>

#include "FuzzSeeds.h"
#include "support/ByteMutations.h"

namespace pelorin {
namespace fuzz {
int ruralFiles(const uint8_t* data, size_t size);
void removeRuralFuzzArchive();
}  // namespace fuzz

namespace {

// Bytes the readers treat specially.
constexpr char kInteresting[] = {'|', '\r', '\n', '\x1a', '\0', ' ', '-', '9', 'P', '\xe0', '\xff'};

QByteArray mutate(const QByteArray& sample, std::mt19937& random) {
  return test::mutate(sample, random, std::string_view(kInteresting, sizeof kInteresting), 1200);
}

// The harness's input: the file kind's byte, then the file.
void read(char kind, const QByteArray& bytes) {
  const QByteArray input = kind + bytes;
  fuzz::ruralFiles(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

TEST(RuralFilesFuzz, SpoiledFilesAreReadWhole) {
  const QList<std::pair<char, QByteArray>> samples{
      {0, "H501|x|12|T|1|0|5|00123|0|0002|E|2|1|20|30\r\nH501|x|13|T|2|0|5|00124|0|0003||2|1|20|30\r\n"},
      {1, "H501|x|7|P|12|T|1t|T1|1|2|C|0\r\nH501|x|8|G|13|T| 10 |T2|1|1|D|7\r\n"},
      {2, "H501|x|7|P|ROSSI|MARIO|1|05031950|H501|CF|\xe0\r\nH501|x|8|G|ENTE|H501|0123|x\r\n"},
  };
  std::mt19937 random(20261214);
  for (const auto& [kind, sample] : samples)
    for (int i = 0; i <= 40; ++i) read(kind, i == 0 ? sample : mutate(sample, random));
  const auto seeds = fuzzseeds::read("rural_files");
  EXPECT_FALSE(seeds.empty());
  for (const std::string& seed : seeds)
    fuzz::ruralFiles(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
  fuzz::removeRuralFuzzArchive();
}

}  // namespace
}  // namespace pelorin
