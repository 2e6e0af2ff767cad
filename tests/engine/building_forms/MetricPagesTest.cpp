// The metric-data pages of a model, read back from the calls made to the
// recording stand-in of the PDF library.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/building_forms/MetricPages.h"
#include "engine/building_forms/RecordingFixture.h"
#include "engine/core/records/Metric.h"

namespace listtest {
namespace {

using testsupport::RecordBuilder;
namespace entry = engine::records::unitentry;

constexpr const char* kEmptySlot = " 0000000000000";

std::string room(char type, const char* surface, const char* height) {
  return std::string(1, type) + surface + height + "0300";
}

// One record of a unit: its rooms in the first slots, the others empty.
std::string metric(const char* model, const char* unit, const char* category,
                   const std::vector<std::string>& rooms) {
  RecordBuilder r;
  r.at(0, "0123").at(4, model).at(7, "U").at(8, unit).at(11, "00000").at(16, "1").at(17, category);
  for (int k = 0; k < 20; ++k)
    r.at(19 + 14 * k, k < static_cast<int>(rooms.size()) ? rooms[k] : std::string(kEmptySlot));
  return r;
}

// sezione 3, foglio 4, numero 5, denominatore 4, subalterno 4.
std::string unitEntry(const char* unit, const char* reference) {
  return std::string("001U") + unit + reference;
}

class MetricPages : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    heading_.titleDigit[0] = '8';
    setTable({});
  }
  void writeMetric(const std::vector<std::string>& records) {
    testsupport::writeRecords(out("NMA123.dat"), records);
  }
  void setTable(const std::vector<std::string>& entries) {
    table_.assign(entry::kEntries * entry::kLength, ' ');
    for (std::size_t i = 0; i < entries.size(); ++i)
      table_.replace(entry::kLength * i, entry::kLength, entries[i]);
  }
  struct At {
    const char* text;
    int x, y;
  };
  void expectDrawn(std::initializer_list<At> texts) {
    for (const At& t : texts) EXPECT_TRUE(drawnAt(t.text, t.x, t.y));
  }
  std::string print(const char* mode = "SP0", const char* model = "001") {
    engine::printMetricPages(mode, job_, heading_, table_.data(), model);
    return status();
  }
  std::string table_;
};

TEST_F(MetricPages, UnitsWithTheirIdentificationAndRooms) {
  writeMetric({metric("001", "005", "T1",
                      {room('A', "00120", "0270"), room('H', "00035", "0149"), room('B', "00000", "0150"),
                       room('C', "01000", "0000")}),
               metric("001", "006", "C1", {})});
  setTable({unitEntry("005",
                      "A  0012001230000"
                      "0007")});
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(heading_.kind[0], 'M');
  EXPECT_EQ(heading_.titleDigit[0], '8');

  expectDrawn({{"LEGENDA - Decodifica Tipologie di Ambiente previsti:", 105, 550},
               {"F - Aree scoperte o assimilabili", 105, 200},
               {"Unita' immobiliare n.", 105, 2500},
               {"< 150 cm", 1860, 2350},
               {"5", 426, 2500},
               {"Sezione:", 105, 2450},
               {"Subalterno:", 1000, 2450},
               {"A", 250, 2450},
               {"12", 526, 2450},
               {"123", 826, 2450},
               {"7", 1239, 2450}});
  EXPECT_EQ(find("Unita' immobiliare n.")[0].font, "Times-Bold");

  // Rooms, three to a row.
  expectDrawn({{"A1", 150, 2300},
               {"120", 426, 2300},
               {"A2", 800, 2300},
               {"35", 1089, 2300},
               {"SI", 1250, 2300},
               {"B", 1450, 2300},
               {"C", 150, 2250},
               {"1000", 413, 2250}});
  EXPECT_EQ(find("A1")[0].font, "Times-Roman");
  EXPECT_EQ(find("SI").size(), 1u);     // heights 0150 and 0000 print nothing
  EXPECT_TRUE(row(2300).size() == 6u);  // a surface of zeros prints nothing

  // The box of the unit: from its top edge to its last room row.
  EXPECT_TRUE(hasLine({1, 100, 2540, 2000, 2540}));
  EXPECT_TRUE(hasLine({1, 100, 2540, 100, 2230}));
  EXPECT_TRUE(hasLine({1, 100, 2230, 2000, 2230}));
  EXPECT_TRUE(hasLine({0, 100, 2440, 2000, 2440}));

  // The next unit 330 lower: not in the table, labels only; no rooms, so its
  // box closes where its first room row would stand.
  EXPECT_TRUE(drawnAt("Unita' immobiliare n.", 105, 2170));
  EXPECT_TRUE(drawnAt("6", 426, 2170));
  EXPECT_TRUE(drawnAt("Foglio:", 400, 2120));
  EXPECT_EQ(row(2120).size(), 4u);
  EXPECT_TRUE(hasLine({1, 100, 2210, 100, 1950}));

  // Both fonts of type "TrueType", size 9.
  for (const auto& f : recordedpdf::only(calls(), "PdfCreateFont"))
    if (f.real(1) == 9.0f && f.text(0) == "Times-Bold") {
      EXPECT_EQ(f.text(2), "TrueType");
    }
}

TEST_F(MetricPages, PageBreaksBeforeAUnitAndInsideOne) {
  // Six units of one row: the sixth header finds the row counter at 30.
  std::vector<std::string> recs;
  for (int u = 1; u <= 6; ++u)
    recs.push_back(metric("001", ("00" + std::to_string(u)).c_str(), "A2", {room('B', "00010", "0200")}));
  writeMetric(recs);
  ASSERT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 2);
  EXPECT_TRUE(drawnAt("6", 426, 2500, 2));
  EXPECT_TRUE(drawnAt("LEGENDA - Decodifica Tipologie di Ambiente previsti:", 105, 550, 2));

  // One unit over five records of 20 rooms, seven rows each: the heading and
  // 24 further rows fill the page (each record's first row counted), so the
  // break comes inside the fourth record, at its fifth row.
  std::vector<std::string> rooms(20, room('D', "00010", "0200"));
  writeMetric(std::vector<std::string>(5, metric("001", "001", "A2", rooms)));
  clearCalls();
  ASSERT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 2);
  EXPECT_TRUE(drawnAt("D", 150, 1250, 1));  // the fourth record's first row
  EXPECT_TRUE(drawnAt("D", 150, 1100, 1));  // the page's last row
  EXPECT_TRUE(drawnAt("D", 150, 2300, 2));  // the breaking room in the first column
  EXPECT_TRUE(drawnAt("D", 800, 2300, 2));
  EXPECT_TRUE(hasLine({1, 100, 2540, 100, 1080}));  // closed on the first page
  EXPECT_TRUE(hasLine({0, 100, 2440, 2000, 2440}));
  // The continued part framed on its own page, not from the previous one:
  // two rows of the fourth record and the fifth record's seven.
  EXPECT_TRUE(hasLine({1, 100, 2340, 100, 1830}));
  EXPECT_TRUE(hasLine({1, 100, 2340, 2000, 2340}));
  EXPECT_FALSE(hasLine({0, 100, 2240, 2000, 2240}));
  for (const auto& l : lines()) EXPECT_FALSE(l.y1 > 2540 || l.y2 > 2540) << l.y1 << " " << l.y2;
}

TEST_F(MetricPages, WhatIsPrintedWithoutTheFileOrTheModel) {
  // No file: silent in "SP", a failure in any other mode.
  EXPECT_EQ(print("SP0"), "0000");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(print("SM0"), "0001");
  EXPECT_EQ(message(), "Archivio dei dati metrici assente");
  EXPECT_EQ(pages(), 0);

  // No record of the model, or an empty file: no page.
  writeMetric({metric("002", "001", "A2", {room('B', "00010", "0200")})});
  EXPECT_EQ(print("SP0"), "0000");
  EXPECT_EQ(message(), "");
  writeMetric({});
  EXPECT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 0);

  // Only the model's first run of records is printed.
  writeMetric({metric("001", "001", "A2", {room('B', "00010", "0200")}),
               metric("002", "002", "A2", {room('B', "00010", "0200")}),
               metric("001", "003", "A2", {room('B', "00010", "0200")})});
  EXPECT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(find("Unita' immobiliare n.").size(), 1u);
  EXPECT_TRUE(drawnAt("1", 426, 2500));
}

TEST_F(MetricPages, DrawingFailures) {
  writeMetric({metric("001", "001", "A2", {room('B', "00010", "0200")})});
  ASSERT_EQ(print(), "0000");
  // The module's first font comes after the legend, below the page opening's.
  int fonts = 0, firstFont = 0, inserts = 0, firstLabel = 0;
  bool legend = false;
  for (const auto& c : calls()) {
    if (c.name == "PdfCreateFont" && ++fonts && !firstFont && legend) firstFont = fonts;
    legend = legend || (c.name == "PdfInsertTxt" && c.text(0).rfind("LEGENDA", 0) == 0);
    if (c.name == "PdfInsertTxt" && ++inserts && !firstLabel && c.text(0) == "Sezione:") firstLabel = inserts;
  }
  const std::pair<std::string, const char*> failures[] = {
      {"PdfCreateFont#" + std::to_string(firstFont), "ERRORE IMPOSTAZIONE FONT"},
      {"PdfInsertTxt#" + std::to_string(firstLabel), "ERRORE CREAZIONE RIGA"},
  };
  for (const auto& [failing, text] : failures) {
    SCOPED_TRACE(failing);
    failCalls(failing);
    clearCalls();
    EXPECT_EQ(print(), "0001");
    EXPECT_EQ(message(), text);
    EXPECT_TRUE(find("B").empty());
  }
}

TEST_F(MetricPages, TheBlankPage) {
  ASSERT_EQ(print("SA "), "0000");  // the file is not needed
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(heading_.pageNumber(), 1);
  EXPECT_EQ(std::string(heading_.municipality, 25), std::string(25, ' '));
  EXPECT_EQ(heading_.kind[0], 'M');
  EXPECT_TRUE(hasLine({1, 100, 2540, 100, 590}));
  EXPECT_TRUE(drawnAt("Spessore dei muri:   __ tutti inferiori a 50 cm", 650, 2500));
  EXPECT_TRUE(drawnAt("             __ almeno uno superiore a 50 cm", 800, 2450));
  EXPECT_TRUE(drawnAt("F - Aree scoperte o assimilabili", 105, 200));
  const auto fields = find("_______");
  ASSERT_EQ(fields.size(), 33u * 9);
  EXPECT_TRUE(drawnAt("_______", 120, 2250));
  EXPECT_TRUE(drawnAt("_______", 1870, 650));
}

}  // namespace
}  // namespace listtest

namespace listtest {
namespace {

// Records of any bytes and lengths print without a fault.
TEST_F(MetricPages, DamagedRecordsPrintWithoutAFault) {
  unsigned seed = 99;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  setTable({unitEntry("001",
                      "A\xE8"
                      "1X012?00123AB000000Z7")});
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(f);
    std::vector<std::string> recs;
    for (int i = 0, n = 1 + static_cast<int>(next() % 40); i < n; ++i) {
      std::string r = metric("001", next() % 2 ? "001" : "002", "T1",
                             std::vector<std::string>(next() % 21, room('A', "00120", "0140")));
      r.resize(next() % 2 ? 350 : next() % 360, ' ');
      for (int k = static_cast<int>(next() % 30); k > 0 && r.size() > 8; --k) {
        char c = static_cast<char>(next() % 256);
        if (c == '\n' || c == '\r') c = ' ';
        r[8 + next() % (r.size() - 8)] = c;
      }
      recs.push_back(r);
    }
    writeMetric(recs);
    clearCalls();
    EXPECT_EQ(print(), "0000") << message();
    for (const auto& l : lines()) EXPECT_TRUE(l.y1 <= 2540 && l.y2 <= 2540);
  }
}

}  // namespace
}  // namespace listtest
