/*
 * Tests how previous documents are ordered for listing and how their pages are drawn. Order tests
 * build list entries with listEntry and sort them with orderDocuments. Page tests write an archive
 * through PagesTest, then run index, listing and pages, or call printPreviousDocuments directly.
 * They check the text and boxes recorded by the PDF library, the page counts, and the status and
 * message left in job_.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/previous_documents/PagesFixture.h"
#include "engine/previous_documents/PreviousDocumentsList.h"
#include "engine/previous_documents/PreviousDocumentsPrinter.h"

namespace {

using formtest::Line;
using pdtest::PagesTest;

TEST(DocumentListTest, NewestFirstThenKindAndCodeUndatedKindsFirst) {
  // The first four keys carry a ddmmyyyy date straight after the key. The D entry has it 61 bytes
  // further on, and list[1] shows listEntry turning it into 20201231.
  std::vector<std::string> list = {
      engine::previous::listEntry(std::string("V200001A001000001") + "01012019"),
      engine::previous::listEntry(std::string("V100001A001000001") + "15032020"),
      engine::previous::listEntry(std::string("A300001A001000001") + "15032020"),
      engine::previous::listEntry(std::string("X400001A001000001") + "01012001"),
      engine::previous::listEntry(std::string("D500001A001000001") + std::string(61, ' ') + "31122020"),
  };
  engine::previous::orderDocuments(list);
  std::vector<std::string> order;
  // Entry bytes 1 to 4 hold the kind and code.
  for (const auto& e : list) order.push_back(e.substr(1, 4));
  EXPECT_EQ(order, (std::vector<std::string>{"X400", "D500", "A300", "V100", "V200"}));
  // From byte 8 an entry holds its date as yyyymmdd, so newer dates sort first.
  EXPECT_EQ(list[1].substr(8), "20201231");
  // X400's dated key still becomes 99999999, which puts it ahead of every dated entry.
  EXPECT_EQ(list[0].substr(8), "99999999");
}

// Two models of one document compare equal; the gap-4 pass moves the first
// model past the second, and the last pass never swaps equal entries back.
TEST(DocumentListTest, ModelsOfOneDocumentKeepTheOrderTheGapsLeave) {
  auto entry = [](const char* code, const char* model, const char* date) {
    return engine::previous::listEntry(std::string("V") + code + model + "A001000001" + date);
  };
  std::vector<std::string> list = {entry("100", "001", "01012019"), entry("100", "002", "01012019"),
                                   entry("200", "001", "01012010"), entry("300", "001", "01012011"),
                                   entry("400", "001", "01012020")};
  engine::previous::orderDocuments(list);
  std::vector<std::string> order;
  for (const auto& e : list) order.push_back(e.substr(2, 6));
  // Dates alone give 2020, the two 2019 models, 2011 and 2010; model 002 staying ahead of 001 is
  // what the gap passes leave.
  EXPECT_EQ(order, (std::vector<std::string>{"400001", "100002", "100001", "300001", "200001"}));
}

// A holder key filed twice, the second record naming its partner: the
// partner's search comes back to that very record, so every holder prints
// once and the pass ends (the printer is called here without the index
// step, which refuses a key filed twice).
TEST_F(PagesTest, HolderKeyFiledTwicePrintsEachRecordOnce) {
  // The third record repeats key 001 and names partner 002 through 'C' at 178 and "002" at 179.
  writeArchive({
      header('V', "456"),
      person('V', "456", "001", "BIANCHI", "LUCA"),
      person('V', "456", "001", "DE ROSSI", "ANNA").at(178, "C").at(179, "002"),
      person('V', "456", "002", "ROSSI", "MARIO LUIGI"),
      notesRecord('V', "456"),
  });
  heading_.titleDigit[0] = '9';
  // One entry naming kind V, code 456 and model 001, as the listing would pass it.
  engine::printPreviousDocuments("SP ", {"V456001"}, job_, heading_);
  ASSERT_EQ(std::string(job_.statusView()), "0000") << message();
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(find("Bianchi").size(), 1u);
  EXPECT_EQ(find("De rossi").size(), 1u);
  EXPECT_EQ(find("Mario luigi").size(), 1u);
  // The partner line is found once, so the second record with key 001 is drawn a single time.
  EXPECT_EQ(find("Propriet\xE0 in comunione legale con ROSSI MARIO").size(), 1u);
}

TEST_F(PagesTest, FirstPageFrontBlockHoldersAndUnitAtTheirPlaces) {
  writeArchive({
      header('V', "456"),
      person('V', "456", "001", "DE ROSSI", "ANNA").at(178, "C").at(179, "002"),
      person('V', "456", "002", "ROSSI", "MARIO LUIGI"),
      unit('V', "456", "005").at(45, "VIA ROMA  12").at(95, "000012"),
      notesRecord('V', "456"),
  });
  ASSERT_EQ(run(), "0000") << message() << "|";
  EXPECT_TRUE(drawnAt("DOCUMENTO DI PREALLINEAMENTO", 800, 2580));
  EXPECT_TRUE(hasBox(100, 2540, 2000, 2490));
  // Boxes are given as left, top, right, bottom in page units, and y falls down the page.
  EXPECT_TRUE(hasBox(100, 2490, 2000, 2190));
  // Holders: the front block took 50, the title band and strip 50 more.
  EXPECT_TRUE(hasBox(100, 2100, 2000, 2050));
  EXPECT_TRUE(drawnAt(" Quadro I | ", 105, 2060));
  EXPECT_TRUE(drawnAt("Cognome", 105, 2010));
  EXPECT_TRUE(drawnAt("De rossi", 105, 1960));
  EXPECT_TRUE(drawnAt("Propriet\xE0 in comunione legale con ROSSI MARIO", 375, 1860));
  // The partner's number 002 is printed in the first holder's block as "  2".
  EXPECT_TRUE(drawnAt("  2", 315, 1860));
  // The share comes from "000000001" at 232 and "000001" at 241, drawn as 1 over 1.
  EXPECT_TRUE(drawnAt("        1/     1", 1785, 1860));
  EXPECT_TRUE(drawnAt("Mario luigi", 545, 1760));  // the second block, 200 lower
  // The holder with no partner gets a dash in the same column.
  EXPECT_TRUE(drawnAt("-", 315, 1660));
  // Units: heading after the holders (+30), unit row 100 below its top.
  EXPECT_TRUE(drawnAt(" Quadro U | ", 105, 2110 - 530));
  EXPECT_TRUE(drawnAt("Indirizzo", 160, 2020 - 580));
  EXPECT_TRUE(drawnAt("  5", 105, 2010 - 630));
  EXPECT_TRUE(drawnAt("12  ", 460 + 26, 2010 - 630));
  EXPECT_TRUE(drawnAt("123       ", 530 + 26, 2010 - 630));
  // Either the padded or the trimmed address is accepted.
  EXPECT_TRUE(drawnAt("VIA ROMA     12            ", 160, 2020 - 680) ||
              drawnAt("VIA ROMA     12", 160, 2020 - 680));
  EXPECT_EQ(pageOf("DOCUMENTO DI PREALLINEAMENTO"), 1);
  EXPECT_EQ(heading_.titleDigit[0], '9');
  // The index is gone once the pages are printed.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "work" / "OUT" / "NCP123.ARW"));
}

TEST_F(PagesTest, TenthHolderOfTheFirstPageOpensTheNextWithItsTitleAgain) {
  writeArchive(tenHolders());
  ASSERT_EQ(run(), "0000") << message() << "|";
  // Nine holders fit on page 1, so the ninth is still there.
  EXPECT_EQ(pageOf("Cognome9"), 1);
  // Page 2 repeats the holders' title 340 higher than page 1, where the front block is not drawn.
  EXPECT_TRUE(drawnAt(" Quadro I | ", 105, 2110 + 340, 2));
  EXPECT_TRUE(drawnAt("Cognome10", 105, 2060 + 340 - 50, 2));
}

// A page break that cannot open its page ends the pass with the page
// opening's own message; nothing is drawn after it.
TEST_F(PagesTest, FailedPageBreakEndsThePassWithItsOwnMessage) {
  writeArchive(tenHolders());
  // The first page opening makes page 1, so the second call is the page break before the tenth
  // holder.
  failCalls("PdfCreatePage#2");
  EXPECT_EQ(run(), "0001");
  EXPECT_EQ(message(), "ERRORE CREAZIONE NUOVA PAGINA");
  // Nothing is drawn after the failed page opening.
  EXPECT_EQ(recordedpdf::drawingFromPage(calls(), 2), 1);
  // The tenth holder is never drawn.
  EXPECT_EQ(pageOf("Cognome10"), 0);
}

TEST_F(PagesTest, LongReferenceListGoesOnOverPagesEachEntryOnce) {
  std::vector<std::string> recs{header('V', "456"), person('V', "456", "001", "ROSSI", "MARIO"),
                                unit('V', "456", "001")};
  // Five reference records, numbered 00001 to 00005, each with ten 20-byte entries from offset 17,
  // give sections 001 to 050.
  for (int r = 0; r < 5; ++r) {
    auto b = part('V', "456", 'C', "001", '4');
    b.at(11, "0000" + std::to_string(r + 1));
    for (int g = 0; g < 10; ++g) {
      char sec[4];
      std::snprintf(sec, sizeof sec, "%03d", r * 10 + g + 1);
      b.at(17 + 20 * g, sec).at(17 + 20 * g + 3, "0001").at(17 + 20 * g + 12, "0000");
    }
    recs.push_back(b);
  }
  recs.push_back(notesRecord('V', "456"));
  writeArchive(recs);
  ASSERT_EQ(run(), "0000") << message() << "|";
  // 7 + 5 holder + 4 heading + 1 row: the first page lists 1 to 27.
  for (int i = 1; i <= 50; ++i) {
    char sec[4];
    std::snprintf(sec, sizeof sec, "%03d", i);
    const auto all = find(sec);
    ASSERT_EQ(all.size(), 1u) << sec;
    // Each section is drawn exactly once, 001 to 027 on page 1 and the rest on page 2.
    EXPECT_EQ(all[0].page, i <= 27 ? 1 : 2) << sec;
  }
  // Page 2 opens the list with a continuation label on the line where 028 is drawn.
  EXPECT_TRUE(drawnAt("segue n.  1", 105, 2010 + 340 - 100, 2));
  EXPECT_TRUE(drawnAt("028", 390, 2010 + 340 - 100, 2));
}

TEST_F(PagesTest, ListingAfterAHeadingThatFilledThePageStartsOnTheNextOnce) {
  std::vector<std::string> recs{header('V', "456")};
  // Eight holders leave room for the unit heading on page 1 but not for its listing.
  for (int i = 1; i <= 8; ++i) {
    char n[4];
    std::snprintf(n, sizeof n, "%03d", i);
    recs.push_back(person('V', "456", n, "ROSSI", "MARIO"));
  }
  recs.push_back(unit('V', "456", "001"));
  auto refs = part('V', "456", 'C', "001", '4');
  refs.at(11, "00001");
  // Two references at offsets 17 and 37, one entry slot apart.
  refs.at(17, "R01").at(20, "0001").at(29, "0000").at(37, "R02").at(40, "0001").at(49, "0000");
  recs.push_back(refs);
  recs.push_back(notesRecord('V', "456"));
  writeArchive(recs);
  ASSERT_EQ(run(), "0000") << message() << "|";
  ASSERT_EQ(find("R01").size(), 1u);
  ASSERT_EQ(find("R02").size(), 1u);
  EXPECT_EQ(find("R01")[0].page, 2);
  // The continuation label is drawn only on the line of R01, since both R01 and R02 are found
  // once.
  EXPECT_TRUE(drawnAt("segue n.  1", 105, find("R01")[0].y, 2));
}

TEST_F(PagesTest, ArchiveFailuresStopWithTheirMessages) {
  writeArchive({});
  // An empty archive stops with its own message before any page is made.
  EXPECT_EQ(run(), "0001");
  EXPECT_EQ(message(), "Archivio documenti pregressi vuoto");
  EXPECT_EQ(pages(), 0);

  // The first document without notes is incomplete.
  job_.setOk();
  // The archive has no 'Z' notes record.
  writeArchive({header('V', "456"), person('V', "456", "001", "ROSSI", "MARIO"), unit('V', "456", "001")});
  EXPECT_EQ(run(), "0001");
  EXPECT_EQ(message(), "DATI DEL MODELLO INCOMPLETI");
}

TEST_F(PagesTest, EveryModelIsPrintedBeyondTwenty) {
  std::vector<std::string> recs;
  for (int i = 1; i <= 22; ++i) {
    char code[4];
    std::snprintf(code, sizeof code, "%03d", i);
    recs.push_back(header('V', code));
    // Each document is only a header and notes, so each takes one page and 22 documents give 22
    // pages.
    recs.push_back(notesRecord('V', code));
  }
  writeArchive(recs);
  ASSERT_EQ(run(), "0000") << message() << "|";
  EXPECT_EQ(pages(), 22);
}

}  // namespace

namespace {

using pdtest::PagesTest;

TEST_F(PagesTest, CompanyNameCutWithDotsAndCommonHolderWithoutFiscalCode) {
  writeArchive({
      header('V', "456"),
      part('V', "456", 'B', "001", '2')
          .at(24, std::string(86, 'X') + "ABCD")
          .at(160, "     12345678901")
          .at(179, "000"),
      part('V', "456", 'B', "002", '2')
          .at(24, "BENI COMUNI CENSIBILI")
          .at(160, "     12345678901")
          .at(179, "000"),
      notesRecord('V', "456"),
  });
  ASSERT_EQ(run(), "0000") << message();
  EXPECT_TRUE(drawnAt("Denominazione", 105, 2010));
  // The name is title-cased and cut to 87 characters, the last being the 'a' of "ABCD", with "..."
  // added.
  EXPECT_TRUE(drawnAt("X" + std::string(85, 'x') + "a...", 105, 1960));
  // The fiscal code is drawn without its leading blanks.
  EXPECT_TRUE(drawnAt("12345678901", 1810, 1960));
  EXPECT_TRUE(drawnAt("Beni Comuni Censibili", 105, 1760));
  // The common-holder record has the same fiscal code, but it is not drawn for that holder.
  EXPECT_EQ(find("12345678901").size(), 1u);
}

// The title line holds 85 bytes here; the unified form's holds 75.
TEST_F(PagesTest, HolderTitleLineHoldsItsWidth) {
  writeArchive({
      header('V', "456"),
      part('V', "456", 'B', "001", '2')
          .at(24, "ROSSI")
          .at(159, "M")
          .at(178, "C")
          .at(179, "000")
          .at(182, std::string(50, 'T'))
          .at(249, "01 "),
      notesRecord('V', "456"),
  });
  ASSERT_EQ(run(), "0000") << message();
  // All 50 bytes from offset 182 follow the fixed text.
  EXPECT_TRUE(drawnAt("Propriet\xE0 in comunione legale con " + std::string(50, 'T'), 375, 1860));
}

TEST_F(PagesTest, IndexWhoseFirstRecordIsNoHeaderPrintsNothingAndIsDeleted) {
  // The first record is a holder, not a header.
  writeArchive({part('V', "456", 'B', "001", '2'), notesRecord('V', "456")});
  EXPECT_EQ(run(), "0000");
  // The index is deleted even though nothing was printed.
  EXPECT_EQ(pages(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "work" / "OUT" / "NCP123.ARW"));
}

TEST_F(PagesTest, TechnicianBoxThatWouldRunIntoTheFooterGoesToTheNextPage) {
  std::vector<std::string> recs{header('V', "456")};
  for (int i = 1; i <= 6; ++i) {
    char n[4];
    std::snprintf(n, sizeof n, "%03d", i);
    recs.push_back(person('V', "456", n, "ROSSI", "MARIO"));
  }
  // A type-8 record with three entries at offsets 17, 49 and 81, 32 bytes apart.
  recs.push_back(part('V', "456", 'D', "001", '8')
                     .at(17, "A01")
                     .at(29, "0000")
                     .at(49, "A02")
                     .at(61, "0000")
                     .at(81, "A03")
                     .at(93, "0000"));
  recs.push_back(notesRecord('V', "456"));
  writeArchive(recs);
  ASSERT_EQ(run(), "0000") << message();
  // The notes still fit on page 1; the technician box below them would run into the footer.
  EXPECT_TRUE(drawnAt("NOTE DEL DOCUMENTO", 120, 1980 - 1710));
  EXPECT_TRUE(drawnAt("IL TECNICO:", 105, 1950 + 340, 2));
  // The technician box opens page 2, 340 higher than it would sit on page 1.
  EXPECT_TRUE(hasBox(100, 1990 + 340, 2000, 1940 + 340));
  // The new page's heading leaves its own font: the line is still Times-Bold 9.
  for (const std::string t : {"IL TECNICO:", "GEOM. BIANCHI"}) {
    // one finds the single placement of t with its font and size.
    const auto placed = one(t);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->font, "Times-Bold") << t;
    EXPECT_EQ(placed->size, 9.0f) << t;
  }
}

}  // namespace
