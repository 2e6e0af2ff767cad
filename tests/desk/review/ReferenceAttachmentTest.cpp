// The reference list offered by the incoherence editors and the attached files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include "desk/core/context/SystemErrorText.h"
#include "desk/core/review/Attachments.h"
#include "desk/core/review/ReferenceList.h"
#include "support/FileSizeLimit.h"
#include "support/ReviewFixture.h"
#include "support/SmallDisk.h"

namespace pelorin::test {
namespace {

// Each pair is an input and its expected output. Only leading '0' characters go, so "0000" and "0"
// become empty. "0A0" keeps its inner zero, and " 01" is left as it is because a leading space
// stops the stripping.
TEST(ReferenceList, StripLeadingZeros) {
  const QList<QPair<QString, QString>> cases{{"0012", "12"}, {"0000", ""},  {"", ""},       {"0", ""},
                                             {"12", "12"},   {"0A0", "A0"}, {" 01", " 01"}, {"1000", "1000"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(stripLeadingZeros(in), out) << in.toStdString();
}

TEST(ReferenceList, RowTakesStrippedNumbersAndKeepsSectionAndMark) {
  // The seven fields come in row order. The first and last are kept as given, so "0" stays "0".
  // The five between lose their leading zeros, so "0000" becomes empty and "0003" becomes "3".
  const CadastralRef r = referenceForRow({"0", "001", "0012", "00345", "0000", "0003", "0"});
  EXPECT_EQ(r, CadastralRef({"0", "1", "12", "345", "", "3", "0"}));
}

class ReferenceListOnBoth : public ::testing::TestWithParam<ArchiveKind> {};

TEST_P(ReferenceListOnBoth, DistinctReferencesOfTheProtocolInEverySupply) {
  TestArchive t(GetParam());
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const qint64 s1 = addSupply(t, "H501_202311", 2023, 11);
  const qint64 s2 = addSupply(t, "H501_202312", 2023, 12);
  const QVariantMap a{{"FOGLIO", "0012"}, {"NUMERO", "00345"}, {"SUBALTERNO", "0001"}};
  const QVariantMap b{{"FOGLIO", "0012"}, {"NUMERO", "00345"}, {"SUBALTERNO", "0002"}};
  addUnit(t, s1, "P00000001", 1, a);
  addUnit(t, s2, "P00000001", 1, a);  // same reference in a later supply
  addUnit(t, s2, "P00000001", 2, b);
  addUnit(t, s2, "P00000009", 3, {{"FOGLIO", "0099"}});
  // In the order of the units, not of the references.
  addUnit(t, s2, "P00000001", 4, {{"FOGLIO", "0012"}, {"NUMERO", "00345"}, {"SUBALTERNO", "0000"}});

  // Filling for P00000001 gathers references from both supplies. The copy of a in the later supply
  // appears once, and P00000009's unit is left out. Rows follow the units' order 1, 2, 4, so
  // subalterno "0000" comes last, and values are kept unstripped.
  ReferenceList list;
  ASSERT_TRUE(list.fill(t.db(), "P00000001"));
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list.rows().at(0).subalterno, "0001");
  EXPECT_EQ(list.rows().at(1).subalterno, "0002");
  EXPECT_EQ(list.rows().at(2).subalterno, "0000");
  // With three rows single() gives nullptr; for P00000009, which has one row, it gives that row.
  EXPECT_EQ(list.single(), nullptr);
  ASSERT_TRUE(list.fill(t.db(), "P00000009"));
  ASSERT_NE(list.single(), nullptr);
  EXPECT_EQ(list.single()->foglio, "0099");
  // A protocol carrying quotes and an or-clause must match no unit at all, while fill still
  // reports success.
  ASSERT_TRUE(list.fill(t.db(), "P00000001' or '1'='1"));
  EXPECT_EQ(list.size(), 0);
}

// Runs the parameterized test once for each archive kind archiveKinds() yields, named by
// archiveKindName.
INSTANTIATE_TEST_SUITE_P(Archives, ReferenceListOnBoth, archiveKinds(), archiveKindName);

TEST(Attachments, OnlyDocAndPdfInAnyCase) {
  // Only the last suffix counts, in any case, and the kind comes back in upper case. ".docx", a
  // bare "pdf" with no dot, ".pdf" on a folder in the path and "x.pdf.txt" all give an empty kind.
  const QList<QPair<QString, QString>> cases{{"/a/b/perizia.pdf", "PDF"},
                                             {"RELAZIONE.PDF", "PDF"},
                                             {"x.Doc", "DOC"},
                                             {"x.docx", ""},
                                             {"x.txt", ""},
                                             {"pdf", ""},
                                             {"/a.pdf/x", ""},
                                             {"x.pdf.txt", ""}};
  for (const auto& [name, kind] : cases) EXPECT_EQ(attachmentKind(name), kind) << name.toStdString();
}

// A file that cannot be read is named with why, and the earlier attachment stays.
TEST(Attachments, AFileThatCannotBeReadIsNamedWithWhyAndKeepsTheEarlierOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A folder named like a PDF, so that reading it fails with EISDIR rather than ENOENT.
  const QString folder = dir.filePath(QStringLiteral("perizia.pdf"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const struct {
    QString path;
    int cause;
  } cases[] = {{dir.filePath(QStringLiteral("mancante.PDF")), ENOENT}, {folder, EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // The attachment starts with earlier data and kind so the test can see that a failed load
    // leaves both untouched.
    Attachment attachment{QByteArray("prima"), QStringLiteral("DOC")};
    QString error;
    EXPECT_EQ(loadAttachment(c.path, attachment, &error), AttachResult::Failed);
    // The message shows the path with native separators and the system's text for the errno the
    // case expects.
    EXPECT_EQ(error, QStringLiteral("Impossibile leggere il file %1: %2")
                         .arg(QDir::toNativeSeparators(c.path), systemErrorText(c.cause)));
    EXPECT_EQ(attachment.data, "prima");
    EXPECT_EQ(attachment.kind, "DOC");
  }
}

// A disk that refuses the view's bytes never shows part of an attachment as the whole:
// the clerk reads why, and of the program folder, never of the view's own folder and
// name. A disk full, a file that may not grow as large, a file where the folder goes.
TEST(Attachments, AViewTheDiskRefusesIsToldAndNotOpened) {
  // EFBIG comes from a file size limit, ENOSPC from a small disk, and EEXIST from a plain file
  // placed where the temp folder goes.
  for (const int cause : {EFBIG, EEXIST, ENOSPC}) {
    SCOPED_TRACE(cause);
    TestArchive t;
    ASSERT_TRUE(t.ok());
    // 64 KiB of data is four times the 16 KiB of both the small disk and the size limit, so each
    // such case is refused partway through the write.
    const Attachment attachment{QByteArray(64 * 1024, 'x'), QStringLiteral("PDF")};
    {
      std::optional<SmallDisk> full;
      std::optional<FileSizeLimit> limit;
      if (cause == ENOSPC) {
        full.emplace(t.context().paths.temp(), 16 * 1024);
        // Skips when a small disk cannot be set up on this machine.
        if (!full->ok()) GTEST_SKIP() << full->why().toStdString();
      } else if (cause == EFBIG) {
        ASSERT_TRUE(limit.emplace(16 * 1024).ok());
      } else {
        // Opening for writing creates an empty file at the temp folder's path, so the folder
        // cannot be made. The file outlives blocker and is removed before the retry below.
        QFile blocker(t.context().paths.temp());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
      }
      EXPECT_FALSE(viewAttachment(t.context(), attachment));
      // With EEXIST the temp path is a file, so an emptiness check does not apply. Otherwise no
      // partial copy may be left there.
      if (cause != EEXIST) {
        EXPECT_TRUE(QDir(t.context().paths.temp()).isEmpty());
      }
    }
    // Outside the block the small disk and limit are released. No viewer was opened, and the
    // message names the program folder, not the view's path.
    EXPECT_TRUE(t.shell.opened.isEmpty());
    EXPECT_EQ(
        t.messages.lastText(),
        QStringLiteral("Impossibile visualizzare l'allegato.\rLa copia da aprire non può essere scritta "
                       "nella cartella del programma %1: %2.")
            .arg(QDir::toNativeSeparators(t.programFolder()), pelorin::fileWriteErrorText(cause)));
    EXPECT_FALSE(QFile::exists(attachmentViewPath(t.context(), QStringLiteral("PDF"))));
    if (cause == EEXIST) {
      // Removing the blocking file frees the path so the temp folder can be made on the retry.
      ASSERT_TRUE(QFile::remove(t.context().paths.temp()));
    }
    // With the cause gone the same attachment is written and opened, and the shell receives
    // exactly the view path for its kind.
    EXPECT_TRUE(viewAttachment(t.context(), attachment));
    EXPECT_EQ(t.shell.opened, QStringList{attachmentViewPath(t.context(), QStringLiteral("PDF"))});
  }
}

}  // namespace
}  // namespace pelorin::test
