/*
 * Checks the record layouts against the records they describe. Tables of fields and runs of slots
 * must end inside their record's length. Fields written at known offsets with the record builder
 * must read back unchanged through their layout entries, and fields past the end of a short line
 * must read as blanks. Small worked cases cover the key builders, the three-digit model number,
 * the empty-entry rules for references, common parts and utilities, and the stripping of a unit
 * address's marked prefix.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/core/DocumentKeys.h"
#include "engine/core/records/ArchiveRecords.h"
#include "engine/core/records/BuildingForm.h"
#include "engine/core/records/Metric.h"
#include "engine/core/records/Reference.h"
#include "engine/core/records/Register.h"
#include "engine/core/records/SubUnitList.h"
#include "engine/core/records/Unit.h"
#include "engine/support/RecordBuilder.h"

namespace {

using namespace engine;
using testsupport::RecordBuilder;

TEST(DocumentRecordLayout, EveryTableFieldLiesInsideTheRecord) {
  auto check = [](const auto& table) {
    // A field fits when offset + width is at most the record length, so a field ending exactly at
    // the last byte passes.
    for (const rt::Field& f : table) EXPECT_LE(f.offset + f.width, records::kLength) << f.name;
  };
  check(frame::kFields);
  check(header::kFields);
  check(header::kAttachmentCounts);
  check(technician::kFields);
}

TEST(RecordLayouts, EveryFieldLiesInsideItsRecord) {
  namespace r = engine::records;
  // Some records are checked against their own lengths rather than records::kLength.
  auto check = [](const auto& table, std::size_t length) {
    for (const r::Field& f : table) EXPECT_LE(f.offset + f.width, length) << f.name;
  };
  check(r::municipality::kFields, r::municipality::kLength);
  check(r::archived::kFields, r::kLength);
  check(r::history::kFields, r::history::kLength);
  check(r::building::fields(), r::kLength);
  check(r::buildingcontinued::fields(), r::kLength);
  check(r::unitform::fields(), r::kLength);
  check(r::unitcontinued::fields(), r::kLength);
  check(r::companysite::fields(), r::kLength);
  check(r::companysitedetail::fields(), r::kLength);
  check(r::estimate::fields(), r::kLength);
  check(r::buildingbody::fields(), r::kLength);
  check(r::buildingbodymetrics::fields(), r::kLength);
  check(r::metricdata::kFields, r::kLength);
  check(r::unitentry::kFields, r::unitentry::kLength);
  check(r::subunitlist::kFields, r::subunitlist::kLength);
  auto checkRuns = [](const auto& runs) {
    // A run of count slots, each width bytes from first, ends at first + count * width, and that
    // end must not pass the record's end.
    for (const r::SlotRun& run : runs) EXPECT_LE(run.first + run.count * run.width, r::kLength) << run.name;
  };
  checkRuns(r::building::kRuns);
  checkRuns(r::buildingcontinued::kRuns);
  checkRuns(r::unitform::kRuns);
  checkRuns(std::array{r::estimate::Rows, r::metricdata::Rooms});
  // The floors run lies in the shorter sub-unit list record, so it is checked against that
  // record's length.
  for (const r::SlotRun& run : {r::subunitlist::Floors})
    EXPECT_LE(run.first + run.count * run.width, r::subunitlist::kLength) << run.name;
}

// A field read through its layout finds the text written at its offset.
struct WrittenAt {
  rt::Field field;
  std::size_t offset;
  const char* text;
};
// The builder is taken by value, so each call writes onto its own copy.
std::string writtenAt(RecordBuilder record, std::initializer_list<WrittenAt> fields) {
  for (const WrittenAt& f : fields) record.at(f.offset, f.text);
  return record.str();
}
void expectReadBack(const std::string& r, std::initializer_list<WrittenAt> fields) {
  for (const WrittenAt& f : fields) EXPECT_EQ(rt::fieldOf(r, f.field), f.text) << f.field.name;
}

TEST(DocumentRecordLayout, HeaderFieldsReadFromTheirPositions) {
  const std::initializer_list<WrittenAt> fields = {
      {header::DeclarationType, 25, "AFF"}, {header::SuppressedUnits, 85, "000"},
      {header::ModelCount, 97, "003"},      {header::TitleFlag, 327, "1"},
      {header::Municipality, 334, "A1001"},
  };
  const std::string r = writtenAt(RecordBuilder().key("123", "001", 'A', "001").type('A'), fields);
  EXPECT_EQ(rt::fieldOf(r, frame::Key), "0123001A00100000");
  EXPECT_EQ(rt::fieldOf(r, frame::Type), std::string(1, recordtype::Header));
  EXPECT_EQ(rt::fieldOf(r, frame::DocumentCode), "123");
  EXPECT_EQ(rt::fieldOf(r, frame::PartKey), "A001");
  expectReadBack(r, fields);
  // The record builder and recordKey build the same key from the same parts.
  EXPECT_EQ(rt::fieldOf(r, frame::Key), recordKey("123", "001", 'A', "001"));
}

TEST(DocumentRecordLayout, FieldsPastTheEndOfAShortLineReadAsBlanks) {
  // The line holds 25 characters. The completion date, at offset 17 with width 8, lies wholly
  // inside it, while the model count at 97 and the municipality at 334 lie past its end and read
  // as blanks of their width.
  const std::string shortLine = "0123001A00100000A01012020";
  EXPECT_EQ(rt::fieldOf(shortLine, header::CompletionDate), "01012020");
  EXPECT_EQ(rt::fieldOf(shortLine, header::ModelCount), "   ");
  EXPECT_EQ(rt::fieldOf(shortLine, header::Municipality), "     ");
  EXPECT_EQ(rt::fieldOf("0123", technician::FiscalCode), std::string(16, ' '));
}

TEST(DocumentRecordLayout, TechnicianRecordAndItsKeyByKind) {
  EXPECT_EQ(technicianKey("123", 'A'), "0123001M00100000");
  // Kind 'V' technicians are keyed under model "000" and kind 'A' technicians under "001".
  EXPECT_EQ(technicianKey("123", 'V'), "0123000M00100000");
  const std::initializer_list<WrittenAt> fields = {
      {technician::FiscalCode, 177, "RSSMRA70A01H501Z"},
      {technician::Qualification, 193, "05"},
      {technician::RegisterNumber, 195, "01234"},
      {technician::RegisterProvince, 200, "RM"},
  };
  const std::string t = writtenAt(
      RecordBuilder().key("123", "000", 'M', "001").type('7').at(133, "ROSSI").at(157, "MARIO"), fields);
  EXPECT_EQ(rt::fieldOf(t, frame::Key), technicianKey("123", 'V'));
  // The name runs from 133 and its second part starts at 157, so "ROSSI" is padded to 24 bytes and
  // "MARIO" to 20: a 44-byte field.
  EXPECT_EQ(rt::fieldOf(t, technician::Name), "ROSSI                   MARIO               ");
  expectReadBack(t, fields);
}

}  // namespace

namespace {

// Exactly three digits give a number. Anything else, including blanks and two or four characters,
// gives -1, and modelNumberText pads the number back to three digits.
TEST(RecordRules, ModelNumberReadsOnlyThreeDigits) {
  EXPECT_EQ(engine::records::modelNumber("000"), 0);
  EXPECT_EQ(engine::records::modelNumber("042"), 42);
  EXPECT_EQ(engine::records::modelNumber("999"), 999);
  for (std::string_view bad : {"   ", "4 2", "0A1", "12", "1234"})
    EXPECT_EQ(engine::records::modelNumber(bad), -1) << bad;
  EXPECT_EQ(engine::records::modelNumberText(7), "007");
  EXPECT_EQ(engine::records::modelNumberText(120), "120");
}

// The empty-reference rule, as the page counter, the unified form and the
// previous documents all apply it.
TEST(RecordRules, EmptyReferenceIsBlankButAZeroDenominator) {
  namespace r = engine::records;
  struct Case {
    std::string_view entry;
    bool reference;
    bool commonPart;
  };
  // An entry is an empty reference only when it is blank except for "0000" at its denominator. An
  // all-blank entry is not one, though it is an empty common part once padded with 12 blanks. A
  // letter, "0001" or a trailing character makes the entry non-empty under both rules.
  const Case cases[] = {
      {"            0000    ", true, true},   {"                    ", false, true},
      {"A01         0000    ", false, false}, {"            0001    ", false, false},
      {"            0000   1", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r::reference::isEmpty(c.entry), c.reference) << c.entry;
    EXPECT_EQ(r::commonpart::isEmpty(std::string(c.entry) + std::string(12, ' ')), c.commonPart) << c.entry;
  }
  // The utility rule takes 21-byte entries of the same shape.
  EXPECT_TRUE(r::utility::isEmpty("             0000    "));
  EXPECT_FALSE(r::utility::isEmpty("C            0000    "));
}

// A unit's address loses its marked prefix: 6 bytes after '*', 8 after '#'.
TEST(RecordRules, AddressTextDropsItsMarkedPrefix) {
  // A mark found inside the text, as in "VIA *ROMA", changes nothing. An address shorter than its
  // prefix, such as "*123", leaves empty text.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"*12345VIA ROMA", "VIA ROMA"},
      {"#1234567PIAZZA DANTE", "PIAZZA DANTE"},
      {"VIA *ROMA", "VIA *ROMA"},
      {"*123", ""},
      {"", ""},
  };
  for (const auto& [address, text] : cases)
    EXPECT_EQ(engine::records::unit::addressText(address), text) << address;
}

}  // namespace
