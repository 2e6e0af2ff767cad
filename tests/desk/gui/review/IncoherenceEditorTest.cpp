// The incoherence editor and the reference picker: the only reference taken at once,
// files attached, viewed and cleared.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

#include "desk/core/review/Attachments.h"
#include "desk/core/review/ReferenceList.h"
#include "desk/gui/review/TdlgIncUIU.h"
#include "desk/gui/review/TdlgRif.h"
#include "support/ReviewFixture.h"

namespace pelorin::test {
namespace {

TEST(ReferenceList, EditorTakesTheOnlyReferenceAtOnce) {
  TestArchive t;
  ASSERT_TRUE(t.ok());
  const qint64 s = addSupply(t, "H501_202312", 2023, 12);
  // The fields are stored padded; the reference expected after saving drops the leading zeros, so
  // FOGLIO "0012" becomes "12" and DENOMINATORE "0000" becomes empty.
  addUnit(t, s, "P00000001", 1,
          {{"SEZIONE_AMM", "0"},
           {"SEZIONE", "00A"},
           {"FOGLIO", "0012"},
           {"NUMERO", "00345"},
           {"DENOMINATORE", "0000"},
           {"SUBALTERNO", "0007"},
           {"EDIFICIALITA", "0"}});
  ReferenceList list;
  // The list holds this unit's one reference, so chooseReference takes it without asking.
  list.fill(t.db(), "P00000001");
  IncoherenceRow row;
  TdlgIncUIU editor(t.context(), nullptr, row, list);
  EXPECT_EQ(editor.windowTitle(), "Dichiarazione incoerente - Fabbricato");
  editor.chooseReference();  // no picker: it would block
  ASSERT_TRUE(editor.save());
  EXPECT_EQ(row.ref, CadastralRef({"0", "A", "12", "345", "", "7", "0"}));
  // Saving also sets flagConsistenza to "N", though the test never sets it.
  EXPECT_EQ(row.flagConsistenza, "N");
}

TEST(ReferenceList, PickerDoesNotCloseOnAnEmptyList) {
  TestArchive t;
  ASSERT_TRUE(t.ok());
  ReferenceList empty;
  TdlgRif picker(t.context(), nullptr, empty);
  EXPECT_EQ(picker.windowTitle(), "Riferimenti catastali");
  // With nothing to pick, choose() leaves the dialog not accepted rather than closing it.
  picker.choose();
  EXPECT_NE(picker.result(), QDialog::Accepted);
}

TEST(Attachments, EditorAttachesViewsAndClears) {
  TestArchive t;
  ASSERT_TRUE(t.ok());
  const QDir dir(t.programFolder());
  // Writes a file into the program folder and returns its path; the QFile closes when the lambda
  // returns, so the data is on disk before attachFile reads it.
  auto write = [&](const QString& name, const QByteArray& data) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return f.fileName();
  };
  ReferenceList none;
  IncoherenceRow row;
  TdlgIncUIU editor(t.context(), nullptr, row, none);
  EXPECT_FALSE(editor.viewButton()->isEnabled());
  editor.viewAttachment();  // nothing to view
  EXPECT_TRUE(t.shell.opened.isEmpty());

  editor.attachFile(write("perizia.pdf", "%PDF-first"));
  EXPECT_TRUE(editor.viewButton()->isEnabled());
  EXPECT_TRUE(editor.clearButton()->isEnabled());
  // A .txt and a .docx do not replace the PDF already attached, and no message is shown for them.
  editor.attachFile(write("note.txt", "text"));
  editor.attachFile(write("nota.docx", "docx"));
  EXPECT_EQ(editor.editedRow().allegato.kind, "PDF");
  EXPECT_EQ(editor.editedRow().allegato.data, "%PDF-first");
  EXPECT_TRUE(t.messages.empty());

  // Each view writes the attachment to this one file, named after its kind, and opens it, so the
  // second view overwrites the first content.
  const QString view = dir.filePath("temp/view.PDF");
  editor.viewAttachment();
  editor.attachFile(write("verbale.PDF", "%PDF-second"));
  editor.viewAttachment();
  EXPECT_EQ(t.shell.opened, QStringList({view, view}));
  QFile shown(view);
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
  EXPECT_EQ(shown.readAll(), "%PDF-second");

  // A .DOC file replaces the PDF.
  editor.attachFile(write("RELAZIONE.DOC", "doc"));
  ASSERT_TRUE(editor.save());
  EXPECT_EQ(row.allegato.kind, "DOC");
  // Clearing disables viewing, and the row saved afterwards holds no attachment.
  editor.clearAttachment();
  EXPECT_FALSE(editor.viewButton()->isEnabled());
  ASSERT_TRUE(editor.save());
  EXPECT_FALSE(row.allegato.present());
}

}  // namespace
}  // namespace pelorin::test
