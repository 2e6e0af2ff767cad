// Quadro D's notes frame and deeds table as the two printers draw them: the
// layouts' differences as rows of tables.
#include "SectionFixture.h"

#include "engine/form_sections/NotesSection.h"

namespace sectiontest {
namespace {

using engine::sections::DrawingStyle;
using engine::sections::NotesLayout;

struct Printer {
  const char* name;
  NotesLayout notes;
  DrawingStyle style;
};
const Printer kUnified{"unified form", engine::sections::kUnifiedFormNotes,
                       engine::sections::kUnifiedFormStyle};
const Printer kPrevious{"previous documents", engine::sections::kPreviousDocumentNotes,
                        engine::sections::kPreviousDocumentStyle};

class NotesFrame : public SectionTest {};

TEST_F(NotesFrame, TakesItsRowsWhateverTheLinesFill) {
  struct Case {
    const Printer& printer;
    int frameBottom;
    std::vector<std::pair<std::string, int>> texts;  // at x 120, top down
  };
  // Below the title row, one row of 50 a line; a blank line keeps its row
  // and lines past the frame are left out.
  const Case cases[] = {
      {kUnified, 1720, {{"uno", 1930}, {"tre", 1830}, {"quattro", 1780}, {"cinque", 1730}}},
      {kPrevious, 1770, {{"uno", 1930}, {"tre", 1830}, {"quattro", 1780}}},
  };
  const std::vector<std::string> lines = {"uno", "", "tre", "quattro", "cinque", "sei"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer.name);
    fs::remove(record_);
    auto& p = page({RecordBuilder().type('9')}, c.printer.style);
    engine::sections::NotesSection notes(p, c.printer.notes);
    notes.printTitle();
    notes.printLines(lines);
    EXPECT_TRUE(hasLine({1, 100, 1970, 2000, 1970}));
    EXPECT_TRUE(hasLine({1, 100, c.frameBottom, 2000, c.frameBottom}));
    std::vector<std::pair<std::string, int>> got;
    for (const auto& t : texts())
      if (t.x == 120) got.emplace_back(t.text, t.y);
    EXPECT_EQ(got, c.texts);
    const int rows = 1 + c.printer.notes.notesLines;
    EXPECT_EQ(p.rowsUsed, rows);
    EXPECT_EQ(p.rowOffset, 50 * rows);
  }
}

class DeedsTable : public SectionTest {};

TEST_F(DeedsTable, RaiseRuleCapitalsAndUnitNumbersFollowEachPrintersLayout) {
  engine::sections::DeedRows deeds;
  deeds[0].firstUnit = "001";
  deeds[0].lastUnit = "A12";
  deeds[0].kind = "COMPRAVENDITA            ";
  deeds[0].notary = "MARIO ROSSI         ";
  deeds[0].seat = "ROMA (RM)" + std::string(43, ' ');
  deeds[0].repertory = "012345";
  deeds[0].effectiveDate = "01/02/03";
  deeds[0].volume = "IST010";
  deeds[0].registrationDate = "04/05/06";
  struct Case {
    const Printer& printer;
    int titleBoxTop;
    bool titleRule;
    std::vector<std::pair<std::string, int>> row;  // the deed's texts, left to right
    int rowY;
  };
  const Case cases[] = {
      {kUnified,
       2020,
       true,
       {{"001", 125},
        {"A12", 185},
        {"Compravendita", 245},
        {"01/02/03", 625},
        {"012345", 755},
        {"Mario Rossi", 870},
        {"Roma (RM)", 1175},
        {"IST010", 1695},
        {"04/05/06", 1865}},
       1830},
      // 50 higher, the title framed above the table; unit numbers edited,
      // names as filed.
      {kPrevious,
       2070,
       false,
       {{"1  ", 151},
        {"A12", 185},
        {"COMPRAVENDITA", 245},
        {"01/02/03", 625},
        {"012345", 755},
        {"MARIO ROSSI", 870},
        {"ROMA (RM)", 1175},
        {"IST010", 1695},
        {"04/05/06", 1865}},
       1880},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer.name);
    fs::remove(record_);
    auto& p = page({RecordBuilder().type('9')}, c.printer.style);
    engine::sections::NotesSection notes(p, c.printer.notes);
    notes.keepDeeds(deeds);
    notes.printDeeds();
    EXPECT_TRUE(hasLine({1, 100, c.titleBoxTop, 100, c.titleBoxTop - 50}));
    EXPECT_TRUE(hasLine({1, 100, 2020, 100, 1720}));
    EXPECT_EQ(hasLine({0, 105, 1870, 2000, 1870}), c.titleRule);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& t : textsAt(c.rowY)) got.emplace_back(t.text, t.x);
    EXPECT_EQ(got, c.row);
    // The block takes its three rows whatever it lists.
    EXPECT_EQ(p.rowsUsed, 6);
    EXPECT_EQ(p.rowOffset, 350);
  }
}

}  // namespace
}  // namespace sectiontest
