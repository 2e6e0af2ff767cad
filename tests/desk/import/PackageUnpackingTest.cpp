// A supply's package unpacked whole or from its numbered parts.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "desk/core/import/PackageUnpacking.h"
#include "support/Folders.h"
#include "support/SupplyBuilder.h"
#include "support/UnzipFolder.h"

namespace pelorin {
namespace {

using test::filesBelow;
using test::SafeUnzipTest;
using test::ZipEntry;

// One package as the import unpacks it.
Outcome unpackPackage(const QString& base, const QString& target) {
  disk::FileSystemSync ahead(QFileInfo(base).path());
  PackageUnpacking unpacking({{base, target}}, ahead);
  Outcome unpacked = unpacking.waitFor(1, nullptr);
  EXPECT_EQ(unpacking.finish(), 0);
  return unpacked;
}

TEST_F(SafeUnzipTest, PackagesWholeOrInNumberedParts) {
  const QString target = path(QStringLiteral("target"));
  const QString base = path(QStringLiteral("H501_202301_41_1"));
  // Parts 1 and 2 in turn (2 overwrites 1's copy of shared.txt); 4 is past the gap.
  zip({{QStringLiteral("one.txt"), "1"}, {QStringLiteral("shared.txt"), "from 1"}},
      QStringLiteral("H501_202301_41_1_1.zip"));
  zip({{QStringLiteral("two.txt"), "2"}, {QStringLiteral("shared.txt"), "from 2"}},
      QStringLiteral("H501_202301_41_1_2.ZIP"));
  zip({{QStringLiteral("four.txt"), "4"}}, QStringLiteral("H501_202301_41_1_4.zip"));
  ASSERT_TRUE(unpackPackage(base, target));
  EXPECT_EQ(filesBelow(target), (QStringList{QStringLiteral("one.txt"), QStringLiteral("shared.txt"),
                                             QStringLiteral("two.txt")}));
  EXPECT_EQ(readFile(path(QStringLiteral("target/shared.txt"))), "from 2");

  // With the whole zip present only that one is unpacked.
  QDir(target).removeRecursively();
  zip({{QStringLiteral("whole.txt"), "w"}}, QStringLiteral("H501_202301_41_1.zip"));
  ASSERT_TRUE(unpackPackage(base, target));
  EXPECT_EQ(filesBelow(target), QStringList{QStringLiteral("whole.txt")});

  // Neither: nothing, and no error here.
  EXPECT_TRUE(unpackPackage(path(QStringLiteral("H501_202301_42_1")), path(QStringLiteral("empty"))));
}

}  // namespace
}  // namespace pelorin
