// One model's form as a whole: the file it reads, the header it picks, the
// pages it opens and how it fails.
#include "FormFixture.h"

namespace formtest {
namespace {

using FormFlow = FormTest;

TEST_F(FormFlow, SmallNewBuildingModelRunsFromFrontBlockToOfficeBox) {
  setKind('A');
  writeDocument({header("001").at(97, "002"), notes("001").at(17, "NOTE BREVI"), technician("001"),
                 header("002"), notes("002"), technician("002")});
  ASSERT_EQ(print("001"), "0000") << message();
  EXPECT_EQ(pages(), 1);
  EXPECT_TRUE(drawnAt(" Quadro A | ", 105, 2500));
  // Below the front block (7 rows): the empty unit block takes its address
  // row, then notes, declarations and office box follow at fixed steps.
  EXPECT_TRUE(drawnAt("Note Relative al Documento e Relazione Tecnica", 300, 1980 - 50));
  EXPECT_TRUE(drawnAt("note brevi", 120, 1980 - 100));
  EXPECT_TRUE(drawnAt("Il Dichiarante:", 160, 2060 - 460));
  EXPECT_TRUE(drawnAt(" Riservato all'Ufficio", 160, 2060 - 940));
  EXPECT_TRUE(hasBox(100, 2050 - 890, 2000, 1800 - 890));
}

TEST_F(FormFlow, VariationTakesTheFirstRecordAsHeaderAndModelZero) {
  setKind('V');
  writeDocument({header("000"), notes("000"), technician("000")});
  ASSERT_EQ(print("001"), "0000") << message();
  EXPECT_EQ(modelKey_.substr(0, 3), "000");
  EXPECT_TRUE(drawnAt(" Quadro B | ", 105, 2500));
  // The front block is 290 taller; a blank address row is left out.
  EXPECT_TRUE(drawnAt("Note Relative al Documento e Relazione Tecnica", 300, 1980 - 290));
}

TEST_F(FormFlow, FailuresLeaveTheirMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    const char* model;
    const char* message;
    int pages;
  } cases[] = {
      {"no notes record", {header("001"), technician("001")}, "001", "DATI DEL MODELLO INCOMPLETI", 1},
      {"model not in the file",
       {header("001"), notes("001"), technician("001")},
       "003",
       "DATI DEL MODELLO INCOMPLETI",
       1},
      {"no technician", {header("001"), notes("001")}, "001", "DATI DEL MODELLO INCOMPLETI", 1},
  };
  setKind('A');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record_);
    job_.setOk();
    writeDocument(c.records);
    EXPECT_EQ(print(c.model), "0001");
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(pages(), c.pages);
  }
}

TEST_F(FormFlow, TechnicianMissingLeavesOnlyTheDeclarationsFrame) {
  setKind('A');
  writeDocument({header("001"), notes("001")});
  ASSERT_EQ(print("001"), "0001");
  EXPECT_TRUE(hasBox(100, 2020 - 380, 2000, 1570 - 380));
  EXPECT_TRUE(find("Il Dichiarante:").empty());
  EXPECT_TRUE(find(" Riservato all'Ufficio").empty());
}

TEST_F(FormFlow, UnreadableDocumentFileIsAFailureNotASuccess) {
  setKind('A');
  EXPECT_EQ(print("001"), "0001");
  EXPECT_EQ(message(), "ERRORE SU FILE DA STAMPARE");
  EXPECT_EQ(pages(), 0);

  // A document code that would reach outside the work folder opens nothing.
  job_.setOk();
  writeDocument({header("001"), notes("001"), technician("001")});
  job_.code[0] = '.';
  job_.code[1] = '.';
  job_.code[2] = '/';
  EXPECT_EQ(print("001"), "0001");
  EXPECT_EQ(message(), "ERRORE SU FILE DA STAMPARE");
  EXPECT_EQ(pages(), 0);
}

TEST_F(FormFlow, FileEndingAfterTheHeaderEndsQuietly) {
  setKind('A');
  writeDocument({header("001")});
  EXPECT_EQ(print("001"), "0000");
  EXPECT_EQ(pages(), 1);
  EXPECT_TRUE(drawnAt(" Quadro A | ", 105, 2500));
  EXPECT_TRUE(find("Note Relative al Documento e Relazione Tecnica").empty());
}

}  // namespace
}  // namespace formtest
