// The safe unzip's fuzz harness as a plain test: each sample zip as it is, then a fixed
// series of mutations of it (bytes flipped, cut, repeated), then the fuzzer's committed
// seeds, so every run sees the same inputs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <string_view>

#include "FuzzSeeds.h"
#include "support/ByteMutations.h"
#include "support/SupplyBuilder.h"

namespace pelorin {
namespace fuzz {
int safeUnzip(const uint8_t* data, size_t size);
}  // namespace fuzz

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

TEST(ReaderFuzz, SafeUnzip) {
  QTemporaryDir dir;
  QList<QByteArray> samples;
  const QList<QList<test::ZipEntry>> zips = {
      {{QStringLiteral("a.txt"), "a"}, {QStringLiteral("sub/b.txt"), "b"}},
      {{QStringLiteral("..\\x.txt"), "x"}},
      {{QStringLiteral("a/../../x.txt"), "x"}},
      {{QStringLiteral("link"), "/tmp", test::ZipEntry::Kind::Link}},
      {{QStringLiteral("C:/x.txt"), "x"}, {QStringLiteral("folder/"), {}, test::ZipEntry::Kind::Folder}},
  };
  for (const auto& entries : zips) {
    const QString path = dir.filePath(QStringLiteral("sample.zip"));
    ASSERT_TRUE(test::writeZip(path, entries));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    samples.append(file.readAll());
  }
  run(fuzz::safeUnzip, samples, 150, "safe_unzip");
}

}  // namespace
}  // namespace pelorin
