#include <string>
#include <vector>

#include "engine/previous_documents/PagesFixture.h"

namespace {

using formtest::Line;
using pdtest::PagesTest;

bool hasLine(const std::vector<Line>& lines, const Line& l) {
  for (const auto& x : lines)
    if (x == l) return true;
  return false;
}

// A new building with no holders or units: the empty unit block, then common
// parts, notes with a deed, the deed block and the technician, all on page 1.
TEST_F(PagesTest, CommonPartsNotesDeedsAndTechnicianFollowEachOther) {
  writeArchive({
      header('A', "456"),
      part('A', "456", 'D', "001", '8').at(17, "A01001200123000000011T  ").at(49, "   0013000010000    "),
      part('A', "456", 'Z', "001", '9')
          .at(17, "NOTE   DEL  DOCUMENTO")
          .at(268, "X")
          .at(85, "001002NOTAIO ROSSI        Z999RM000123ATC010120000012030220")
          .at(144, "000")
          .at(283, "GEOM. BIANCHI"),
  });
  ASSERT_EQ(run(), "0000") << message();
  // Common parts from row offset 100: band, title, headings 30 below their table y.
  EXPECT_TRUE(hasBox(100, 1920, 2000, 1870));
  EXPECT_TRUE(drawnAt(" Quadro D | ", 105, 1880));
  EXPECT_TRUE(drawnAt("Beni Comuni non Censibili", 300, 1880));
  EXPECT_TRUE(drawnAt(" Sez.", 105, 1830));
  EXPECT_TRUE(drawnAt("A01", 105, 1780));
  EXPECT_TRUE(drawnAt("12  ", 205 + 26, 1780));
  EXPECT_TRUE(drawnAt("1T  ", 555, 1780) || drawnAt("1T", 555, 1780));
  EXPECT_TRUE(drawnAt("13  ", 205 + 26, 1730));
  // Ended at the third group: 80 more, and the bottom edge at the last row's foot.
  EXPECT_TRUE(hasLine(lines(), Line{1, 2000, 1720, 100, 1720}));
  // Notes from row offset 330.
  EXPECT_TRUE(hasBox(100, 1690, 2000, 1640));
  EXPECT_TRUE(hasBox(100, 1640, 2000, 1440));
  EXPECT_TRUE(drawnAt("Note Relative al Documento e Relazione Tecnica", 300, 1650));
  EXPECT_TRUE(drawnAt("NOTE DEL DOCUMENTO", 120, 1600));
  // Deeds from row offset 610 (notes 200, then 30).
  EXPECT_TRUE(hasBox(100, 1460, 2000, 1410));
  EXPECT_TRUE(drawnAt("Estremi dei Titoli giustificativi dell'intestazione al catasto", 300, 1420));
  EXPECT_TRUE(drawnAt(" N.UIU", 105, 1370));
  EXPECT_TRUE(drawnAt("dal:", 620, 1320));
  EXPECT_TRUE(drawnAt("1  ", 125 + 26, 1270));
  EXPECT_TRUE(drawnAt("2  ", 185 + 26, 1270));
  EXPECT_TRUE(drawnAt("ATTO DI CONSEGNA", 245, 1270));
  EXPECT_TRUE(drawnAt("01/01/20", 625, 1270));
  EXPECT_TRUE(drawnAt("Z999 (RM)", 1175, 1270));
  EXPECT_TRUE(drawnAt("03/02/20", 1865, 1270));
  // The block always takes 350: the technician box below it.
  EXPECT_TRUE(hasBox(100, 1030, 2000, 980));
  EXPECT_TRUE(drawnAt("IL TECNICO:", 105, 990));
  EXPECT_TRUE(drawnAt("GEOM. BIANCHI", 350, 990));
  EXPECT_EQ(pages(), 1);
}

TEST_F(PagesTest, NotesPiecesAreNormalisedAndDeedsOnlyPrintForNewBuildings) {
  writeArchive({
      header('V', "456"),
      part('V', "456", 'Z', "001", '9').at(17, "  PRIMA   RIGA").at(97, "  42").at(268, " "),
  });
  ASSERT_EQ(run(), "0000") << message();
  // No holders; the empty unit block and the notes title take 100 below the front block.
  EXPECT_TRUE(drawnAt("PRIMA RIGA", 120, 1980 - 150));
  EXPECT_TRUE(drawnAt(std::string(98, '0') + "42", 120, 1980 - 200));
  EXPECT_TRUE(find("IL TECNICO:").empty());
}

}  // namespace
