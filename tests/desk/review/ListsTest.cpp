// The printed lists: our templates rendered with the archive's rows, read back from PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/review/ReportTemplate.h"
#include "support/DiskSteps.h"
#include "support/FileSizeLimit.h"
#include "support/Folders.h"
#include "support/ReviewCopies.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

// Checks the printed lists (a supply's units and the documents still pending) by rendering the
// templates with archive rows, writing a PDF and reading its text back with pdftotext. Before each
// test the fixture copies both templates into the program folder, where the report functions look
// for them, and points the output at a file there. Each test adds supplies, units or documents,
// asks for a report and checks its text and the order of its rows. Other tests break the archive
// or the disk and check the `error` and `message` texts and that no partial file is left. The last
// test parses and renders a small template directly, without a PDF.
QString pdfText(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  // Waiting with -1 has no timeout. "-layout" keeps a row's fields on one line, so the indexOf
  // order checks below compare whole rows.
  p.waitForFinished(-1);
  // Ligatures ("ﬁ") read back as their letters.
  return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// On the file (Lists), or on both archives (ListsOnBoth).
template <class Base>
class ListsOf : public Base {
 protected:
  // A failed ASSERT here ends the test before its body runs. MissingTemplateGivesAnEmptyReport
  // deletes one of these copies to get its case.
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    const QDir root(t.programFolder());
    for (const char* name : {"uiu.frf", "pendenti.frf"})
      ASSERT_TRUE(QFile::copy(QDir(REVIEW_TEMPLATES).filePath(name), root.filePath(name)));
    pdf = root.filePath("lista.pdf");
  }
  TestArchive t{archiveOf<Base>()};
  QString pdf;
};
using Lists = ListsOf<::testing::Test>;
using ListsOnBoth = ListsOf<::testing::TestWithParam<ArchiveKind>>;

TEST_P(ListsOnBoth, UnitListShowsTheCurrentSupplysUnits) {
  const qint64 s1 = addSupply(t, "H501_202311", 2023, 11, QString(), "11/2023");
  const qint64 s2 = addSupply(t, "H501_202312", 2023, 12, QString(), "12/2023");
  // The unit in s1 (VICOLO ALTRO) must not appear, because the report asks only for s2.
  addUnit(t, s2, "P00000001", 101, {{"FOGLIO", "0012"}, {"INDIRIZZO", "VIA GARIBALDI"}, {"RENDITA", 1234.5}});
  // The characters <, > and & must be escaped when the HTML is built and then read back from the
  // PDF as the same literal text.
  addUnit(t, s2, "P00000002", 102, {{"FOGLIO", "0013"}, {"INDIRIZZO", "PIAZZA <DANTE> & C"}});
  addUnit(t, s1, "P00000003", 103, {{"INDIRIZZO", "VICOLO ALTRO"}});

  const Report r = unitListReport(t.context(), s2);
  ASSERT_TRUE(r.error.isEmpty());
  ASSERT_TRUE(writeReportPdf(r.html, pdf));
  keepForReview(pdf, "elenco-uiu.pdf");
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("COMUNE DI ROMA"));
  EXPECT_TRUE(text.contains("12/2023"));
  EXPECT_TRUE(text.contains("VIA GARIBALDI"));
  EXPECT_TRUE(text.contains("PIAZZA <DANTE> & C")) << text.toStdString();
  // RENDITA 1234.5 comes out with Italian grouping and two decimals, and with the euro sign in
  // front.
  EXPECT_TRUE(text.contains("€ 1.234,50"));
  EXPECT_LT(text.indexOf("P00000001"), text.indexOf("P00000002"));
  EXPECT_FALSE(text.contains("VICOLO ALTRO"));
}

TEST_P(ListsOnBoth, PendingListHoldsUnsentDocumentsByYearAndMonth) {
  const qint64 late = addSupply(t, "H501_202402", 2024, 2, QString(), "02/2024");
  const qint64 early = addSupply(t, "H501_202311", 2023, 11, QString(), "11/2023");
  addDocument(t, late, "LATE00001");
  addDocument(t, early, "EARLY0001");
  // A send date of 1979-12-31 still counts as pending, while 1980-01-01 and later dates do not, as
  // the checks below show.
  addDocument(t, early, "OLDSENT01", QString(), "DC", "N", "1979-12-31");
  addDocument(t, early, "SENT00001", QString(), "DC", "N", "1980-01-01");
  addDocument(t, late, "SENT00002", QString(), "DC", "N", "2024-03-01");
  // A month's documents as they came, not by protocol.
  for (int i = 20; i > 0; --i)
    addDocument(t, early, QStringLiteral("MONTH%1").arg(i, 4, 10, QLatin1Char('0')));

  const Report r = pendingListReport(t.context());
  ASSERT_TRUE(r.error.isEmpty());
  ASSERT_TRUE(writeReportPdf(r.html, pdf));
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Verifiche pendenti")) << text.toStdString();
  EXPECT_TRUE(text.contains("OLDSENT01"));
  EXPECT_FALSE(text.contains("SENT00001"));
  EXPECT_FALSE(text.contains("SENT00002"));
  EXPECT_LT(text.indexOf("EARLY0001"), text.indexOf("OLDSENT01"));
  EXPECT_LT(text.indexOf("OLDSENT01"), text.indexOf("MONTH0020"));
  // MONTH0020 was added first, so each number must come before the one below it; this proves the
  // order is by insertion and not by protocol.
  for (int i = 20; i > 1; --i)
    EXPECT_LT(text.indexOf(QStringLiteral("MONTH%1").arg(i, 4, 10, QLatin1Char('0'))),
              text.indexOf(QStringLiteral("MONTH%1").arg(i - 1, 4, 10, QLatin1Char('0'))))
        << i;
  // Supplies are ordered by year and then by month, so November 2023 comes before February 2024
  // even though it was added later.
  EXPECT_LT(text.indexOf("MONTH0001"), text.indexOf("LATE00001"));
  EXPECT_TRUE(text.contains("11/2023"));
}

// A missing template is neither an error nor a message. Writing its empty HTML still gives a PDF,
// which then holds no rows.
TEST_F(Lists, MissingTemplateGivesAnEmptyReport) {
  QFile::remove(QDir(t.programFolder()).filePath("pendenti.frf"));
  addDocument(t, addSupply(t, "H501_202311", 2023, 11), "EARLY0001");
  const Report r = pendingListReport(t.context());
  EXPECT_TRUE(r.error.isEmpty());
  EXPECT_TRUE(r.html.isEmpty());
  EXPECT_TRUE(t.messages.empty());
  ASSERT_TRUE(writeReportPdf(r.html, pdf));
  EXPECT_FALSE(pdfText(pdf).contains("EARLY0001"));
}

// A list whose rows cannot be read is told once under the archive's heading, in the
// clerk's words, and shows nothing.
TEST_P(ListsOnBoth, AListTheArchiveCannotReadIsToldUnderTheArchivesHeading) {
  const qint64 supply = addSupply(t, "H501_202311", 2023, 11);
  // Renaming both tables makes the unit list and the pending list fail on the same kind of error.
  ASSERT_TRUE(t.exec("ALTER TABLE UIU RENAME TO UIU_ALTROVE"));
  ASSERT_TRUE(t.exec("ALTER TABLE ORVEL RENAME TO ORVEL_ALTROVE"));
  QSqlQuery gone(t.db());
  ASSERT_FALSE(gone.exec("select * from UIU"));
  // The expected text is built from the driver's own error for the same missing table, so the test
  // follows the driver's wording on both archives.
  const QString expected = "Errore dell'archivio: " + asSentences(archiveErrorText(gone.lastError()));
  for (const Report& r : {unitListReport(t.context(), supply), pendingListReport(t.context())}) {
    SCOPED_TRACE(r.title.toStdString());
    EXPECT_EQ(r.error, expected) << r.error.toStdString();
    EXPECT_EQ(r.error.count("Errore dell'archivio"), 1);
    // The clerk's wording must not name the table.
    EXPECT_FALSE(r.error.contains("UIU")) << r.error.toStdString();
    EXPECT_TRUE(r.html.isEmpty());
  }
}

// On the server, a list asked when the connection the server ended cannot be made again
// names that cause and the server, as any archive failure does: never an archive error
// that names none.
TEST(ListsOnServer, AListAskedWhenTheConnectionCannotBeMadeAgainNamesTheServer) {
  TestArchive t{ArchiveKind::Server};
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const qint64 supply = addSupply(t, "H501_202311", 2023, 11);
  // The session's backend pid is read so that the server can end exactly this connection.
  const qint64 session = t.value("SELECT pg_backend_pid()").toLongLong();
  QTemporaryDir noServer;
  // The second argument makes pg_terminate_backend wait up to 10000 ms for the session to end.
  ASSERT_TRUE(t.server()->asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(session)));
  // A host given as an empty folder is a socket directory with no server in it, so every attempt
  // to reconnect fails.
  ASSERT_TRUE(t.server()->changeService({"host=" + noServer.path()}));
  for (const Report& r : {unitListReport(t.context(), supply), pendingListReport(t.context())}) {
    SCOPED_TRACE(r.title.toStdString());
    EXPECT_TRUE(
        r.error.startsWith("Errore dell'archivio: impossibile collegarsi con il server dell'archivio "
                           "(servizio \"archivio\""))
        << r.error.toStdString();
    EXPECT_TRUE(r.html.isEmpty());
  }
}

// "Salva PDF" on a failing disk, or with pages that could not be drawn: no success,
// nothing cut short under the chosen name, an earlier file of that name kept, and the
// cause named (pages not drawn are no disk's fault).
TEST_F(Lists, APdfNotWrittenIsToldAndKeepsTheEarlierFile) {
  addDocument(t, addSupply(t, "H501_202311", 2023, 11), "EARLY0001");
  const Report r = pendingListReport(t.context());
  ASSERT_TRUE(r.error.isEmpty());
  enum class Fault { FullDisk, Step, Pages };
  const QString notDrawn = "il programma non è riuscito a comporre le pagine del documento PDF";
  const QString tryAgain = "\rRiprovare; se il problema si ripete, chiudere e riaprire il programma.";
  const struct {
    const char* what;
    Fault fault;
    disk::Step step;
    // This is the name suffix of the file whose step fails: ".pdf.tmp" is the temporary file, ""
    // is the folder, and nullptr means no step is failed.
    const char* where;
  } cases[] = {
      {"a file that may not grow", Fault::FullDisk, disk::Step::File, nullptr},
      {"the file's sync", Fault::Step, disk::Step::File, ".pdf.tmp"},
      {"its rename", Fault::Step, disk::Step::Rename, ".pdf.tmp"},
      {"the folder's sync", Fault::Step, disk::Step::Folder, ""},
      {"pages not drawn", Fault::Pages, disk::Step::File, nullptr},
  };
  for (const auto& c : cases) {
    // Each fault runs twice, with and without an older file under the chosen name, because the
    // message gains a sentence when that file is kept.
    for (const bool earlier : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier file" : ""));
      QFile::remove(pdf);
      if (earlier) {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("il PDF di ieri");
      }
      // Hidden files are listed too, so a leftover temporary file would make the comparison at the
      // end fail.
      const QStringList before = QDir(t.programFolder()).entryList(QDir::Files | QDir::Hidden);
      Outcome written;
      {
        DiskSteps steps(t.programFolder());
        std::optional<FileSizeLimit> limit;
        ReportPainter painter;
        if (c.fault == Fault::FullDisk) {
          // A 4096-byte limit stops the PDF from growing, and the expected cause is therefore
          // built from EFBIG rather than from EIO.
          ASSERT_TRUE(limit.emplace(4096).ok());
        } else if (c.fault == Fault::Step) {
          steps.failStep(c.step, EIO, c.where);
        } else {
          painter = [](const QTextDocument&, QPdfWriter&) { return false; };
        }
        written = writeReportPdf(r.html, pdf, painter);
      }
      const QString cause = c.fault == Fault::Pages
                                ? notDrawn
                                : pelorin::fileWriteErrorText(c.fault == Fault::FullDisk ? EFBIG : EIO,
                                                              pelorin::WrittenTo::ChosenPlace);
      EXPECT_FALSE(written.ok);
      EXPECT_EQ(written.message,
                "Impossibile salvare il file " + pdf + ": " + cause + "." +
                    (earlier ? "\rIl file precedente con lo stesso nome è rimasto com'era." : "") +
                    (c.fault == Fault::Pages ? tryAgain : QString()));
      EXPECT_EQ(readAll(pdf), earlier ? QByteArray("il PDF di ieri") : QByteArray());
      EXPECT_EQ(QDir(t.programFolder()).entryList(QDir::Files | QDir::Hidden), before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, ListsOnBoth, archiveKinds(), archiveKindName);

TEST(ReportTemplate, BandsVariablesFieldsAndFormats) {
  const ReportTemplate tpl = ReportTemplate::parse(
      "# comment {ENTE}\n[HEADER]\n<h1>{ENTE}</h1>\n[ROW]\n<p>{NOME}|{RENDITA|euro}|{DATA|data}|{MANCA}</p>\n"
      "[FOOTER]\nfine\n");
  QSqlRecord rec;
  for (const char* f : {"NOME", "RENDITA", "DATA"}) rec.append(QSqlField(f));
  rec.setValue("NOME", "A<b>");
  // 1234567.891 with "euro" is rounded to two decimals and grouped as € 1.234.567,89. "data" turns
  // the ISO date 2023-12-31 into 31/12/2023.
  rec.setValue("RENDITA", 1234567.891);
  rec.setValue("DATA", "2023-12-31");
  const QString html = tpl.render({{"ENTE", "Comune & C"}}, {rec, rec});

  EXPECT_EQ(html,
            "<h1>Comune &amp; C</h1>\n"
            "<p>A&lt;b&gt;|€ 1.234.567,89|31/12/2023|</p>\n"
            "<p>A&lt;b&gt;|€ 1.234.567,89|31/12/2023|</p>\n"
            "fine\n");
  // Loading a file that does not exist gives an empty template, which
  // MissingTemplateGivesAnEmptyReport relies on.
  EXPECT_TRUE(ReportTemplate::load("/nonexistent/uiu.frf").isEmpty());
}

}  // namespace
}  // namespace pelorin::test
