// The driver over small documents, with stand-in page printers and the
// recording stand-in of the PDF library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/CheckCode.h"
#include "engine/core/page/PageOpening.h"
#include "engine/core/page/PdfSession.h"
#include "engine/core/register/MunicipalityRegister.h"
#include "engine/driver/PrintDriver.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordedPdf.h"
#include "engine/support/RecordingSession.h"

namespace fs = std::filesystem;
using testsupport::RecordBuilder;

namespace {

// The document code is used in every record key and in each work file name, for example
// NCA042.DAT.
const char* kCode = "042";

// By default the header names A1002, which the fixture's register lists as MONCALIERI. The model
// count sits at offset 97.
std::string header(const char* model, const char* count, const char* municipality = "A1002") {
  return RecordBuilder().key(kCode, model, 'A', "001").type('A').at(97, count).at(334, municipality);
}
// `tag` names the record in the tests (offset 30, clear of the fields read).
RecordBuilder builder(const char* model, char letter, const char* number, char type,
                      const std::string& tag = "") {
  RecordBuilder b;
  b.key(kCode, model, letter, number).type(type).at(30, tag);
  return b;
}
std::string rec(const char* model, char letter, const char* number, char type) {
  return builder(model, letter, number, type);
}
// Makes a technician record (letter 'M', type '7'). The surname is at offset 133 (24 bytes) and
// the first name at 157 (20 bytes), so the 44-byte name field reads "BIANCHI", 17 blanks, "LUCA",
// then 16 blanks. The fiscal code, qualification, register number and province follow at 177, 193,
// 195 and 200.
std::string technician(const char* model, const char* fiscalCode) {
  return RecordBuilder()
      .key(kCode, model, 'M', "001")
      .type('7')
      .at(133, "BIANCHI")
      .at(157, "LUCA")
      .at(177, fiscalCode)
      .at(193, "05")
      .at(195, "01234")
      .at(200, "TO");
}

// What the stand-in printers saw.
struct Seen {
  std::vector<std::string> modelKeys;
  std::vector<engine::PageHeading> headings;
  std::vector<std::string> groups;  // form letter + ':' + the tags of its records
  std::string unitTable;
  bool failUnifiedForm = false;
};
// This state is global because the printers are plain function pointers and cannot capture
// anything. SetUp resets it for each test.
Seen seen;

// The heading is copied only after the real openFormPage has run, so the copy shows the page
// number and total the driver set. When a failure is forced, the page is opened first and 0 is
// still returned, so the document exists and is closed. The failure reaches the driver only
// through job.fail.
int fakeUnifiedForm(char* modelKey, engine::PrintJobArea& job, engine::PageHeading& heading, const char*,
                    const char* titleFlag) {
  seen.modelKeys.emplace_back(modelKey, 7);
  engine::openFormPage(job, heading, titleFlag[0]);
  seen.headings.push_back(heading);
  if (seen.failUnifiedForm) job.fail("DATI DEL MODELLO INCOMPLETI");
  return 0;
}

// Produces "<Letter><title digit>:<tags>" from Records blocks of 350 bytes, taking the 4-byte tag
// at offset 30 of each block. A blank record adds an empty tag, so a five-record M group ending on
// one reads "M4:m1,m2,o1,o2,".
template <char Letter, int Records>
int fakeBuildingForm(engine::PrintJobArea&, engine::PageHeading& heading, const char* block) {
  std::string g(1, Letter);
  g += heading.titleDigit[0];
  g += ':';
  for (int i = 0; i < Records; ++i) {
    std::string tag(block + i * 350 + 30, 4);
    tag.erase(tag.find_last_not_of(' ') + 1);
    g += (i ? "," : "") + tag;
  }
  seen.groups.push_back(g);
  return 0;
}

// Keeps only the first three 27-byte rows of the unit table: a 7-byte key plus a 20-byte name.
int fakeMetric(const char*, engine::PrintJobArea&, engine::PageHeading&, const char* table, const char*) {
  seen.unitTable.assign(table, 3 * 27);
  return 0;
}

struct SubUnitListSeen {
  engine::PageHeading heading;
  engine::TechnicianData technician;
  int calls = 0;
};
SubUnitListSeen listSeen;

int fakeSubUnitCount(std::int32_t& count, char, const char*, engine::PrintJobArea&) {
  count = 2;
  return 0;
}
// Opens two pages and then zeroes the total on the heading it was given. The test checks that the
// zero is not seen by the main heading.
int fakeSubUnitList(engine::PrintJobArea& job, engine::PageHeading& heading,
                    const engine::TechnicianData& technician) {
  ++listSeen.calls;
  listSeen.heading = heading;
  listSeen.technician = technician;
  engine::openFormPage(job, heading, '0');
  engine::openFormPage(job, heading, '0');
  heading.setPageTotal(0);  // whatever the list does to its copy stays there
  return 0;
}

// Calls of the previous-documents printers, in order, after the forms.
std::vector<std::string> previousCalls;
bool failPreviousIndex = false;
// seen.modelKeys.back() requires that at least one model was printed before the index is built.
// The entry it records shows which model came last.
int fakePreviousIndex(engine::PrintJobArea& job) {
  previousCalls.push_back("index after " + seen.modelKeys.back());
  if (failPreviousIndex) job.fail("ERRORE ORDINAMENTO");
  return 0;
}
int fakePreviousDocuments(engine::PrintJobArea& job, const char*, engine::PageHeading& heading) {
  previousCalls.push_back("print");
  // The kind is changed on the heading passed to the previous-documents printer, so the test can
  // check whether the sub-unit list still sees the document's own kind.
  heading.kind[0] = 'X';  // each previous document sets its own kind
  engine::openFormPage(job, heading, '0');
  return 0;
}

// The entry's fourteen fields.
struct Entry {
  char mode[3], folder[256], prefix[3], kind[1], code[3], reserved[1], message[170], status[4],
      screenError[4], counts[5][2];
  Entry(const std::string& folderText, char k, const char* m = "SP0") {
    std::memcpy(mode, m, 3);
    engine::moveField(folder, folderText);
    std::memset(prefix, ' ', 3);
    kind[0] = k;
    std::memcpy(code, kCode, 3);
    reserved[0] = ' ';
    std::memset(message, ' ', sizeof message);
    std::memcpy(status, "0000", 4);
    std::memcpy(screenError, "0000", 4);
    std::memset(counts, '0', sizeof counts);
  }
  // The parameters point into this Entry's arrays, so the Entry must outlive the run and is where
  // the driver's status and message are read afterwards.
  engine::DriverParams params() {
    return {mode,     folder,  prefix, kind,        code,
            reserved, message, status, screenError, {counts[0], counts[1], counts[2], counts[3], counts[4]}};
  }
  std::string messageText() const {
    std::string m(message, 170);
    return m.erase(m.find_last_not_of(' ') + 1);
  }
};

class Driver : public enginetest::RecordingFolderTest {
 protected:
  Driver() : RecordingFolderTest("driver_") {}
  // A1001 (TORINO) has '1' at offset 61 and A1002 (MONCALIERI) does not; both are under "TO". The
  // first test expects MONCALIERI's heading to show TORINO as the province and BORGO SAN PIETRO,
  // from offset 30, as the section.
  void SetUp() override {
    RecordingFolderTest::SetUp();
    fs::create_directories(dir_ / "OUT");
    seen = Seen{};
    printers_.unifiedForm = &fakeUnifiedForm;
    rt::IndexedFile reg = engine::registerFile(dir_ / "COMUNI.DAT");
    ASSERT_EQ(reg.open(rt::OpenMode::Output), rt::status::Ok);
    for (const auto& r :
         {testsupport::makeRecord({{0, "A1001"}, {5, "TORINO"}, {55, "L219"}, {59, "TO"}, {61, "1"}}, 70),
          testsupport::makeRecord(
              {{0, "A1002"}, {5, "MONCALIERI"}, {30, "BORGO SAN PIETRO"}, {55, "F335"}, {59, "TO"}}, 70)})
      ASSERT_TRUE(reg.write(r).successful());
    ASSERT_EQ(reg.close(), rt::status::Ok);
  }
  void document(char kind, const std::vector<std::string>& records) {
    testsupport::writeRecords(dir_ / "OUT" / (std::string("NC") + kind + kCode + ".DAT"), records);
  }
  int run(Entry& e) {
    testing::internal::CaptureStderr();
    const int r = engine::runPrintJob(e.params(), printers_);
    stderr_ = testing::internal::GetCapturedStderr();
    return r;
  }
  // The folder is passed with a trailing slash, as the driver expects.
  Entry entry(char kind, const char* mode = "SP0") { return Entry(dir_.string() + "/", kind, mode); }
  engine::PagePrinters printers_;
  std::string stderr_;
};

std::string text(const char* f, std::size_t n) { return std::string(f, n); }

// The two headers give two model keys in order. The second heading belongs to model 002, so it is
// page 2 of 2.
TEST_F(Driver, PrintsEveryModelWithTheHeadingOfTheDocument) {
  const std::vector<std::string> doc = {
      header("001", "002"),        rec("001", 'I', "001", '2'),           rec("001", 'U', "001", '3'),
      rec("001", 'N', "001", '9'), technician("001", "BNCLCU80A01L219X"), header("002", "002"),
      rec("002", 'N', "001", '9')};
  document('A', doc);
  // The metric file is written with a lowercase name. The check code below shows that it is read
  // and folded in.
  std::ofstream(dir_ / "OUT" / "nmA042.dat") << "0042001U001\n";         // metric data join the check code
  std::ofstream(dir_ / "OUT" / "NCSTEP.DAT") << std::string(2000, 'X');  // a longer trace left before

  auto e = entry('A');
  ASSERT_EQ(run(e), 0) << stderr_;
  EXPECT_EQ(text(e.status, 4), "0000");
  EXPECT_EQ(seen.modelKeys, (std::vector<std::string>{"001A001", "002A001"}));

  // The expected check code is computed over the document first and then over the metric file,
  // with continueFlag '1' on the second call. The heading must carry these same nine characters.
  engine::CheckCodeRequest check;
  std::memset(&check, ' ', sizeof check);
  engine::moveField(check.path, (dir_ / "OUT" / "NCA042.DAT").string());
  engine::computeCheckCode(check);
  engine::moveField(check.path, (dir_ / "OUT" / "nmA042.dat").string());
  check.continueFlag[0] = '1';
  engine::computeCheckCode(check);

  ASSERT_EQ(seen.headings.size(), 2u);
  const auto& h = seen.headings[1];
  EXPECT_EQ(text(h.municipality, 25), "MONCALIERI               ");
  EXPECT_EQ(text(h.province, 25), "TORINO                   ");
  EXPECT_EQ(text(h.section, 25), "BORGO SAN PIETRO         ");
  EXPECT_EQ(text(h.checkCode, 9), text(check.checkCode, 9));
  EXPECT_EQ(text(h.fiscalCode, 16), "BNCLCU80A01L219X");
  EXPECT_EQ(text(h.mode, 2), "SP");
  EXPECT_EQ(h.kind[0], 'A');
  EXPECT_EQ(h.titleDigit[0], '1');
  EXPECT_EQ(h.pageNumber(), 2);
  EXPECT_EQ(h.pageTotal(), 2);

  const auto closes = recordedpdf::only(calls(), "PdfCloseDoc");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].text(0), (dir_ / "OUT" / "Orvel.PDF").string());

  // One record, the stale trace's tail cut off.
  EXPECT_EQ(fs::file_size(dir_ / "OUT" / "NCSTEP.DAT"), 511u);
  std::ifstream trace(dir_ / "OUT" / "NCSTEP.DAT", std::ios::binary);
  std::string line;
  std::getline(trace, line);
  ASSERT_EQ(line.size(), 510u);
  // The trace record begins with a fixed label followed by the mode "SP0". At 272 it holds the
  // kind and the code, "A042".
  EXPECT_EQ(line.substr(0, 13), "ML-10     SP0");
  EXPECT_EQ(line.substr(272, 4), "A042");
  EXPECT_EQ(line.substr(455, 10), "0000000000");
}

// A variation starts at model 000. With count "001" it prints two models, 000 and 001. Its
// technician comes from model 000's record, even though a model 001 technician appears earlier in
// the file.
TEST_F(Driver, VariationsStartAtModelZeroAndFindTheTechnicianThere) {
  document('V', {header("000", "001", "Z9999"), rec("000", 'N', "001", '9'),
                 technician("001", "WRONGMODEL000000"), technician("000", "RIGHTMODEL000000")});
  auto e = entry('V');
  ASSERT_EQ(run(e), 0) << stderr_;
  EXPECT_EQ(seen.modelKeys, (std::vector<std::string>{"000A001", "001A001"}));
  const auto& h = seen.headings[0];
  EXPECT_EQ(text(h.fiscalCode, 16), "RIGHTMODEL000000");
  // An unknown municipality is no failure: its code stands in the heading.
  EXPECT_EQ(text(h.municipality, 25), "Z9999                    ");
  EXPECT_EQ(text(h.province, 25), std::string(25, ' '));
  EXPECT_EQ(h.kind[0], 'V');
}

TEST_F(Driver, FailuresAreNeverReportedAsSuccess) {
  struct Case {
    const char* what;
    std::vector<std::string> records;  // none: no document file; one empty: an empty file
    const char* mode;
    const char* code;
    const char* pdfFail;
    bool failPrinter;
    std::string message;
    bool documentClosed;
    bool consoleLines;  // "Errore : ..." on the console; else only the empty-document notice
  };
  const std::vector<std::string> good = {header("001", "001"), rec("001", 'N', "001", '9')};
  // "no document" and "empty document" fail before any PDF is made. They print only the "Modello
  // Vuoto" notice, not an "Errore" line. A failing PdfCloseDoc is still recorded once as a close,
  // which is why those cases expect one close.
  const Case cases[] = {
      {"no document", {}, "SP0", kCode, nullptr, false, "W001  ERRORE LETTURA DOCUMENTO", false, false},
      {"empty document", {""}, "SP0", kCode, nullptr, false, "W002  ERRORE LETTURA DOCUMENTO", false, false},
      {"header only",
       {header("001", "001")},
       "SP0",
       kCode,
       nullptr,
       false,
       "Errore di lettura su file - Retcode:10",
       false,
       true},
      {"document cannot be created", good, "SP0", kCode, "PdfCreateDoc", false,
       "ERRORE NELLA INIZIALIZZAZIONE\\CREAZIONE", false, true},
      {"printer fails", good, "SP0", kCode, nullptr, true, "DATI DEL MODELLO INCOMPLETI", true, true},
      {"document cannot be written", good, "SP0", kCode, "PdfCloseDoc", false,
       "Errore durante la preparazione della stampa. Terminare la visualizzazione Acrobat Reader e "
       "ripetere l'operazione",
       true, true},
      {"interactive mode", good, "SM1", kCode, nullptr, false,
       "Modalita' di stampa interattiva non disponibile: SM1", false, true},
      {"code reaching outside", good, "SP0", "../", nullptr, false, "Codice o tipo del documento non valido",
       false, true},
  };
  for (const auto& c : cases) {
    // Each case starts without a record file or a document, so what a case finds comes from that
    // case alone.
    fs::remove(record_);
    fs::remove(dir_ / "OUT" / "NCA042.DAT");
    if (c.records.size() == 1 && c.records[0].empty())
      std::ofstream(dir_ / "OUT" / "NCA042.DAT");
    else if (!c.records.empty())
      document('A', c.records);
    // The variable is set or unset in every case, so a failure forced in one case does not carry
    // into the next.
    if (c.pdfFail)
      ::setenv("PDFUTIL_FAIL", c.pdfFail, 1);
    else
      ::unsetenv("PDFUTIL_FAIL");
    seen.failUnifiedForm = c.failPrinter;
    auto e = entry('A', c.mode);
    // The code is overwritten after the Entry is built. "../" tests a code that would lead outside
    // OUT/ in the file name.
    std::memcpy(e.code, c.code, 3);
    EXPECT_NE(run(e), 0) << c.what;
    EXPECT_EQ(text(e.status, 4), "0001") << c.what;
    EXPECT_EQ(e.messageText(), c.message) << c.what;
    EXPECT_EQ(recordedpdf::only(calls(), "PdfCloseDoc").size(), c.documentClosed ? 1u : 0u) << c.what;
    EXPECT_EQ(stderr_.find("Errore : ") != std::string::npos, c.consoleLines) << c.what << ": " << stderr_;
    // The empty-document notice is expected only when no document was closed and no "Errore" line
    // was written.
    EXPECT_EQ(stderr_.find("Modello Vuoto - Stampa non effettuata") != std::string::npos,
              !c.documentClosed && !c.consoleLines)
        << c.what << ": " << stderr_;
  }
}

// The job reads the document from the disk once: a later step sees the records
// the job began with, whatever the file holds by then.
fs::path documentToEmpty;
int emptyingUnifiedForm(char* modelKey, engine::PrintJobArea& job, engine::PageHeading& heading,
                        const char* counts, const char* titleFlag) {
  std::ofstream(documentToEmpty, std::ios::trunc);
  return fakeUnifiedForm(modelKey, job, heading, counts, titleFlag);
}

// The P group still gets p1 to p3, even though the file is already empty when the building forms
// are printed. The size check confirms that the file really was emptied.
TEST_F(Driver, TheDocumentIsReadOnceForTheWholeJob) {
  printers_.unifiedForm = &emptyingUnifiedForm;
  printers_.buildingForm[3] = &fakeBuildingForm<'P', 3>;
  document('A', {header("001", "001"), rec("001", 'N', "001", '9'), builder("001", 'P', "001", 'P', "p1"),
                 builder("001", 'X', "001", 'X', "p2"), builder("001", 'X', "001", 'X', "p3")});
  documentToEmpty = dir_ / "OUT" / "NCA042.DAT";
  auto e = entry('A');
  ASSERT_EQ(run(e), 0) << stderr_;
  EXPECT_EQ(seen.groups, (std::vector<std::string>{"P5:p1,p2,p3"}));
  EXPECT_EQ(fs::file_size(documentToEmpty), 0u);
}

// The slots are B with 2 records, H with 4, M with 5 and P with 3. When an M group's third record
// has "XYZ" at offset 18, it takes five records in a row. Otherwise, as with m1 to s2, it keeps
// the first two, jumps to the O records and leaves its fifth slot blank.
TEST_F(Driver, BuildingFormGroupsTakeTheirRecordsByPosition) {
  printers_.buildingForm[0] = &fakeBuildingForm<'B', 2>;
  printers_.buildingForm[1] = &fakeBuildingForm<'H', 4>;
  printers_.buildingForm[2] = &fakeBuildingForm<'M', 5>;
  printers_.buildingForm[3] = &fakeBuildingForm<'P', 3>;
  struct Case {
    const char* what;
    std::vector<std::string> forms;
    std::vector<std::string> groups;
  };
  auto r = [](char type, const char* tag, const char* at18 = "") {
    return builder("001", type, "001", type, tag).at(18, at18).str();
  };
  const Case cases[] = {
      {"a third L ends the chain",
       {r('B', "b1"), r('X', "b2"), r('H', "h1"), r('X', "h2"), r('L', "l1"), r('L', "l2"), r('L', "l3"),
        r('M', "m1")},
       {"B2:b1,b2", "H3:h1,h2,l1,l2"}},
      {"M and P alternate in file order",
       {r('M', "m1"), r('X', "m2"), r('X', "m3"), r('X', "s1"), r('X', "s2"), r('O', "o1"), r('O', "o2"),
        r('P', "p1"), r('X', "p2"), r('X', "p3"), r('M', "n1"), r('X', "n2"), r('X', "n3", "XYZ"),
        r('X', "n4"), r('X', "n5"), r('P', "q1"), r('X', "q2"), r('X', "q3")},
       {"M4:m1,m2,o1,o2,", "P5:p1,p2,p3", "M4:n1,n2,n3,n4,n5", "P5:q1,q2,q3"}},
      {"an H after an M is left out",
       {r('M', "m1"), r('X', "m2"), r('X', "m3", "XYZ"), r('X', "m4"), r('X', "m5"), r('H', "h1"),
        r('X', "h2")},
       {"M4:m1,m2,m3,m4,m5"}},
  };
  // Seen is reset for each case, because groups from the previous document would otherwise be
  // added to the list.
  for (const auto& c : cases) {
    seen = Seen{};
    std::vector<std::string> doc = {header("001", "001"), rec("001", 'N', "001", '9')};
    doc.insert(doc.end(), c.forms.begin(), c.forms.end());
    document('A', doc);
    auto e = entry('A');
    run(e);
    EXPECT_EQ(text(e.status, 4), "0000") << c.what << ": " << e.messageText();
    EXPECT_EQ(seen.groups, c.groups) << c.what;
  }
}

// Only model 001 units with use 'A' or blank and without 'S' at offset 24 reach the table. That
// means 001 and 005 get in. 002 (use 'D'), 003 ('S') and 004 (model 002) are left out, and the
// third row stays blank.
TEST_F(Driver, MetricPagesGetTheModelsUnits) {
  printers_.metricPages = &fakeMetric;
  auto unit = [](const char* model, const char* n, char use, char s) {
    return builder(model, 'U', n, '3')
        .at(24, std::string(1, s))
        .at(25, "SUB" + std::string(n) + "..............")
        .at(162, std::string(1, use))
        .str();
  };
  document('A', {header("001", "001"), unit("001", "001", 'A', ' '), unit("001", "002", 'D', ' '),
                 unit("001", "003", 'A', 'S'), unit("002", "004", 'A', ' '), unit("001", "005", ' ', ' '),
                 rec("001", 'N', "001", '9')});
  auto e = entry('A');
  run(e);
  EXPECT_EQ(text(e.status, 4), "0000") << e.messageText();
  EXPECT_EQ(seen.unitTable,
            "001U001"
            "SUB001.............."
            "001U005"
            "SUB005.............." +
                std::string(27, ' '));
}

TEST_F(Driver, SubUnitListGetsTheTechnicianAndACopyOfTheHeading) {
  printers_.subUnitListCount = &fakeSubUnitCount;
  printers_.subUnitList = &fakeSubUnitList;
  listSeen = SubUnitListSeen{};
  document('A', {header("001", "001"), rec("001", 'N', "001", '9'), technician("001", "BNCLCU80A01L219X")});
  std::ofstream(dir_ / "OUT" / "EPA042.DAT") << "x\n";

  auto e = entry('A');
  ASSERT_EQ(run(e), 0) << stderr_;
  EXPECT_EQ(text(e.status, 4), "0000");
  ASSERT_EQ(seen.headings.size(), 1u);
  EXPECT_EQ(seen.headings[0].pageTotal(), 1 + 2);  // the list's pages counted apart
  ASSERT_EQ(listSeen.calls, 1);
  const auto& h = listSeen.heading;
  // The list prints under title digit '6', with the document's kind, mode and section. The driver
  // opens it at page 1 of the total of 3.
  EXPECT_EQ(h.titleDigit[0], '6');
  EXPECT_EQ(h.kind[0], 'A');
  EXPECT_EQ(text(h.mode, 2), "SP");
  EXPECT_EQ(text(h.section, 25), "BORGO SAN PIETRO         ");
  EXPECT_EQ(h.pageNumber(), 1);
  EXPECT_EQ(h.pageTotal(), 3);
  const auto& t = listSeen.technician;
  EXPECT_EQ(text(t.name, 44), "BIANCHI                 LUCA                ");
  EXPECT_EQ(text(t.fiscalCode, 16), "BNCLCU80A01L219X");
  EXPECT_EQ(text(t.qualification, 2), "05");
  EXPECT_EQ(text(t.registerNumber, 5), "01234");
  EXPECT_EQ(text(t.registerProvince, 2), "TO");

  // Without a technician record the qualification reads "00".
  listSeen = SubUnitListSeen{};
  // EPA042.DAT from the first run is still in place, so the list is printed again, this time
  // without a technician record.
  document('A', {header("001", "001"), rec("001", 'N', "001", '9')});
  auto e2 = entry('A');
  ASSERT_EQ(run(e2), 0) << stderr_;
  EXPECT_EQ(text(listSeen.technician.qualification, 2), "00");
  EXPECT_EQ(text(listSeen.technician.name, 44), std::string(44, ' '));
}

// Both EP files exist, so the sub-unit list is printed for either kind unless the job ends early.
// The previous-documents printers run only for a variation that has NCP042.DAT.
TEST_F(Driver, PreviousDocumentsFollowTheLastModelOfAVariation) {
  printers_.previousDocumentsIndex = &fakePreviousIndex;
  printers_.previousDocuments = &fakePreviousDocuments;
  printers_.subUnitListCount = &fakeSubUnitCount;
  printers_.subUnitList = &fakeSubUnitList;
  std::ofstream(dir_ / "OUT" / "EPV042.DAT") << "x\n";
  std::ofstream(dir_ / "OUT" / "EPA042.DAT") << "x\n";
  struct Case {
    const char* what;
    char kind;
    bool file;
    bool failIndex;
    std::vector<std::string> calls;
    const char* status;
    char listKind;  // heading kind the sub-unit list sees; ' ' when it is not printed
  };
  const Case cases[] = {
      {"variation with the file", 'V', true, false, {"index after 001A001", "print"}, "0000", 'V'},
      {"variation without the file", 'V', false, false, {}, "0000", 'V'},
      {"new building: never", 'A', true, false, {}, "0000", 'A'},
      {"sorting fails: nothing printed, job ended", 'V', true, true, {"index after 001A001"}, "0001", ' '},
  };
  for (const auto& c : cases) {
    seen = Seen{};
    listSeen = SubUnitListSeen{};
    previousCalls.clear();
    failPreviousIndex = c.failIndex;
    // A variation's header must use model 000, because a variation starts there.
    const char* first = c.kind == 'V' ? "000" : "001";
    document(c.kind, {header(first, "001"), rec(first, 'N', "001", '9')});
    fs::remove(dir_ / "OUT" / "NCP042.DAT");
    if (c.file) testsupport::writeRecords(dir_ / "OUT" / "NCP042.DAT", {rec("001", 'A', "001", '1')});
    auto e = entry(c.kind);
    const int r = run(e);
    EXPECT_EQ(r == 0, std::string(c.status) == "0000") << c.what;
    EXPECT_EQ(text(e.status, 4), c.status) << c.what;
    EXPECT_EQ(previousCalls, c.calls) << c.what;
    EXPECT_EQ(listSeen.calls, c.listKind == ' ' ? 0 : 1) << c.what;
    if (listSeen.calls) {
      // In the first case the list still sees 'V' after the previous-documents printer set 'X' on
      // its own heading.
      EXPECT_EQ(listSeen.heading.kind[0], c.listKind) << c.what;
    }
  }
  // The last case leaves this global flag set, so it is cleared here to keep later tests from
  // failing their index step.
  failPreviousIndex = false;
}

}  // namespace
