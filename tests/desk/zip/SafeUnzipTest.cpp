/*
 * Tests SafeUnzip::extract through the SafeUnzipTest fixture, and tests isPlainFileName on its
 * own. The fixture's zip() writes an archive as in.zip under root_, and path() names places under
 * that root, such as target and outside. The tests check that good entries are unpacked over what
 * exists, and that unsafe entries or links fail the whole zip with nothing written. They also
 * check that failure messages name the target as the caller gave it and include the system's
 * reason.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <optional>

#include "desk/core/context/SystemErrorText.h"
#include "desk/core/zip/SafeUnzip.h"
#include "support/FileSizeLimit.h"
#include "support/Folders.h"
#include "support/SupplyBuilder.h"
#include "support/UnzipFolder.h"

namespace pelorin {
namespace {

using test::filesBelow;
using test::SafeUnzipTest;
using test::ZipEntry;

TEST_F(SafeUnzipTest, UnpacksFilesAndStoredFoldersOverwritingWhatIsThere) {
  QFile old(path(QStringLiteral("target/a.txt")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // The old contents are longer than "new", so the later equality check also proves the file was
  // truncated and not written over in place.
  old.write("old contents, longer than the new ones");
  old.close();
  // Permissions are set after closing, so extract meets a read-only file that it must still
  // replace.
  old.setPermissions(QFileDevice::ReadOwner);  // read-only files are replaced too

  // Backslash separators and a leading "./" must be normalized: the expectations below look for
  // target/sub/deeper/b.txt and target/c.txt.
  const QString in = zip({{QStringLiteral("a.txt"), "new"},
                          {QStringLiteral("empty/"), {}, ZipEntry::Kind::Folder},
                          {QStringLiteral("sub\\deeper\\b.txt"), "b"},
                          {QStringLiteral("./c.txt"), "c"}});
  const Outcome outcome = SafeUnzip::extract(in, path(QStringLiteral("target")));
  ASSERT_TRUE(outcome) << outcome.message.toStdString();
  EXPECT_EQ(readFile(path(QStringLiteral("target/a.txt"))), "new");
  EXPECT_EQ(readFile(path(QStringLiteral("target/sub/deeper/b.txt"))), "b");
  EXPECT_EQ(readFile(path(QStringLiteral("target/c.txt"))), "c");
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("target/empty"))).isDir());
}

TEST_F(SafeUnzipTest, UnsafeEntriesFailTheZipAndWriteNothing) {
  const QString absolute = path(QStringLiteral("outside/evil.txt"));
  const QList<ZipEntry> unsafe = {
      {QStringLiteral("../outside/evil.txt"), "x"},
      {QStringLiteral("sub/../../outside/evil.txt"), "x"},
      {QStringLiteral("..\\outside\\evil.txt"), "x"},
      {QStringLiteral("sub\\..\\..\\outside\\evil.txt"), "x"},
      {QStringLiteral("sub/.."), "x"},
      {absolute, "x"},
      {QStringLiteral("C:/evil.txt"), "x"},
      {QStringLiteral("C:\\evil.txt"), "x"},
      {QStringLiteral("c:evil.txt"), "x"},
      {QStringLiteral("\\\\server\\share\\evil.txt"), "x"},
      {QStringLiteral("link"), absolute.toUtf8(), ZipEntry::Kind::Link},
      {QStringLiteral("folder/link"), "../../outside", ZipEntry::Kind::Link},
  };
  // Each unsafe entry comes after a harmless one, so passing needs the whole zip to be rejected
  // before anything is written, not just the bad entry skipped.
  for (const ZipEntry& bad : unsafe) {
    // A good entry first: nothing at all may be written when any entry is unsafe.
    const QString in = zip({{QStringLiteral("good.txt"), "good"}, bad});
    const Outcome outcome = SafeUnzip::extract(in, path(QStringLiteral("target")));
    EXPECT_FALSE(outcome) << bad.name.toStdString();
    EXPECT_TRUE(filesBelow(path(QStringLiteral("target"))).isEmpty()) << bad.name.toStdString();
    EXPECT_TRUE(filesBelow(path(QStringLiteral("outside"))).isEmpty()) << bad.name.toStdString();
    // Only the input zip may remain anywhere under the root, which catches writes that escape both
    // target and outside.
    EXPECT_EQ(filesBelow(root_.path()), QStringList{QStringLiteral("in.zip")}) << bad.name.toStdString();
  }
}

TEST_F(SafeUnzipTest, LinksAlreadyInTheTargetAreNotFollowed) {
  ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("target/DOC"))));
  EXPECT_FALSE(SafeUnzip::extract(zip({{QStringLiteral("DOC/x.txt"), "x"}}), path(QStringLiteral("target"))));
  EXPECT_TRUE(filesBelow(path(QStringLiteral("outside"))).isEmpty());

  // A link where a file goes is replaced by the file; its target stays as it was.
  QFile kept(path(QStringLiteral("outside/kept.txt")));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("kept");
  kept.close();
  // Here the link sits where a file entry goes; the file must replace the link itself, leaving
  // outside/kept.txt untouched.
  ASSERT_TRUE(QFile::link(path(QStringLiteral("outside/kept.txt")), path(QStringLiteral("target/y.txt"))));
  ASSERT_TRUE(SafeUnzip::extract(zip({{QStringLiteral("y.txt"), "new"}}), path(QStringLiteral("target"))));
  EXPECT_FALSE(QFileInfo(path(QStringLiteral("target/y.txt"))).isSymLink());
  EXPECT_EQ(readFile(path(QStringLiteral("target/y.txt"))), "new");
  EXPECT_EQ(readFile(path(QStringLiteral("outside/kept.txt"))), "kept");
}

// What the clerk reads names the target by the path it was given, even where a link
// on the way leads elsewhere, and says why the step failed.
TEST_F(SafeUnzipTest, AFailureNamesTheTargetAsGivenAndSaysWhy) {
  // attraverso is a link to target and is passed as the target, so the messages must show this
  // path, not the resolved one.
  const QString given = path(QStringLiteral("attraverso"));
  ASSERT_TRUE(QFile::link(path(QStringLiteral("target")), given));
  // The limit is 1 MiB, and the large entry below is one byte over it, so writing it must fail
  // with EFBIG.
  constexpr rlim_t kLargest = 1 << 20;
  const struct {
    const char* name;
    QList<ZipEntry> entries;
    bool linkToOutside;  // target/DOC is a link to "outside"
    bool limited;        // no file may grow past kLargest
    QString expected;    // %1: the target as given
  } cases[] = {
      {"a file where an entry needs a folder",
       {{QStringLiteral("x"), "x"}, {QStringLiteral("x/y.txt"), "y"}},
       false,
       false,
       QStringLiteral("Impossibile creare la cartella %1/x: ") + fileWriteErrorText(EEXIST)},
      {"a folder where an entry is a file",
       {{QStringLiteral("x/y.txt"), "y"}, {QStringLiteral("x"), "x"}},
       false,
       false,
       QStringLiteral("Impossibile sostituire il file %1/x: ") + systemErrorText(EISDIR)},
      {"a link where a folder goes",
       {{QStringLiteral("DOC/x.txt"), "x"}},
       true,
       false,
       QStringLiteral("Impossibile creare la cartella %1/DOC: al suo posto c'è un collegamento simbolico")},
      {"a file larger than the disk allows",
       {{QStringLiteral("grande.dat"), QByteArray(kLargest + 1, 0)}},
       false,
       true,
       QStringLiteral("Impossibile scrivere il file %1/grande.dat: ") + fileWriteErrorText(EFBIG)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty target, so what one case leaves behind cannot affect the
    // next.
    ASSERT_TRUE(QDir(path(QStringLiteral("target"))).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("target"))));
    if (c.linkToOutside) {
      ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("target/DOC"))));
    }
    const QString in = zip(c.entries);
    std::optional<test::FileSizeLimit> limit;
    if (c.limited) {
      limit.emplace(kLargest);
      ASSERT_TRUE(limit->ok());
    }
    const Outcome outcome = SafeUnzip::extract(in, given);
    // The limit is lifted right after extract, so the checks that follow are not themselves held
    // by it.
    limit.reset();
    // %1 becomes the given path, e.g. ".../attraverso/x" in the first case.
    EXPECT_EQ(outcome.message.toStdString(), c.expected.arg(given).toStdString());
    EXPECT_TRUE(filesBelow(path(QStringLiteral("outside"))).isEmpty());
  }
}

TEST_F(SafeUnzipTest, NotAZipFails) {
  QFile file(path(QStringLiteral("bad.zip")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The data starts like a zip's local header but is not a valid archive; the second call uses a
  // file that does not exist.
  file.write("PK\x03\x04 but not really a zip");
  file.close();
  EXPECT_FALSE(SafeUnzip::extract(path(QStringLiteral("bad.zip")), path(QStringLiteral("target"))));
  EXPECT_FALSE(SafeUnzip::extract(path(QStringLiteral("none.zip")), path(QStringLiteral("target"))));
}

TEST(PlainFileName, OutsideNamesThatWouldLeaveTheirFolder) {
  for (const char* good : {"RM0000001.dat", "P100000.001", "H501_202301", " A B .dat", ".000"})
    EXPECT_TRUE(isPlainFileName(QString::fromLatin1(good))) << good;
  // Empty names, dot names, either slash and a drive prefix such as "C:x" must all be refused.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "..\\..\\x"})
    EXPECT_FALSE(isPlainFileName(QString::fromLatin1(bad))) << bad;
}

}  // namespace
}  // namespace pelorin
