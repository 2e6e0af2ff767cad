// Showing a document as PDF through the batch PDF maker (a stand-in that records how
// it was started), run as the desk runs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>

#include <sys/stat.h>

#include "desk/core/review/PdfView.h"
#include "desk/gui/DesktopShell.h"
#include "support/Folders.h"
#include "support/ReviewFixture.h"

namespace pelorin::test {
namespace {

// Runs programs as the desk does; records what it opens.
class ProcessShell : public DesktopShell {
 public:
  // Records each path instead of opening it and reports success, so tests can see what would have
  // been shown.
  bool open(const QString& path) override {
    opened << path;
    return true;
  }
  QStringList opened;
};

// Counts its paints; the first one lets the waiting stand-in maker go on.
class PaintedWidget : public QWidget {
 public:
  // go_ is the file whose creation lets the waiting maker go on.
  explicit PaintedWidget(QString go) : go_(std::move(go)) { resize(40, 40); }
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Only the first paint creates the file: opening it for writing makes it empty, and the
    // temporary QFile closes at once.
    if (paints++ == 0) QFile(go_).open(QIODevice::WriteOnly);
  }

 private:
  QString go_;
};

class PdfView : public ::testing::Test {
 protected:
  // Builds a program folder with the maker copied in and its OUT folder, plus a document folder
  // whose name holds blanks and both kinds of quote. Any quoting or splitting of the argument
  // would then show in the recorded call.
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
    // Sends showDocumentPdf's opens to the recording shell; the last two tests switch back to
    // t.shell.
    t.context().shell = &shell;
  }
  // How the stand-in maker behaves at its next runs ("" for a normal run).
  void setMode(const QByteArray& mode) {
    // The maker reads this file on every run, so a mode stays in force until it is overwritten.
    QFile f(QDir(t.programFolder()).filePath("OrvelPDF/mode"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(mode);
  }
  // Each maker run appends three lines (argc, arg, cwd); a missing log means no run and gives an
  // empty list.
  QStringList calls() {
    QFile log(QDir(t.programFolder()).filePath("OrvelPDF/calls.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    // SkipEmptyParts drops the empty piece after the final newline.
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  TestArchive t;
  ProcessShell shell;
  QString maker, doc, data;
};

TEST_F(PdfView, RendersOnceWithThePathAsOneArgumentThenReopens) {
  // The PDF is expected beside the data file, named from the protocol in upper case.
  const QString pdf = doc + "/ABC123456.PDF";
  ASSERT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(calls(),
            QStringList({"argc=2", "arg=" + data, "cwd=" + QDir(t.programFolder()).filePath("OrvelPDF")}));
  EXPECT_EQ(shell.opened, QStringList({pdf}));

  ASSERT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  // Still three lines, because an existing PDF is opened without running the maker.
  EXPECT_EQ(calls().size(), 3);  // not run again
  EXPECT_EQ(shell.opened, QStringList({pdf, pdf}));

  QFile::remove(pdf);  // deleted by the user: rendered again
  ASSERT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  // Six lines: the earlier run's three plus one more run of three.
  EXPECT_EQ(calls().size(), 6);
  EXPECT_TRUE(t.messages.empty());
}

// The maker makes the PDF with the umask it was given; in a supply's folder the clerks'
// group may write, the group may write it too, as all the program makes there.
TEST_F(PdfView, TheMadePdfIsAsWritableAsItsSupplysFolder) {
  // 02775 gives the folder group write and setgid. Under umask 022 the maker would make 0644, so
  // the expected 0664 shows that group write is added back.
  ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 02775), 0);
  {
    const ScopedUmask maker(022);
    ASSERT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  }
  EXPECT_EQ(modeOf(doc + "/ABC123456.PDF"), 0664u);
}

TEST_F(PdfView, NoPdfAfterTheMakerIsAnError) {
  // Without the data file the maker still runs (three log lines) but leaves no PDF, so only the
  // plain error line is shown.
  QFile::remove(data);
  EXPECT_FALSE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(calls().size(), 3);
  EXPECT_EQ(t.messages.texts(), QStringList({"Errore nella creazione del documento PDF"}));
  EXPECT_TRUE(shell.opened.isEmpty());

  // A maker that has been removed cannot start; the message adds its path and an install hint.
  QFile::remove(maker);  // a maker that cannot start
  t.messages.clear();
  EXPECT_FALSE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(t.messages.texts(),
            QStringList({"Errore nella creazione del documento PDF\n\nImpossibile avviare il programma " +
                         maker + ": verificare che l'installazione sia completa."}));
}

TEST_F(PdfView, AFailedRunShowsNothingOfItAndTheNextRequestRendersAgain) {
  using namespace std::chrono_literals;
  const QString pdf = doc + "/ABC123456.PDF";
  const QString error = QStringLiteral("Errore nella creazione del documento PDF");
  // Each mode makes one run fail: by its exit, by a crash, or by hanging past the 2 s limit passed
  // below. The crash and hang add a reason after a blank line.
  const std::pair<const char*, QString> modes[] = {
      {"fail", error},
      {"crash", error + "\n\nIl programma " + maker + " si è interrotto in modo anomalo: riprovare."},
      {"hang", error + "\n\nIl programma " + maker +
                   " non ha finito entro 2 secondi ed è stato fermato: riprovare."}};
  for (const auto& [mode, message] : modes) {
    SCOPED_TRACE(mode);
    setMode(mode);
    t.messages.clear();
    shell.opened.clear();
    const qsizetype before = calls().size();
    EXPECT_FALSE(showDocumentPdf(t.context(), "abc123456", data, 2s));
    EXPECT_EQ(t.messages.texts(), QStringList({message}));
    EXPECT_TRUE(shell.opened.isEmpty());
    // existingDocumentPdf finds nothing, so anything the failed run wrote has been removed.
    EXPECT_TRUE(existingDocumentPdf(data).isEmpty()) << "what the failed run left is not kept";

    setMode("");
    t.messages.clear();
    EXPECT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
    // before + 6: the failed run's three lines plus the good run's three.
    EXPECT_EQ(calls().size(), before + 6) << "rendered again";
    EXPECT_EQ(shell.opened, QStringList({pdf}));
    EXPECT_TRUE(t.messages.empty());
    // Removed so that the next mode starts with no PDF to reopen.
    QFile::remove(pdf);
  }
}

TEST_F(PdfView, TheMakersReasonFollowsTheMessage) {
  // What the maker writes on its standard error when it fails, and what the clerk reads.
  const QByteArray report = "{1}\n\nLavoro interrotto a causa di errori.\n";
  const QByteArray process = "\n********* processo " + data.toUtf8() + "******\n";
  const QByteArray out = QDir(t.programFolder()).filePath("OrvelPDF/OUT/").toUtf8();
  // Each pair holds what the maker writes and the reason the message must carry. Line breaks
  // inside the reason stay, and in the first case the newline before the final period is dropped.
  const std::pair<QByteArray, QString> cases[] = {
      {"\nErrore: presenza di spazi nel nome completo dell'eseguibile. "
       "Occorre installarlo in un'altra directory\n." +
           report,
       "Errore: presenza di spazi nel nome completo dell'eseguibile. "
       "Occorre installarlo in un'altra directory."},
      {"\nErrore: percorso troppo lungo: /x/OrvelPDF/\n"
       "La cartella del programma deve avere un percorso di al massimo 187 caratteri: "
       "occorre installarlo in un'altra directory." +
           report,
       "Errore: percorso troppo lungo: /x/OrvelPDF/\n"
       "La cartella del programma deve avere un percorso di al massimo 187 caratteri: "
       "occorre installarlo in un'altra directory."},
      {process + "\n[-1] Ritornato da \"QLPRTX\".\nErrore: disco pieno (cartella " + out +
           "). Liberare spazio sul disco e riprovare." + report,
       "[-1] Ritornato da \"QLPRTX\".\nErrore: disco pieno (cartella " + QString::fromUtf8(out) +
           "). Liberare spazio sul disco e riprovare."},
      {process + "file " + data.toUtf8() + " non trovato" + report, "file " + data + " non trovato"},
      {process, ""},  // nothing said: the line alone
  };
  // In this mode the maker's output comes from the said file, which is rewritten for each case.
  setMode("say");
  for (const auto& [said, reason] : cases) {
    SCOPED_TRACE(reason.toStdString());
    QFile file(QDir(t.programFolder()).filePath("OrvelPDF/said"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(said);
    file.close();
    t.messages.clear();
    EXPECT_FALSE(showDocumentPdf(t.context(), "abc123456", data));
    const QString error = QStringLiteral("Errore nella creazione del documento PDF");
    // An empty reason leaves the error line on its own, with no blank line after it.
    EXPECT_EQ(t.messages.texts(), QStringList({reason.isEmpty() ? error : error + "\n\n" + reason}));
  }
}

TEST_F(PdfView, TheRealMakersReasonReachesTheClerk) {
  // The maker installed in a folder whose path holds a blank, reached through a link.
  const QString elsewhere = QDir(t.programFolder()).filePath("con spazio");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  ASSERT_TRUE(QFile::copy(REVIEW_MAKER, elsewhere + "/OrvelPDF"));
  ASSERT_TRUE(QFile::remove(maker));
  ASSERT_TRUE(QFile::link(elsewhere + "/OrvelPDF", maker));
  EXPECT_FALSE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(
      t.messages.texts(),
      QStringList({"Errore nella creazione del documento PDF\n\nErrore: presenza di spazi nel nome completo "
                   "dell'eseguibile. Occorre installarlo in un'altra directory."}));
}

TEST_F(PdfView, AFullDiskIsNamedAndOnceSpaceIsFreedTheDocumentRenders) {
  // The real maker with a stand-in engine whose disk fills while it writes the PDF.
  const QDir folder(QDir(t.programFolder()).filePath("OrvelPDF"));
  ASSERT_TRUE(QFile::remove(maker));
  ASSERT_TRUE(QFile::copy(REVIEW_MAKER, maker));
  // An engine library is copied beside the maker. The two variables make it fill the disk and
  // return -1, and they are unset straight after the call.
  ASSERT_TRUE(QFile::copy(REVIEW_STANDIN_ENGINE, folder.filePath("Qlprtx.so")));
  qputenv("STANDIN_ENGINE_DISK_FULL", "1");
  qputenv("STANDIN_ENGINE_RESULT", "-1");
  EXPECT_FALSE(showDocumentPdf(t.context(), "abc123456", data));
  qunsetenv("STANDIN_ENGINE_DISK_FULL");
  qunsetenv("STANDIN_ENGINE_RESULT");
  EXPECT_EQ(
      t.messages.texts(),
      QStringList({"Errore nella creazione del documento PDF\n\n[-1] Ritornato da \"QLPRTX\".\nErrore: disco "
                   "pieno (cartella " +
                   folder.filePath("OUT") + "/). Liberare spazio sul disco e riprovare."}));
  // The failed run's work file in OUT is gone.
  EXPECT_TRUE(QDir(folder.filePath("OUT")).isEmpty()) << "no work file left";

  t.messages.clear();
  // With the variables unset, the same request now succeeds.
  EXPECT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_EQ(shell.opened, QStringList({doc + "/ABC123456.PDF"}));
  EXPECT_TRUE(t.messages.empty());
}

TEST_F(PdfView, WindowsPaintWhileTheMakerRuns) {
  // The stand-in renders only after the widget, shown just before the request, has
  // painted: a desk that stopped its windows for the run would get no PDF.
  setMode("wait");
  PaintedWidget widget(QDir(t.programFolder()).filePath("OrvelPDF/go"));
  widget.show();
  EXPECT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_GE(widget.paints, 1);
  EXPECT_EQ(shell.opened, QStringList({doc + "/ABC123456.PDF"}));
}

TEST_F(PdfView, ExistingPdfIsOpenedWithoutTheMaker) {
  // t.shell also records runs, which lets the test check that no program was started.
  t.context().shell = &t.shell;
  // A lower-case .pdf beside the data file counts as the existing PDF.
  QFile pdf(doc + "/abc123456.pdf");
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.close();
  EXPECT_TRUE(showDocumentPdf(t.context(), "abc123456", data));
  EXPECT_TRUE(t.shell.runs.isEmpty());
  EXPECT_EQ(t.shell.opened, QStringList({pdf.fileName()}));
  // Only the extension is replaced; the name keeps its case.
  EXPECT_EQ(documentPdfPath("/x/y/P1.dat"), "/x/y/P1.pdf");
}

TEST_F(PdfView, ProtocolLeavingItsFolderIsRefused) {
  t.context().shell = &t.shell;
  // Protocols that climb out with .. or hold either kind of slash are refused before any run.
  for (const QString& prot : {QStringLiteral("../../x"), QStringLiteral("a/b"), QStringLiteral("a\\b")}) {
    t.messages.clear();
    EXPECT_FALSE(showDocumentPdf(t.context(), prot, doc + "/" + prot + ".dat"));
    EXPECT_EQ(t.messages.texts(), QStringList({"Errore nella creazione del documento PDF"}));
  }
  EXPECT_TRUE(t.shell.runs.isEmpty());
}

}  // namespace
}  // namespace pelorin::test
