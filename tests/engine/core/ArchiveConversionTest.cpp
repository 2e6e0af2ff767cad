// Archive conversion over a small archive and history file built here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/ArchiveConversion.h"
#include "engine/runtime/Field.h"
#include "engine/runtime/IndexedFile.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/TestFolder.h"

namespace fs = std::filesystem;
using testsupport::makeRecord;

namespace {

// A record of document `doc` (positions 0-6) with the rest of its key.
std::string rec(const std::string& doc, const std::string& rest, char type = 'X',
                std::initializer_list<std::pair<std::size_t, std::string_view>> more = {}) {
  // A 350-character record: doc at 0-6, the rest of the key at 7-15 and the type at 16. Each pair
  // in `more` then overwrites its own width at its position.
  std::string r = makeRecord({{0, doc}, {7, rest}, {16, std::string(1, type)}}, 350);
  for (const auto& [at, value] : more) r.replace(at, value.size(), value);
  return r;
}
std::string header(const std::string& doc, std::string_view dateAt17, std::string_view dateAt78 = "") {
  // A document's header: key rest "A00000000", type '1', a date at 17 and optionally one at 78;
  // the default empty dateAt78 replaces nothing.
  return rec(doc, "A00000000", '1', {{17, dateAt17}, {78, dateAt78}});
}

class ArchiveConversion : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = testsupport::freshTestFolder("archiveConversion_");
    fs::create_directories(dir_ / "DOC");
    output_ = dir_ / "uscita.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void archive(const std::string& name, const std::vector<std::string>& records) {
    // An indexed archive under DOC of 350-byte records keyed on their first 16 characters, written
    // in the order given.
    rt::IndexedFile f(dir_ / "DOC" / name, 350, {rt::KeySpec{{{0, 16}}, false}});
    ASSERT_EQ(f.open(rt::OpenMode::Output), rt::status::Ok);
    for (const auto& r : records) ASSERT_TRUE(f.write(r).successful());
    ASSERT_EQ(f.close(), rt::status::Ok);
  }
  void history(const std::string& code, std::string_view first, std::string_view second) {
    // The history file NZSB10.DAT: 149-byte records with two keys, the code at 0-5 and 30
    // characters from 6. It holds one record with first at 52, second at 59 and a value at 75.
    rt::IndexedFile f(dir_ / "NZSB10.DAT", 149, {rt::KeySpec{{{0, 6}}, false}, rt::KeySpec{{{6, 30}}, true}});
    ASSERT_EQ(f.open(rt::OpenMode::Output), rt::status::Ok);
    ASSERT_TRUE(
        f.write(makeRecord({{0, code}, {6, "STORICO"}, {52, first}, {59, second}, {75, "ST20250101"}}, 149))
            .successful());
    ASSERT_EQ(f.close(), rt::status::Ok);
  }
  // The usual archive: documents out of key order by date, one dated at 78.
  void standardFiles(const std::string& code = "ABX042", const std::string& name = "NCU042.DAT") {
    // 0AAA001 and 0BBB002 have headers dated at 17; DCCC003's header has 01012025 at 78; 0EEE005
    // has no header at all.
    archive(name, {header("0AAA001", "01012025"), rec("0AAA001", "L00000001", 'L'),
                   header("0BBB002", "31122024"), rec("0BBB002", "L00000001", 'L'),
                   rec("0BBB002", "N00000001"), header("DCCC003", "99999999", "01012025"),
                   rec("DCCC003", "N00000001"), rec("0EEE005", "N00000001")});
    history(code, "COMP001", "SECONDO VALORE 1");
  }

  struct Result {
    std::string control, message, historyValue;
  };
  // Calls convertArchive with fixed-width buffers: the code in the control area's first six
  // characters, the output path, a blank history value, and a message pre-filled with dots so
  // untouched bytes show. Two defaults for the history values and the folder with a trailing slash
  // come last. Returns the three buffers the call can write.
  Result convert(const std::string& code = "ABX042", const std::string& outputName = "") {
    char control[40], out[256], hist[10], message[60], first[7], second[16], folder[256];
    std::memset(control, ' ', sizeof control);
    std::memcpy(control, code.data(), 6);
    rt::moveField(out, outputName.empty() ? output_.string() : outputName);
    std::memset(hist, ' ', sizeof hist);
    std::memset(message, '.', sizeof message);
    rt::moveField(first, "DEF0001");
    rt::moveField(second, "DEFAULT SECONDO");
    rt::moveField(folder, dir_.string() + "/");
    engine::convertArchive(nullptr, control, out, hist, message, first, second, folder);
    return {std::string(control, sizeof control), std::string(message, sizeof message),
            std::string(hist, 10)};
  }
  std::vector<std::string> lines() const {
    // Binary mode keeps each line's bytes as written, so the 350-character check would also see a
    // carriage return.
    std::ifstream in(output_, std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  fs::path dir_, output_;
};

TEST_F(ArchiveConversion, WritesTheDocumentsInDateOrderWithTheLRecordsCompleted) {
  standardFiles();
  const Result r = convert();
  // Position 36 of the control area stays blank on success; the failure test expects '1' there.
  EXPECT_EQ(r.control.substr(36, 1), " ");
  // A message still all dots means the conversion wrote none.
  EXPECT_EQ(r.message, std::string(60, '.'));
  // The history value is the ten characters at 75 of the code's history record.
  EXPECT_EQ(r.historyValue, "ST20250101");

  const auto out = lines();
  std::vector<std::string> keys;
  for (const auto& l : out) {
    ASSERT_EQ(l.size(), 350u);
    keys.push_back(l.substr(0, 16));
  }
  // Last day of 2024 first; equal dates in the order of their documents; no header, no output.
  EXPECT_EQ(keys, (std::vector<std::string>{"0BBB002A00000000", "0BBB002L00000001", "0BBB002N00000001",
                                            "0AAA001A00000000", "0AAA001L00000001", "DCCC003A00000000",
                                            "DCCC003N00000001"}));
  // Seven lines, because 0EEE005 has no header and is left out.
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0].substr(276, 10), "ST20250101");
  EXPECT_EQ(out[0].substr(17, 8), "31122024");  // the archive's record, not the index copy
  // Only the L records, out[1] and out[4], get the history's first and second values: 7 + 16 = 23
  // characters at 276.
  for (int i : {1, 4}) EXPECT_EQ(out[i].substr(276, 23), "COMP001SECONDO VALORE 1") << i;
  for (int i : {2, 3, 5, 6}) EXPECT_EQ(out[i].substr(276, 23), std::string(23, ' ')) << i;
  // The date index built under DOC for the conversion is gone afterwards.
  EXPECT_FALSE(fs::exists(dir_ / "DOC" / "NCUWWW.DAT"));
  EXPECT_FALSE(fs::exists(dir_ / "DOC" / "NCUWWW.IDX"));
}

TEST_F(ArchiveConversion, ArchivesAreNamedByTheirCodeAndDefaultsFillBlankHistory) {
  const std::pair<const char*, const char*> names[] = {
      {"ABP042", "ABP042.DAT"}, {"XYQ123", "XYQ123.DAT"}, {"ZZZ042", "NCU042.DAT"}};
  for (const auto& [code, name] : names) {
    fs::remove_all(dir_ / "DOC");
    fs::create_directories(dir_ / "DOC");
    archive(name, {header("0AAA001", "01012025"), rec("0AAA001", "L00000001", 'L')});
    // A blank first value in the history record: the defaults are written instead, "DEF0001" plus
    // "DEFAULT SECONDO" padded to 16, giving "DEF0001DEFAULT SECONDO ".
    history(code, "", "IGNORATO");
    const Result r = convert(code);
    EXPECT_EQ(r.control.substr(36, 1), " ") << code << r.message;
    const auto out = lines();
    ASSERT_EQ(out.size(), 2u) << code;
    EXPECT_EQ(out[1].substr(276, 23), "DEF0001DEFAULT SECONDO ") << code;
  }
}

TEST_F(ArchiveConversion, EachFailureIsReportedWithItsMessageAndStatus) {
  // Each case gives a setup for the folder, the output path, the 38-character message expected and
  // its two-character status.
  struct Case {
    const char* what;
    void (*prepare)(ArchiveConversion&);
    const char* output;  // empty: the usual output file
    const char* message;
    const char* status;
  };
  const Case cases[] = {
      {"no archive", [](ArchiveConversion& t) { t.history("ABX042", "C", "S"); }, "",
       " ML-010      Errore open inp NCU00Y   ", "35"},
      {"date index cannot be created",
       [](ArchiveConversion& t) {
         t.standardFiles();
         // A directory where the date index's data file would go, so the index cannot be created.
         fs::create_directories(t.dir_ / "DOC" / "NCUWWW.DAT");
       },
       "", " ML-010      Errore open out NCU00W   ", nullptr},
      {"empty archive", [](ArchiveConversion& t) { t.archive("NCU042.DAT", {}); }, "",
       " ML-020      Errore close    NCU00Y   ", "10"},
      {"no history file",
       [](ArchiveConversion& t) { t.archive("NCU042.DAT", {header("0AAA001", "01012025")}); }, "",
       " ML-060    Errore open input STORIC   ", "35"},
      {"no history record for the code",
       [](ArchiveConversion& t) {
         t.archive("NCU042.DAT", {header("0AAA001", "01012025")});
         t.history("ABX999", "C", "S");
       },
       "", " ML-070      Errore read    STORIC    ", "23"},
      {"no header record",
       [](ArchiveConversion& t) {
         t.archive("NCU042.DAT", {rec("0AAA001", "N00000001")});
         t.history("ABX042", "C", "S");
       },
       "", " ML-070      Errore start    NCU00W   ", "23"},
      {"output folder missing", [](ArchiveConversion& t) { t.standardFiles(); },
       "/nonexistent/folder/out.txt", " ML-080      Errore open out USCITA   ", nullptr},
      {"output device full at its close", [](ArchiveConversion& t) { t.standardFiles(); }, "/dev/full",
       " ML-150      Errore close    USCITA   ", "30"},
      {"output device full while writing",
       [](ArchiveConversion& t) {
         // Thirty extra N records, numbered 10 to 39, make the write to /dev/full fail while
         // writing rather than at close, as it does for the standard files.
         std::vector<std::string> records{header("0AAA001", "01012025")};
         for (int i = 10; i < 40; ++i) records.push_back(rec("0AAA001", "N000000" + std::to_string(i)));
         t.archive("NCU042.DAT", records);
         t.history("ABX042", "C", "S");
       },
       "/dev/full", " ML-120      Errore write    USCITA   ", "30"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty folder, so no file from the previous case remains.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "DOC");
    c.prepare(*this);
    const Result r = convert("ABX042", c.output);
    // A failure sets position 36 of the control area to '1'.
    EXPECT_EQ(r.control.substr(36, 1), "1") << c.what;
    // The message holds 38 characters of text, then 11 dots left untouched, then the two-character
    // status at 49.
    EXPECT_EQ(r.message.substr(0, 38), c.message) << c.what;
    EXPECT_EQ(r.message.substr(38, 11), std::string(11, '.')) << c.what;
    if (c.status)
      EXPECT_EQ(r.message.substr(49, 2), c.status) << c.what;
    else
      EXPECT_NE(r.message.substr(49, 2), "..") << c.what;
  }
}

}  // namespace
