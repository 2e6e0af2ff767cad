// The reference list offered by the incoherence editors and the attached files.
#include <gtest/gtest.h>

#include <QFile>

#include "desk/core/review/Attachments.h"
#include "desk/core/review/ReferenceList.h"
#include "support/FullDisk.h"
#include "support/ReviewFixture.h"

namespace pelorin::test {
namespace {

TEST(ReferenceList, StripLeadingZeros) {
  const QList<QPair<QString, QString>> cases{{"0012", "12"}, {"0000", ""},  {"", ""},       {"0", ""},
                                             {"12", "12"},   {"0A0", "A0"}, {" 01", " 01"}, {"1000", "1000"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(stripLeadingZeros(in), out) << in.toStdString();
}

TEST(ReferenceList, RowTakesStrippedNumbersAndKeepsSectionAndMark) {
  const CadastralRef r = referenceForRow({"0", "001", "0012", "00345", "0000", "0003", "0"});
  EXPECT_EQ(r, CadastralRef({"0", "1", "12", "345", "", "3", "0"}));
}

TEST(ReferenceList, DistinctReferencesOfTheProtocolInEverySupply) {
  TestArchive t;
  ASSERT_TRUE(t.ok());
  const qint64 s1 = addSupply(t, "H501_202311", 2023, 11);
  const qint64 s2 = addSupply(t, "H501_202312", 2023, 12);
  const QVariantMap a{{"FOGLIO", "0012"}, {"NUMERO", "00345"}, {"SUBALTERNO", "0001"}};
  const QVariantMap b{{"FOGLIO", "0012"}, {"NUMERO", "00345"}, {"SUBALTERNO", "0002"}};
  addUnit(t, s1, "P00000001", 1, a);
  addUnit(t, s2, "P00000001", 1, a);  // same reference in a later supply
  addUnit(t, s2, "P00000001", 2, b);
  addUnit(t, s2, "P00000009", 3, {{"FOGLIO", "0099"}});

  ReferenceList list;
  ASSERT_TRUE(list.fill(t.db(), "P00000001"));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list.rows().at(0).subalterno, "0001");
  EXPECT_EQ(list.rows().at(1).subalterno, "0002");
  EXPECT_EQ(list.single(), nullptr);
  ASSERT_TRUE(list.fill(t.db(), "P00000009"));
  ASSERT_NE(list.single(), nullptr);
  EXPECT_EQ(list.single()->foglio, "0099");
  ASSERT_TRUE(list.fill(t.db(), "P00000001' or '1'='1"));
  EXPECT_EQ(list.size(), 0);
}

TEST(Attachments, OnlyDocAndPdfInAnyCase) {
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

// A full disk never shows part of an attachment as the whole: the clerk reads why.
TEST(Attachments, AViewCutShortByAFullDiskIsToldAndNotOpened) {
  TestArchive t;
  ASSERT_TRUE(t.ok());
  const Attachment attachment{QByteArray(64 * 1024, 'x'), QStringLiteral("PDF")};
  {
    const FullDisk full(16 * 1024);
    ASSERT_TRUE(full.ok());
    EXPECT_FALSE(viewAttachment(t.context(), attachment));
  }
  EXPECT_TRUE(t.shell.opened.isEmpty());
  EXPECT_TRUE(t.messages.lastText().startsWith(QStringLiteral("Impossibile scrivere il file ")));
  EXPECT_TRUE(t.messages.lastText().endsWith(
      QStringLiteral("spazio su disco esaurito: liberare spazio sul disco e ripetere l'operazione")))
      << t.messages.lastText().toStdString();
  EXPECT_FALSE(QFile::exists(attachmentViewPath(t.context(), QStringLiteral("PDF"))));
  EXPECT_TRUE(viewAttachment(t.context(), attachment));
  EXPECT_EQ(t.shell.opened, QStringList{attachmentViewPath(t.context(), QStringLiteral("PDF"))});
}

}  // namespace
}  // namespace pelorin::test
