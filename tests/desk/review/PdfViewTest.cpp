// Showing a document as PDF through the batch PDF maker (a stand-in that records how
// it was started).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "ReviewFixture.h"
#include "desk/core/PdfView.h"

namespace pelorin::test {
namespace {

// Runs programs for real; records what it opens.
class ProcessShell : public Shell {
 public:
  // Records the path instead of opening anything and always reports success, so tests can check
  // which PDF would be shown and how often.
  bool open(const QString& path) override {
    opened << path;
    return true;
  }
  // Starts the program with no timeout on starting or finishing; a program that never starts, such
  // as a removed maker, gives -1, otherwise its exit code is returned.
  int run(const QString& program, const QStringList& arguments, const QString& workingFolder) override {
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(workingFolder);
    p.start();
    if (!p.waitForStarted(-1)) return -1;
    p.waitForFinished(-1);
    return p.exitCode();
  }
  QStringList opened;
};

class PdfView : public ::testing::Test {
 protected:
  // Copies the fake maker into OrvelPDF and creates a document folder whose name holds double
  // quotes, single quotes and blanks, so the data path must reach the maker intact as a single
  // argument.
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    const QDir root(t.programFolder());
    ASSERT_TRUE(root.mkpath("OrvelPDF/OUT"));
    maker = root.filePath("OrvelPDF/OrvelPDF");
    ASSERT_TRUE(QFile::copy(REVIEW_FAKE_MAKER, maker));
    doc = root.filePath("FORNITURE/H501_202312/DOC con \"virgolette\" e 'apici'");
    ASSERT_TRUE(QDir().mkpath(doc));
    data = doc + "/abc123456.dat";
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0ABC...\r\n");
    t.context().shell = &shell;
  }
  // Each run of the fake maker appends three lines (argc, arg, cwd) to calls.log, so 3 lines mean
  // one run and 6 mean two; with no log, the list is empty.
  QStringList calls() {
    QFile log(QDir(t.programFolder()).filePath("OrvelPDF/calls.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  TestArchive t;
  ProcessShell shell;
  QString maker, doc, data;
};

TEST_F(PdfView, RendersOnceWithThePathAsOneArgumentThenReopens) {
  // After rendering, the PDF is expected beside the data file, named with the protocol in upper
  // case and a .PDF extension.
  const QString pdf = doc + "/ABC123456.PDF";
  ASSERT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(calls(), QStringList({"argc=2", "arg=" + data, "cwd=" + QDir(t.programFolder()).filePath("OrvelPDF")}));
  EXPECT_EQ(shell.opened, QStringList({pdf}));

  ASSERT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(calls().size(), 3);  // not run again
  EXPECT_EQ(shell.opened, QStringList({pdf, pdf}));

  QFile::remove(pdf);  // deleted by the user: rendered again
  ASSERT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(calls().size(), 6);
  EXPECT_TRUE(t.messages.empty());
}

TEST_F(PdfView, NoPdfAfterTheMakerIsAnError) {
  QFile::remove(data);
  EXPECT_FALSE(showDocumentPdf(t.context(), "abc123456", data));
  // The maker still ran once, but with the data file gone no PDF appeared, which is reported as an
  // error.
  EXPECT_EQ(calls().size(), 3);
  EXPECT_EQ(t.messages.texts(), QStringList({"Errore nella creazione del documento PDF"}));
  EXPECT_TRUE(shell.opened.isEmpty());

  QFile::remove(maker);  // a maker that cannot start
  t.messages.clear();
  EXPECT_FALSE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(t.messages.texts(), QStringList({"Errore nella creazione del documento PDF"}));
}

TEST_F(PdfView, ExistingPdfIsOpenedWithoutTheMaker) {
  // Switches to the fixture's own recording shell, whose runs list stays empty unless something
  // tries to start a program.
  t.context().shell = &t.shell;
  QFile pdf(doc + "/abc123456.pdf");
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.close();
  EXPECT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_TRUE(t.shell.runs.isEmpty());
  EXPECT_EQ(t.shell.opened, QStringList({pdf.fileName()}));
  EXPECT_EQ(documentPdfPath("/x/y/P1.dat"), "/x/y/P1.pdf");
}

TEST_F(PdfView, ProtocolLeavingItsFolderIsRefused) {
  t.context().shell = &t.shell;
  // Protocols containing "..", "/" or "\" are refused before any run, each with the same message.
  for (const QString& prot : {QStringLiteral("../../x"), QStringLiteral("a/b"), QStringLiteral("a\\b")}) {
    t.messages.clear();
    EXPECT_FALSE(showDocumentPdf(t.context(), prot, doc + "/" + prot + ".dat"));
    EXPECT_EQ(t.messages.texts(), QStringList({"Errore nella creazione del documento PDF"}));
  }
  EXPECT_TRUE(t.shell.runs.isEmpty());
}

}  // namespace
}  // namespace pelorin::test
