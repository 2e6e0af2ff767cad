// A program folder moved or copied elsewhere keeps the archive's absolute supply paths
// of its old place, and reads and writes only its own supplies' files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "desk/core/review/PdfView.h"
#include "desk/core/review/PlanFiles.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(MovedProgramFolder, ACopyShowsAndMakesItsOwnPdfsAndPlansAndLeavesTheOldFolderAlone) {
  test::TestArchive copy;
  ASSERT_TRUE(copy.ok()) << copy.error().toStdString();
  const QString old = copy.folder(QStringLiteral("vecchia"));  // where the archive was written
  const QString stun = QStringLiteral("H501_202301");
  for (const QString& root :
       {old + QStringLiteral("/FORNITURE/") + stun, copy.context().paths.supplyFolder(stun)}) {
    ASSERT_TRUE(writeFile(root + QStringLiteral("/DOC/RM0000001.dat"), root.toUtf8()));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/PL/TIFF/P1.001"), root.toUtf8()));
  }
  const QStringList oldFiles = test::filesBelow(old);
  const QString storedSupply = old + QStringLiteral("/FORNITURE/") + stun;
  const QString storedDocument = storedSupply + QStringLiteral("/DOC/RM0000001.dat");
  const QString ownSupply = copy.context().paths.supplyFolder(stun);

  // The maker writes the PDF beside the data file it is given.
  copy.shell.onRun = [](const test::RecordingShell::Run& run) {
    return writeFile(documentPdfPath(run.arguments.value(0)), "%PDF") ? 0 : 1;
  };
  EXPECT_TRUE(showDocumentPdf(copy.context(), QStringLiteral("RM0000001"), storedDocument));
  ASSERT_EQ(copy.shell.runs.size(), 1);
  EXPECT_EQ(copy.shell.runs[0].arguments, QStringList{ownSupply + QStringLiteral("/DOC/RM0000001.dat")});
  EXPECT_EQ(copy.shell.opened, QStringList{ownSupply + QStringLiteral("/DOC/RM0000001.pdf")});

  const QString plan = preparePlanCopy(copy.context().paths, storedSupply, QStringLiteral("P1"), 1).path;
  QFile shown(plan);
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly)) << plan.toStdString();
  EXPECT_EQ(shown.readAll(), ownSupply.toUtf8());

  EXPECT_EQ(test::filesBelow(old), oldFiles) << "the old installation's folder was touched";
}

}  // namespace
}  // namespace pelorin
