// Page pre-count over small documents built by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/plans/PagePreCount.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/TestFolder.h"

namespace fs = std::filesystem;
using testsupport::RecordBuilder;

namespace {

// The document code appears in every record key and in the file names: NCA123.DAT for the
// document, nmA123.dat for metric records and NCP123.DAT for previous documents.
const char* kCode = "123";

// The model count goes at offset 97 and, when titleLine is set, "1" goes at offset 327. These are
// the positions the header layout reads as its model count and title flag.
std::string header(const char* model, const char* count = "001", bool titleLine = false) {
  auto r = RecordBuilder().key(kCode, model, 'A', "001").type('A').at(97, count);
  if (titleLine) r.at(327, "1");
  return r;
}
std::string rec(const char* model, char letter, const char* number, char type) {
  return RecordBuilder().key(kCode, model, letter, number).type(type);
}
// Each part's key letter and record type: holders 'I'/'2', units 'U'/'3', notes 'N'/'9' and the
// technician 'M'/'7'.
std::string holder(const char* model, const char* n = "001") { return rec(model, 'I', n, '2'); }
std::string unit(const char* model, const char* n = "001") { return rec(model, 'U', n, '3'); }
std::string notes(const char* model) { return rec(model, 'N', "001", '9'); }
std::string technician(const char* model) { return rec(model, 'M', "001", '7'); }

// A type-'4' record with `filled` of its 10 slots in use, the rest empty.
std::string references(const char* model, const char* n, int filled) {
  RecordBuilder r;
  r.key(kCode, model, 'U', n).type('4');
  // Ten slots of 20 bytes start at offset 17. An unused slot is blank except for a "0000"
  // denominator, the shape the empty-reference rule treats as empty.
  for (int i = 0; i < 10; ++i)
    r.at(17 + i * 20, i < filled ? "A  12   00010000    " : "            0000    ");
  return r;
}
std::string utilities(const char* model, const char* n, int filled) {
  RecordBuilder r;
  r.key(kCode, model, 'U', n).type('5');
  // Nine slots of 21 bytes start at offset 17, and the unused ones take the empty-utility shape.
  for (int i = 0; i < 9; ++i)
    r.at(17 + i * 21, i < filled ? "A   12   00010000    " : "             0000    ");
  return r;
}

struct Outcome {
  std::int32_t pages;
  char titleFlag;
  std::string status;
  std::string message;
};

class PageCount : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::freshTestFolder("pagecount_");
    fs::create_directories(dir_ / "OUT");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name) const { return dir_ / "OUT" / name; }

  // Runs the counter as a print job would. The document is written to OUT under a fresh folder,
  // the job area is reset and marked ok, and the message field is pre-filled with messageFill. An
  // empty document writes no file, so the counter reads whatever file an earlier call left, or
  // none.
  Outcome count(char kind, const std::vector<std::string>& document, const engine::PrecountScope& scope = {},
                char messageFill = ' ') {
    const fs::path doc = file(std::string("NC") + kind + kCode + ".DAT");
    if (!document.empty()) testsupport::writeRecords(doc, document);
    engine::PrintJobArea job;
    job.clear();
    job.setOk();
    // Pre-filling lets a test tell which part of the message field the counter wrote.
    std::memset(job.message, messageFill, sizeof job.message);
    engine::moveField(job.folder, dir_.string() + "/");
    job.kind[0] = kind;
    engine::moveField(job.code, kCode);
    char path[256];
    engine::moveField(path, 256, doc.string());
    char model[3] = {'0', '0', '1'};
    const char mode[2] = {'S', 'P'};
    // pages and titleFlag start at values the counter would not produce here, so an output the
    // counter leaves unset fails the check.
    std::int32_t pages = -1;
    char titleFlag = 'x';
    engine::countDocumentPages(path, pages, model, '0', mode, job, titleFlag, scope);
    std::string message(job.messageView());
    // Trailing fill is trimmed. If the field was never touched it is all fill, find_last_not_of
    // gives npos, and npos + 1 wraps to 0, which erases the whole message.
    message.erase(message.find_last_not_of(messageFill) + 1);
    return {pages, titleFlag, std::string(job.statusView()), message};
  }

  fs::path dir_;
};

TEST_F(PageCount, UnifiedFormsAndBuildingForms) {
  struct Case {
    const char* what;
    char kind;
    std::vector<std::string> records;
    std::int32_t pages;
    char titleFlag;
  };
  std::vector<std::string> tenHolders = {header("001")};
  // i % 10 numbers the tenth holder "000".
  for (int i = 1; i <= 10; ++i) tenHolders.push_back(holder("001", ("00" + std::to_string(i % 10)).c_str()));
  tenHolders.push_back(notes("001"));
  std::vector<std::string> twentyUnits = {header("001")};
  for (int i = 1; i <= 20; ++i) {
    char n[4];
    std::snprintf(n, sizeof n, "%03d", i);
    twentyUnits.push_back(unit("001", n));
  }
  twentyUnits.push_back(notes("001"));

  // Each unit's 40 further references run over onto the next page, under the
  // units heading again.
  std::vector<std::string> longLists = {header("001")};
  // Two units, each followed by four reference records with ten used slots, give 40 references per
  // unit.
  for (const char* n : {"001", "002"}) {
    longLists.push_back(unit("001", n));
    for (int i = 0; i < 4; ++i) longLists.push_back(references("001", n, 10));
  }
  longLists.push_back(notes("001"));

  // An estimate record whose positions 18-20 are not blank.
  const std::string estimate = RecordBuilder().key(kCode, "001", 'M', "001").type('O').at(18, "001");

  // Each expected count is the model's page plus the pages of its forms, written as a sum. In
  // "building forms B, H, M, P" the 'B', 'H' and 'M' groups take two pages each and the 'P' group
  // one, so 1 + 2 + 2 + 2 + 1 = 8. In "two models, no forms" the flag comes back '1' because model
  // 002's header carries it.
  const Case cases[] = {
      {"units overflowing twice", 'A', longLists, 3, '0'},
      {"a B form as the last record",
       'A',
       {header("001"), notes("001"), rec("001", 'B', "001", 'B')},
       1 + 2,
       '0'},
      {"one model",
       'A',
       {header("001"), holder("001"), unit("001"), notes("001"), technician("001")},
       1,
       '0'},
      {"kind V",
       'V',
       {header("000", "000"), holder("000"), unit("000"), notes("000"), technician("000")},
       1,
       '0'},
      // The driver prints the form of a variation once per model, from "000".
      {"kind V, models up to 002", 'V', {header("000", "002"), holder("000"), notes("000")}, 3, '0'},
      {"two models, no forms",
       'A',
       {header("001", "002"), holder("001"), notes("001"), technician("001"), header("002", "002", true),
        holder("002"), notes("002")},
       2,
       '1'},
      {"ten holders break the page", 'A', tenHolders, 2, '0'},
      {"twenty units break the page", 'A', twentyUnits, 2, '0'},
      {"references and utilities of a unit count the larger list",
       'A',
       {header("001"), unit("001"), references("001", "001", 3), utilities("001", "001", 5), notes("001")},
       1,
       '0'},
      {"building forms B, H, M, P",
       'A',
       {header("001"), holder("001"), notes("001"), rec("001", 'B', "001", 'B'), rec("001", 'B', "001", 'X'),
        rec("001", 'H', "001", 'H'), rec("001", 'H', "001", 'X'), rec("001", 'M', "001", 'M'),
        rec("001", 'M', "001", 'X'), estimate, estimate, estimate, rec("001", 'P', "001", 'P'),
        rec("001", 'P', "001", 'X'), rec("001", 'P', "001", 'X')},
       1 + 2 + 2 + 2 + 1,
       '0'},
      // A group takes its records whatever their type, as the driver does.
      {"a 'P' group whose followers are of type 'P'",
       'A',
       {header("001"), notes("001"), rec("001", 'P', "001", 'P'), rec("001", 'P', "001", 'P'),
        rec("001", 'P', "001", 'P'), rec("001", 'P', "002", 'P'), rec("001", 'P', "002", 'X'),
        rec("001", 'P', "002", 'X')},
       1 + 1 + 1,
       '0'},
      {"an 'M' group's detail of type 'P'",
       'A',
       {header("001"), notes("001"), rec("001", 'M', "001", 'M'), rec("001", 'P', "001", 'P'), estimate,
        estimate, estimate},
       1 + 2,
       '0'},
      // The driver prints no 'H' group after an 'M' group, nor a group after
      // a record of no group.
      {"an 'H' group after an 'M' group",
       'A',
       {header("001"), notes("001"), rec("001", 'M', "001", 'M'), rec("001", 'M', "001", 'X'), estimate,
        estimate, estimate, rec("001", 'H', "001", 'H'), rec("001", 'H', "001", 'X')},
       1 + 2,
       '0'},
      // The driver looks for each later model's forms of a variation from
      // the top of the file.
      {"kind V, forms of a later model",
       'V',
       {header("000", "001"), holder("000"), notes("000"), rec("001", 'P', "001", 'P'),
        rec("001", 'P', "001", 'X'), rec("001", 'P', "001", 'X')},
       2 + 1,
       '0'},
      // The driver prints the models up to the header's count only.
      {"a model past the header's count",
       'A',
       {header("001", "001"), notes("001"), header("002", "001"), notes("002"), rec("002", 'P', "001", 'P'),
        rec("002", 'P', "001", 'X'), rec("002", 'P', "001", 'X')},
       1,
       '0'},
      {"a record of no group between the groups",
       'A',
       {header("001"), notes("001"), rec("001", 'H', "001", 'H'), rec("001", 'H', "001", 'X'),
        rec("001", 'N', "002", '9'), rec("001", 'P', "001", 'P'), rec("001", 'P', "001", 'X'),
        rec("001", 'P', "001", 'X')},
       1 + 2,
       '0'},
      {"forms of two models",
       'A',
       {header("001", "002"), notes("001"), rec("001", 'H', "001", 'H'), header("002", "002"), notes("002"),
        rec("002", 'P', "001", 'P')},
       1 + 2 + 1 + 1,
       '0'},
  };
  // The status must stay "0000" in every case, and the message is shown on failure to say why.
  for (const auto& c : cases) {
    const auto o = count(c.kind, c.records);
    EXPECT_EQ(o.status, "0000") << c.what << ": " << o.message;
    EXPECT_EQ(o.pages, c.pages) << c.what;
    EXPECT_EQ(o.titleFlag, c.titleFlag) << c.what;
  }
}

TEST_F(PageCount, PrintersThatAreNotThereAddNoPages) {
  const std::vector<std::string> doc = {header("001"),
                                        holder("001"),
                                        notes("001"),
                                        rec("001", 'B', "001", 'B'),
                                        rec("001", 'B', "001", 'X'),
                                        rec("001", 'P', "001", 'P')};
  engine::PrecountScope none;
  // With every optional part off, only the model page counts: 1.
  none.buildingForm[0] = none.buildingForm[1] = none.buildingForm[2] = none.buildingForm[3] = false;
  none.metricPages = none.previousDocuments = false;
  EXPECT_EQ(count('A', doc, none).pages, 1);
  // Turning on buildingForm[3] adds the 'P' group's page, giving 2, while the 'B' group stays
  // uncounted.
  none.buildingForm[3] = true;
  EXPECT_EQ(count('A', doc, none).pages, 2);
  // With the unified form also off, only the 'P' page is left: 1.
  none.unifiedForm = false;
  EXPECT_EQ(count('A', doc, none).pages, 1);
}

TEST_F(PageCount, MetricPagesCountRoomsAndModels) {
  // Unit records with 20 rooms each: 5 heading lines and 6 room lines per unit.
  auto metric = [](const char* model, const char* unit) {
    RecordBuilder r;
    r.key(kCode, model, 'U', unit);
    // Twenty rooms of 14 bytes start at offset 19, and each holds a filled room text.
    for (int i = 0; i < 20; ++i) r.at(19 + i * 14, "A0000000000001");
    return r.str();
  };
  const std::vector<std::string> doc = {header("001"), notes("001")};
  // Three units, each of 5 heading and 6 room lines, add two pages to the model's one.
  testsupport::writeRecords(file("nmA123.dat"),
                            {metric("001", "001"), metric("001", "002"), metric("001", "003")});
  EXPECT_EQ(count('A', doc).pages, 1 + 2);
  // The driver prints the models up to the header's count, each from its own
  // page and only the first run of its records.
  testsupport::writeRecords(file("nmA123.dat"), {metric("001", "001"), metric("002", "001")});
  // Model 002's record lies past the header's count of 001, so only model 001's unit adds a page.
  EXPECT_EQ(count('A', doc).pages, 1 + 1);
  const std::vector<std::string> twoModels = {header("001", "002"), notes("001"), header("002", "002"),
                                              notes("002")};
  // Each model gets its own metric page: two model pages plus one metric page each.
  EXPECT_EQ(count('A', twoModels).pages, 2 + 1 + 1);
  testsupport::writeRecords(file("nmA123.dat"), {metric("001", "001"), metric("002", "001"),
                                                 metric("001", "002"), metric("003", "001")});
  // The second run of model 001's records and model 003, which lies past the count, add nothing.
  EXPECT_EQ(count('A', twoModels).pages, 2 + 1 + 1);
  testsupport::writeRecords(file("nmA123.dat"), {metric("002", "001")});
  // With only model 002's record present, one metric page is added.
  EXPECT_EQ(count('A', twoModels).pages, 2 + 1);
  engine::PrecountScope noMetric;
  noMetric.metricPages = false;
  EXPECT_EQ(count('A', doc, noMetric).pages, 1);
}

TEST_F(PageCount, MetricPagesCountARowForEveryRecordOfAUnit) {
  // One unit in 40 records of one room: the heading and 24 further rows on
  // the first page, the other 15 rows on a second.
  RecordBuilder sparse;
  // Only the first of the 20 rooms is filled, and the rest are blank apart from zeros.
  sparse.key(kCode, "001", 'U', "001").at(19, "A0000000000001");
  for (int i = 1; i < 20; ++i) sparse.at(19 + i * 14, " 0000000000000");
  testsupport::writeRecords(file("nmA123.dat"), std::vector<std::string>(40, sparse.str()));
  EXPECT_EQ(count('A', {header("001"), notes("001")}).pages, 1 + 2);
  // 25 records fill the first page exactly, so the 26th opens a second page.
  testsupport::writeRecords(file("nmA123.dat"), std::vector<std::string>(25, sparse.str()));
  EXPECT_EQ(count('A', {header("001"), notes("001")}).pages, 1 + 1);
  testsupport::writeRecords(file("nmA123.dat"), std::vector<std::string>(26, sparse.str()));
  EXPECT_EQ(count('A', {header("001"), notes("001")}).pages, 1 + 2);
}

TEST_F(PageCount, PreviousDocumentsOnlyForVariations) {
  auto prev = [](char kind, const char* model, char letter, char type) {
    // The kind letter is the fifth key argument, so one file holds previous records of both kind
    // 'A' and kind 'V'.
    return RecordBuilder().key(kCode, model, letter, "001", kind).type(type).str();
  };
  testsupport::writeRecords(file("NCP123.DAT"), {prev('A', "001", 'A', '1'), prev('A', "001", 'I', '2'),
                                                 prev('A', "001", 'N', '9'), prev('V', "002", 'A', '1'),
                                                 prev('V', "002", 'U', '3'), prev('V', "002", 'N', '9')});
  const std::vector<std::string> v = {header("000", "000"), holder("000"), notes("000")};
  // A variation adds two previous-document pages to its own one.
  EXPECT_EQ(count('V', v).pages, 1 + 2);
  const std::vector<std::string> a = {header("001"), holder("001"), notes("001")};
  // The same file adds nothing to a kind 'A' document.
  EXPECT_EQ(count('A', a).pages, 1);
}

TEST_F(PageCount, ReadFailuresAreReported) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    const char* message;
  };
  // A document that ends before its units, or holds no record of model 001, fails with the read
  // message. One that ends inside a unit fails as incomplete data.
  const Case cases[] = {
      {"header only", {header("001")}, "Errore di lettura su file - Retcode:10"},
      {"ends after the holders", {header("001"), holder("001")}, "Errore di lettura su file - Retcode:10"},
      {"ends inside a unit", {header("001"), holder("001"), unit("001")}, "Dati incompleti"},
      {"model not in the file", {header("002")}, "Errore di lettura su file - Retcode:10"},
  };
  for (const auto& c : cases) {
    const auto o = count('A', c.records);
    EXPECT_EQ(o.status, "0001") << c.what;
    EXPECT_EQ(o.message, c.message) << c.what;
  }
  // These messages leave the rest of the field as it was.
  const auto kept = count('A', {header("001"), holder("001"), unit("001")}, {}, '#');
  EXPECT_EQ(kept.message, "Dati incompleti");
  const auto keptRead = count('A', {header("001")}, {}, '#');
  EXPECT_EQ(keptRead.message, "Errore di lettura su file - Retcode:10");

  fs::remove(file("NCA123.DAT"));
  // No file is written this time, so opening the document fails.
  const auto missing = count('A', {});
  EXPECT_EQ(missing.status, "0001");
  EXPECT_EQ(missing.message, "Errore su openfile - Retcode:35");
}

}  // namespace
