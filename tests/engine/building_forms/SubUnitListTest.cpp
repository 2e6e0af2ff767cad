// The list of assigned sub-units and its page count, read back from the calls
// made to the recording stand-in of the PDF library.
#include <cstring>
#include <string>
#include <vector>

#include "engine/building_forms/AssignedSubUnits.h"
#include "engine/building_forms/AssignedSubUnitsPageCount.h"
#include "engine/building_forms/RecordingFixture.h"

namespace listtest {
namespace {

using testsupport::RecordBuilder;

// One record of the sub-unit list, with defaults that the first test reads back. Its drawn forms
// show that leading zeros are dropped: section "007" is drawn as "7", sheet "0012" as "12", parcel
// "001230005" as "123/5" and sub-unit "0003" as "3".
struct Entry {
  std::string section = "007", sheet = "0012", parcel = "001230005", sub = "0003";
  // House "000012" is drawn as "12", and the three floors are joined with dashes into "T-1-2".
  std::string address = "VIA ROMA", house = "000012", floors[3] = {"T   ", "0001", "0002"};
  std::string stair = "01", interior = "005", description = "APPARTAMENTO";
  // Survey "00000042" is drawn as "n.       42", and the date "01022024" as "01/02/2024".
  std::string survey = "00000042", date = "01022024";

  // The fields go at fixed offsets in a 500-character record. The address takes 28 to 78 (50
  // characters) and the description takes 101 to 401 (300 characters). The survey number and date
  // come right after the description.
  std::string line() const {
    return RecordBuilder(500)
        .at(0, "001")
        .at(8, section)
        .at(11, sheet)
        .at(15, parcel)
        .at(24, sub)
        .at(28, address)
        .at(78, house)
        .at(84, floors[0])
        .at(88, floors[1])
        .at(92, floors[2])
        .at(96, stair)
        .at(98, interior)
        .at(101, description)
        .at(401, survey)
        .at(409, date)
        .line();
  }
};

// A description of `n` words of 20 letters: one wrapped line each.
std::string words(int n) {
  // Each word is a capital letter counting up from 'A', 19 'x' and a blank, so 21 characters. For
  // n = 2 that gives "Axx…x Bxx…x ", and n = 0 gives an empty description.
  std::string d;
  for (int i = 0; i < n; ++i) d += std::string(1, static_cast<char>('A' + i)) + std::string(19, 'x') + " ";
  return d;
}

// The fixture writes the list file into OUT, runs the printer on its own job and heading areas,
// and reads back the recorded calls. It can also count pages on a copy of the job area.
class SubUnitList : public RecordingTest {
 protected:
  // Records are written in the order given. The file name carries the job code "123" that the base
  // SetUp moves into job_.code.
  void writeList(const std::vector<Entry>& entries) {
    std::vector<std::string> lines;
    for (const auto& e : entries) lines.push_back(e.line());
    testsupport::writeRecords(out("EPA123.DAT"), lines);
  }
  // Runs the list with the technician given; returns the status.
  std::string print(const char* qualification = "03", const char* province = "RM",
                    const char* number = "01234") {
    // Exactly 2, 2 and 5 bytes are copied with no terminator. Each argument must hold at least
    // that many characters, which is why a blank province is passed as "  ".
    std::memcpy(qualification_, qualification, 2);
    std::memcpy(province_, province, 2);
    std::memcpy(number_, number, 5);
    // The printer writes back into these areas. The page number advances by the pages drawn, the
    // status goes into job_, and name_ is overwritten with the joined name.
    engine::printAssignedSubUnits(
        job_.folder, job_.screenSetPrefix, job_.kind, job_.code, job_.reserved, job_.message, job_.status,
        job_.errorNumber, heading_.municipality, heading_.province, heading_.pageNumberBytes,
        heading_.pageTotalBytes, heading_.section, heading_.kind, heading_.titleDigit, heading_.checkCode,
        heading_.fiscalCode, heading_.mode, heading_.pageOpen, name_, qualification_, number_, province_);
    return status();
  }
  // The count runs on a copy of job_, so its status lands in countStatus_ and never overwrites the
  // status that print() left. n starts at -1, so a count that never sets it fails the comparison
  // with pages().
  std::int32_t count() {
    engine::PrintJobArea job = job_;
    std::int32_t n = -1;
    engine::countAssignedSubUnitPages(n, '0', "SP0", job);
    countStatus_ = std::string(job.statusView());
    return n;
  }

  // The surname fills the first 24 characters and the first name starts at offset 24. The rest is
  // padded with blanks.
  char name_[44];
  char qualification_[2];
  char number_[5];
  char province_[2];
  std::string countStatus_;

  void SetUp() override {
    RecordingTest::SetUp();
    std::memset(name_, ' ', sizeof name_);
    std::memcpy(name_, "VERDI", 5);
    std::memcpy(name_ + 24, "PAOLO", 5);
    heading_.titleDigit[0] = '6';
  }
};

// SetUp left page 4 of 9 with a page open. One list page must raise the number to 5, while the
// total and the open flag stay as they came.
TEST_F(SubUnitList, OneSubUnitFillsOnePageWithItsGroupLineAndTechnician) {
  writeList({Entry{}});
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(heading_.pageNumber(), 5);
  EXPECT_EQ(heading_.pageTotal(), 9);
  EXPECT_EQ(heading_.pageOpen[0], '1');

  // Heading block at 2450, group values at 2400, column labels at 2350.
  for (auto [text, x] : std::vector<std::pair<const char*, int>>{{" Comune", 50},
                                                                 {" Sezione", 900},
                                                                 {" Foglio", 1100},
                                                                 {" Particella", 1300},
                                                                 {" Tipo mappale", 1550},
                                                                 {" del:", 1850}})
    EXPECT_TRUE(drawnAt(text, x, 2450));
  // Column labels sit 50 below the group values at 2400, and the first list line sits another 50
  // lower at 2300.
  for (auto [text, x] : std::vector<std::pair<const char*, int>>{{" Sub.", 55},
                                                                 {" UBICAZIONE via/piazza", 130},
                                                                 {" n\xB0 civ", 975},
                                                                 {" Piani", 1150},
                                                                 {" Scala", 1310},
                                                                 {" Int.", 1405},
                                                                 {" DESCRIZIONE", 1700}})
    EXPECT_TRUE(drawnAt(text, x, 2350));
  EXPECT_TRUE(drawnAt("ROMA", 70, 2400));
  EXPECT_TRUE(drawnAt("7", 982, 2400));
  EXPECT_TRUE(drawnAt("12", 1132, 2400));
  // Parcel "001230005" splits into "123/5" with zeros dropped on both sides.
  EXPECT_TRUE(drawnAt("123/5", 1360, 2400));
  EXPECT_TRUE(drawnAt("n.       42", 1560, 2400));
  EXPECT_TRUE(drawnAt("01/02/2024", 1850, 2400));

  // The line at 2300.
  EXPECT_TRUE(drawnAt("3", 93, 2300));
  EXPECT_TRUE(drawnAt("VIA ROMA", 135, 2300));
  EXPECT_TRUE(drawnAt("12", 975, 2300));
  // Floors "T   ", "0001" and "0002" are trimmed and stripped of zeros, then joined with '-'.
  EXPECT_TRUE(drawnAt("T-1-2", 1100, 2300));
  // Staircase "01" becomes "1" and interior "005" becomes "5".
  EXPECT_TRUE(drawnAt("1", 1346, 2300));
  EXPECT_TRUE(drawnAt("5", 1447, 2300));
  EXPECT_TRUE(drawnAt("APPARTAMENTO", 1500, 2300));
  // The description, unlike the other line fields, is set in bold.
  EXPECT_EQ(find("APPARTAMENTO")[0].font, "Times-Bold");

  // The technician block under the line: base line 2240.
  EXPECT_TRUE(drawnAt(" Protocollo", 50, 2170));
  EXPECT_TRUE(drawnAt(" data", 1460, 2170));
  EXPECT_TRUE(drawnAt(" IL TECNICO", 50, 2090));
  EXPECT_TRUE(drawnAt("Codice Fiscale:", 60, 2010));
  EXPECT_TRUE(drawnAt(" firma e timbro", 1650, 2010));
  EXPECT_TRUE(drawnAt("Geom. VERDI PAOLO", 300, 2090));
  EXPECT_TRUE(drawnAt("ALBO DEI GEOMETRI DELLA PROVINCIA DI  ROMA n.  1234", 60, 2050));
  EXPECT_TRUE(drawnAt("VRDPLA70A01H501X", 300, 2010));
  // The frame of the technician block runs from 1990 up to its top rule at 2240, which is 60 below
  // the last list line at 2300.
  EXPECT_TRUE(hasLine({1, 50, 1990, 50, 2240}));
  EXPECT_TRUE(hasLine({1, 50, 2240, 2050, 2240}));
  EXPECT_TRUE(hasLine({0, 250, 2170, 500, 2170}));
  EXPECT_TRUE(hasLine({0, 1570, 2040, 2000, 2040}));
  EXPECT_TRUE(hasLine({1, 50, 2490, 50, 2040}));
  EXPECT_TRUE(hasLine({1, 2050, 2490, 2050, 2040}));
  // Rules of the heading block.
  EXPECT_TRUE(hasLine({0, 50, 2390, 2050, 2390}));
  EXPECT_TRUE(hasLine({0, 50, 2340, 2050, 2340}));
  EXPECT_TRUE(hasLine({0, 850, 2390, 850, 2490}));
  EXPECT_TRUE(hasLine({0, 120, 2340, 120, 2390}));
  // The caller gets the joined name back.
  EXPECT_EQ(std::string(name_, 44), "VERDI PAOLO" + std::string(33, ' '));

  // The list's fonts are of size 8 (the page opening has its own); only the
  // heading block's first one has the type "TrueType".
  int trueType = 0, bold = 0;
  // Fonts of any size other than 8 come from the page opening and are skipped. Every size-8 font
  // has to be either the one TrueType Times-Roman or a Times-Bold.
  for (const auto& f : recordedpdf::only(calls(), "PdfCreateFont")) {
    if (f.real(1) != 8.0f) continue;
    if (f.text(2) == "TrueType") {
      ++trueType;
      EXPECT_EQ(f.text(0), "Times-Roman");
    } else {
      ++bold;
      EXPECT_EQ(f.text(2), "Times-Bold");
    }
  }
  EXPECT_EQ(trueType, 1);
  EXPECT_GT(bold, 3);
}

// Every case starts from a blank description, so each record takes exactly one row. Case i is then
// found at 2300 - 50*i: the first at 2300 and the ninth at 1900.
TEST_F(SubUnitList, LineFieldsKeepTheirFormats) {
  struct Case {
    const char* what;
    Entry e;
    std::string text;
    int x;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change, std::string text, int x) {
    Entry e;
    e.description = "";
    change(e);
    cases.push_back({what, e, text, x});
  };
  // An address of 50 characters is cut to 42 followed by "...", while one of 45 characters is
  // drawn whole.
  add(
      "long address", [](Entry& e) { e.address = std::string(50, 'V'); }, std::string(42, 'V') + "...", 135);
  add(
      "address ending at 45", [](Entry& e) { e.address = std::string(45, 'W'); }, std::string(45, 'W'), 135);
  add(
      "house number with a letter", [](Entry& e) { e.house = "12/A  "; }, "12/A", 975);
  // A blank first floor leaves nothing before the dash and a blank last floor adds nothing, so the
  // result is "-3".
  add(
      "floors blank then 3",
      [](Entry& e) {
        e.floors[0] = "    ";
        e.floors[1] = "0003";
        e.floors[2] = "    ";
      },
      "-3", 1100);
  add(
      "floors 1 and 2",
      [](Entry& e) {
        e.floors[0] = "0001";
        e.floors[1] = "0002";
        e.floors[2] = "    ";
      },
      "1-2", 1100);
  // A sub-unit of all zeros still prints one "0", at the same x as digits.
  add(
      "sub-unit of zeros", [](Entry& e) { e.sub = "0000"; }, "0", 93);
  // A sub-unit with a letter is drawn at x 45 instead of 93, and a lettered staircase or interior
  // below also moves.
  add(
      "sub-unit with a letter", [](Entry& e) { e.sub = "12A "; }, "12A", 45);
  add(
      "staircase letter", [](Entry& e) { e.stair = "B "; }, "B", 1325);
  add(
      "interior with a letter", [](Entry& e) { e.interior = "B12"; }, "B12", 1412);
  std::vector<Entry> entries;
  for (const auto& c : cases) entries.push_back(c.e);
  writeList(entries);
  ASSERT_EQ(print(), "0000") << message();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(drawnAt(cases[i].text, cases[i].x, 2300 - 50 * static_cast<int>(i))) << cases[i].what;
}

// Rows step down 50 from 2300, so row k (from 0) sits at 2300 - 50k. Thirty-five rows end at 600
// with room for the technician block, while a 36th row at 550 pushes the block to a second page.
TEST_F(SubUnitList, PagesPrintedEqualThePagesCounted) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    int pages;
  };
  // The helper builds n copies of one record whose description has the given number of wrapped
  // lines. Zero lines gives a blank description.
  auto same = [](int n, int descriptionLines = 1) {
    Entry e;
    e.description = words(descriptionLines);
    return std::vector<Entry>(n, e);
  };
  // a is taken by value, so the result is a new vector and neither argument changes.
  auto then = [](std::vector<Entry> a, const std::vector<Entry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The record differs only in its sheet, which is enough to start a new group.
  Entry other;
  other.sheet = "0099";
  // With 34 rows before it, the new group falls at row index 34, y 600, and stays on the page.
  // With 35 rows it would start at 550 and moves to a new page, though both cases still make 2
  // pages.
  std::vector<Case> cases = {
      {"one line", same(1), 1},
      {"35 lines", same(35), 1},
      {"36 lines: the technician on a page of its own", same(36), 2},
      {"40 lines", same(40), 2},
      {"41 lines", same(41), 2},
      {"76 lines", same(76), 3},
      {"new group at 600 stays", then(same(34), {other}), 2},
      {"new group at 550 moves", then(same(35), {other}), 2},
      {"description running over the page", then(same(37), same(1, 5)), 2},
      {"blank descriptions", same(45, 0), 2},
  };
  // Mixed groups and descriptions of every length.
  unsigned seed = 7;
  // A fixed seed makes these six lists the same on every run. Their lengths run 60, 77 … 145, and
  // their expected page count of -1 means only the count is compared.
  for (int f = 0; f < 6; ++f) {
    std::vector<Entry> mixed;
    for (int i = 0; i < 60 + 17 * f; ++i) {
      // Unsigned arithmetic wraps modulo 2^32, so this step is well defined.
      seed = seed * 1103515245u + 12345u;
      Entry e;
      e.description = words(static_cast<int>(seed >> 16) % 9);
      // The divisor, redrawn for every record, is 1 to 12, so the sheet changes after runs of
      // varying length. The modulo keeps it to two digits, giving "0010" to "0099".
      e.sheet = "00" + std::to_string(10 + (i / (1 + (seed >> 20) % 12)) % 90);
      mixed.push_back(e);
    }
    cases.push_back({"mixed", mixed, -1});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeList(c.entries);
    // The old recording is removed so pages() sees only this run. The page number is reset to 0 so
    // that afterwards it must equal the pages drawn.
    clearCalls();
    heading_.setPageNumber(0);
    ASSERT_EQ(print(), "0000") << message();
    if (c.pages >= 0) {
      EXPECT_EQ(pages(), c.pages);
    }
    EXPECT_EQ(count(), pages());
    EXPECT_EQ(countStatus_, "0000");
    EXPECT_EQ(heading_.pageNumber(), pages());
  }
}

// The second record differs in section, sheet, survey and date. Zeros in the survey and date must
// print nothing.
TEST_F(SubUnitList, NewGroupsGetTheirOwnHeadingBlock) {
  Entry first;
  first.description = "";
  Entry second = first;
  second.sheet = "0099";
  second.section = "008";
  second.survey = "00000000";
  second.date = "00000000";
  // Inside the page: the block at the line position, its line 150 lower.
  writeList({first, second});
  ASSERT_EQ(print(), "0000");
  // The second group takes the row position 2250 under the first row. Its values go at 2200 and
  // its own row at 2100, 150 below the block.
  EXPECT_TRUE(drawnAt(" Comune", 50, 2250));
  EXPECT_TRUE(drawnAt("99", 1132, 2200));
  EXPECT_TRUE(drawnAt("8", 982, 2200));
  EXPECT_TRUE(drawnAt("3", 93, 2100));
  EXPECT_TRUE(hasLine({1, 50, 2290, 2050, 2290}));  // the rule above an inner block
  EXPECT_TRUE(find("n.       42").size() == 1u);    // a survey number of zeros prints nothing

  // Below 600: a new page showing the new group's values only.
  std::vector<Entry> entries(35, first);
  entries.push_back(second);
  writeList(entries);
  clearCalls();
  ASSERT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 2);
  EXPECT_TRUE(drawnAt("99", 1132, 2400, 2));
  EXPECT_TRUE(drawnAt("3", 93, 2300, 2));
  EXPECT_TRUE(drawnAt("12", 1132, 2400, 1));
  // On page 2 only the new group's sheet appears at x 1132, so the first group's values are not
  // carried over.
  for (const auto& t : texts()) EXPECT_FALSE(t.page == 2 && t.x == 1132 && t.text != "99") << t.text;
  EXPECT_TRUE(hasLine({1, 50, 250, 2050, 250}));
}

// Thirty-seven blank rows run from 2300 to 500. The long description's first three lines fit at
// 450, 400 and 350, and the last two go on over the page.
TEST_F(SubUnitList, ADescriptionCutByThePageEndGoesOnUnderTheRepeatedGroup) {
  Entry e;
  e.description = "";
  std::vector<Entry> entries(37, e);  // the next line starts at 450
  Entry longOne;
  longOne.description = words(5);
  longOne.sub = "0077";
  entries.push_back(longOne);
  writeList(entries);
  ASSERT_EQ(print(), "0000") << message();
  ASSERT_EQ(pages(), 2);
  EXPECT_TRUE(drawnAt("A" + std::string(19, 'x'), 1500, 450));
  EXPECT_TRUE(drawnAt("C" + std::string(19, 'x'), 1500, 350));
  EXPECT_TRUE(drawnAt("D" + std::string(19, 'x'), 1500, 2300, 2));
  EXPECT_TRUE(drawnAt("E" + std::string(19, 'x'), 1500, 2250, 2));
  EXPECT_TRUE(drawnAt("77", 77, 450));
  // The cut row is drawn again on the new page, under the repeated group block at 2400, before its
  // remaining lines at 2300 and 2250.
  EXPECT_TRUE(drawnAt("77", 77, 2300, 2));  // the line printed again
  // The repeated group header at 2400.
  EXPECT_TRUE(drawnAt("7", 982, 2400, 2));
  EXPECT_TRUE(drawnAt("12", 1132, 2400, 2));
  EXPECT_TRUE(drawnAt("123/5", 1360, 2400, 2));
  EXPECT_EQ(count(), 2);
}

// Alone on its page, the technician block is drawn 210 higher than under a list (Protocollo at
// 2380 against 2170), and its frame runs from 2200 to 2450.
TEST_F(SubUnitList, TheTechnicianBlockTakesAPageOfItsOwnWhenTheListEndsLow) {
  Entry e;
  e.description = "";
  writeList(std::vector<Entry>(36, e));  // the list ends at 500, 490 after the margin
  ASSERT_EQ(print(), "0000");
  ASSERT_EQ(pages(), 2);
  EXPECT_TRUE(hasLine({1, 50, 250, 2050, 250}));
  EXPECT_TRUE(drawnAt(" Protocollo", 50, 2380, 2));
  EXPECT_TRUE(drawnAt(" IL TECNICO", 50, 2300, 2));
  EXPECT_TRUE(hasLine({1, 50, 2200, 50, 2450}));
  EXPECT_FALSE(hasLine({1, 50, 2490, 50, 2250}));  // no list borders on the block's own page
  // The technician's own page does not repeat the group heading, so " Comune" is found once.
  EXPECT_TRUE(find(" Comune").size() == 1u);
}

// The register number has its leading zeros turned into blanks within five places: "00007" shows
// as "    7". A blank or unknown province leaves the province name empty, and qualification "00"
// gives no title and an empty register line.
TEST_F(SubUnitList, TechnicianLinesByQualificationAndRegister) {
  struct Case {
    const char* qualification;
    const char* province;
    const char* number;
    std::string nameLine;
    std::string registerLine;
  };
  const Case cases[] = {
      {"02", "TO", "01234", "Ing. VERDI PAOLO", "ALBO DEGLI INGEGNERI DELLA PROVINCIA DI  TORINO n.  1234"},
      {"01", "MD", "00007", "Arch. VERDI PAOLO",
       "ALBO DEGLI ARCHITETTI DEL CIRCONDARIO DI  MONDOVI' n.     7"},
      {"06", "  ", "00012", "Per. Agr VERDI PAOLO", "ALBO DEI PERITI AGRARI DELLA PROVINCIA DI   n.    12"},
      {"04", "XX", "12345", "Per. Ed. VERDI PAOLO", "ALBO DEI PERITI EDILI DELLA PROVINCIA DI   n. 12345"},
      {"09", "RM", "01234", "Geom. VERDI PAOLO",
       "IN QUALITA' DI GEOMETRA DIPENDENTE DELLA PUBBLICA AMMINISTRAZIONE"},
      {"00", "RM", "01234", " VERDI PAOLO", ""},
  };
  writeList({Entry{}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qualification);
    clearCalls();
    // The name is set again for each case because every print leaves the joined name in name_.
    std::memset(name_, ' ', sizeof name_);
    std::memcpy(name_, "VERDI", 5);
    std::memcpy(name_ + 24, "PAOLO", 5);
    ASSERT_EQ(print(c.qualification, c.province, c.number), "0000");
    EXPECT_TRUE(drawnAt(c.nameLine, 300, 2090));
    EXPECT_TRUE(drawnAt(c.registerLine, 60, 2050));
  }
  // A surname that fills its 24 characters is taken whole.
  clearCalls();
  // With no blank left after a 24-character surname, the first name is still joined with one
  // space.
  std::memcpy(name_, "ABCDEFGHIJKLMNOPQRSTUVWX", 24);
  std::memcpy(name_ + 24, "PAOLO", 5);
  print("02");
  EXPECT_TRUE(drawnAt("Ing. ABCDEFGHIJKLMNOPQRSTUVWX PAOLO", 300, 2090));
}

TEST_F(SubUnitList, FileAndDrawingFailures) {
  // No file: "0001", nothing drawn, nothing counted.
  EXPECT_EQ(print(), "0001");
  EXPECT_EQ(pages(), 0);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(countStatus_, "0001");
  EXPECT_EQ(message(), "");

  // An empty file: "0002", page number and flag as they came.
  testsupport::writeRecords(out("epa123.dat"), {});
  // The status is reset because the previous call left "0001" in job_.
  job_.setOk();
  EXPECT_EQ(print(), "0002");
  EXPECT_EQ(pages(), 0);
  EXPECT_EQ(heading_.pageNumber(), 4);
  EXPECT_EQ(heading_.pageOpen[0], '1');
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(countStatus_, "0002");

  // The list's own first font and first text, after the page opening's calls.
  writeList({Entry{}});
  job_.setOk();
  clearCalls();
  ASSERT_EQ(print(), "0000");
  // firstFont and firstText hold the call ordinals of the list's first size-8 font and of its "
  // Comune" text. The increments always give at least 1, so they never cut the condition short.
  int fonts = 0, inserts = 0, firstFont = 0, firstText = 0;
  for (const auto& c : calls()) {
    if (c.name == "PdfCreateFont" && ++fonts && !firstFont && c.real(1) == 8.0f) firstFont = fonts;
    if (c.name == "PdfInsertTxt" && ++inserts && !firstText && c.text(0) == " Comune") firstText = inserts;
  }
  // The failures target calls two past those ordinals, so each one strikes after the list has
  // started drawing.
  const std::pair<std::string, const char*> failures[] = {
      {"PdfCreateFont#" + std::to_string(firstFont + 2), "Errore nella CREATEFONT"},
      {"PdfInsertTxt#" + std::to_string(firstText + 2), "Errore nella INSETTXT"},
  };
  for (const auto& [failing, text] : failures) {
    SCOPED_TRACE(failing);
    job_.setOk();
    failCalls(failing);
    clearCalls();
    EXPECT_EQ(print(), "0001");
    EXPECT_EQ(message(), text);
    EXPECT_EQ(find(" firma e timbro").size(), 0u);  // the list stops there
  }

  // A page that could not be opened gets nothing drawn on it.
  job_.setOk();
  // With page creation failing, the status is "0001" and no heading is drawn.
  failCalls("PdfCreatePage");
  clearCalls();
  EXPECT_EQ(print(), "0001");
  EXPECT_TRUE(find(" Comune").empty());
}

// With mode "SA" no records are read and no page is created. Labels are drawn on the page already
// open at y values around 0: heading at 0, column labels at -100, technician labels at 20 and 180.
TEST_F(SubUnitList, ABlankFormDrawsHeadingsAndTechnicianLabelsOnTheOpenPage) {
  engine::moveField(heading_.mode, "SA");
  EXPECT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 0);
  EXPECT_TRUE(drawnAt(" Comune", 50, 0, 0));
  EXPECT_TRUE(drawnAt(" Sub.", 55, -100, 0));
  EXPECT_TRUE(drawnAt(" Protocollo", 50, 20, 0));
  EXPECT_TRUE(drawnAt(" firma e timbro", 1650, 180, 0));
  EXPECT_TRUE(hasLine({1, 50, 0, 2050, 0}));  // the technician frame at its table y
  EXPECT_TRUE(find("ROMA").empty());
}

}  // namespace
}  // namespace listtest

namespace listtest {
namespace {

// Lines of any bytes and lengths, as a damaged or foreign file would hold:
// the list is printed without a fault and its pages are those counted.
TEST_F(SubUnitList, DamagedLinesPrintAsManyPagesAsCounted) {
  unsigned seed = 12345;
  // The step returns the upper 24 bits of the new seed.
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(f);
    std::vector<std::string> lines;
    // Each file holds 1 to 70 records.
    const int n = 1 + static_cast<int>(next() % 70);
    for (int i = 0; i < n; ++i) {
      std::string l = Entry{}.line();
      // Half the records keep 500 characters. The other half get any length from 0 to 519, shorter
      // or longer than a record.
      l.resize(next() % 2 ? 500 : next() % 520, ' ');
      for (int k = static_cast<int>(next() % 40); k > 0 && !l.empty(); --k) {
        char c = static_cast<char>(next() % 256);
        // Line breaks are replaced so that each damaged record still reads as one line of the
        // file.
        if (c == '\n' || c == '\r') c = '0';
        l[next() % l.size()] = c;
      }
      // About a third of long enough records get their 300-character description filled with one
      // letter and no blanks.
      if (next() % 3 == 0 && l.size() > 401)
        l.replace(101, 300, std::string(300, static_cast<char>('a' + next() % 3)));
      lines.push_back(l);
    }
    testsupport::writeRecords(out("EPA123.DAT"), lines);
    clearCalls();
    // Status and page number are reset each round so that the print starts clean and pages() can
    // be compared with the count.
    job_.setOk();
    heading_.setPageNumber(0);
    ASSERT_EQ(print(), "0000") << message();
    EXPECT_EQ(count(), pages());
  }
}

}  // namespace
}  // namespace listtest
