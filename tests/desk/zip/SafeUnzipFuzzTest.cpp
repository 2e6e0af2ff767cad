// The safe unzip's fuzz harness as a plain test: each sample zip as it is, then a fixed
// series of mutations of it (bytes flipped, cut, repeated), then the fuzzer's committed
// seeds, so every run sees the same inputs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/ReaderFuzzing.h"
#include "support/SupplyBuilder.h"

namespace pelorin {
namespace fuzz {
int safeUnzip(const uint8_t* data, size_t size);
}  // namespace fuzz

namespace {

using test::fuzzing::run;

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
