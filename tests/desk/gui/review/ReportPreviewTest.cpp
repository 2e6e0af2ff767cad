// The preview's "Salva PDF": a file the disk refused is told with its cause.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "desk/gui/review/ReportPreview.h"
#include "support/TestArchive.h"

namespace pelorin::test {
namespace {

// A report preview saves first into a folder that does not exist and then into the program folder.
// Only the first attempt may raise a box, and exactly one error box whose text names the path and
// the cause.
TEST(ReportPreview, APdfThatCannotBeWrittenIsToldWithItsCause) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ReportPreview preview(t.context(), nullptr, Report{"Verifiche pendenti", "<p>EARLY0001</p>", QString()});

  const QString missing = QDir(t.programFolder()).filePath("assente/lista.pdf");
  // The folder "assente" is never created, so the write fails for a missing directory and savePdf
  // returns false.
  EXPECT_FALSE(preview.savePdf(missing));
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
  EXPECT_EQ(t.messages.lastText().toStdString(),
            "Impossibile salvare il file " + missing.toStdString() + ": file o cartella inesistente.");

  // Cleared so the second save is checked for raising no box at all.
  t.messages.clear();
  const QString saved = QDir(t.programFolder()).filePath("lista.pdf");
  EXPECT_TRUE(preview.savePdf(saved));
  EXPECT_TRUE(t.messages.empty());
  EXPECT_TRUE(QFile::exists(saved));
}

}  // namespace
}  // namespace pelorin::test
