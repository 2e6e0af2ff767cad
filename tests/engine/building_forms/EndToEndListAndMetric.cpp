// A document with its metric-data and sub-unit list files, printed by the
// installed engine (called as the batch PDF maker calls it, the work folder
// holding the side files) and read back with pdftotext -bbox.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/GeneratedDocuments.h"
#include "engine/SampleDocuments.h"
#include "engine/support/InstalledEngine.h"
#include "engine/support/PdfText.h"
#include "engine/support/RecordBuilder.h"

namespace {

using pdftext::at;
using pdftext::has;
using pdftext::Page;
using pdftext::printedTotal;
using testsupport::RecordBuilder;

class ListAndMetricEndToEnd : public enginetest::EngineTest {
 protected:
  // Prints document 951 of kind 'A'; returns the engine's result and the status.
  int print(std::string* status) { return print(testsupport::document("951", false, 1), status); }
  int print(const std::vector<std::string>& document, std::string* status, char kindLetter = 'A') {
    testsupport::writeRecords(dir_ / "OUT" / (std::string("NC") + kindLetter + "951.DAT"), document);
    enginetest::EngineCall c;
    c.kind = std::string(1, kindLetter);
    c.code = "951";
    const int rc = call(c);
    *status = c.status;
    message_ = c.message;
    return rc;
  }
  std::vector<Page> pages() { return pdftext::readWords(dir_ / "OUT" / "Orvel.PDF"); }
  void expectTotals(const std::vector<Page>& p) {
    for (std::size_t i = 0; i < p.size(); ++i)
      EXPECT_EQ(printedTotal(p[i]), static_cast<int>(p.size())) << "page " << i + 1;
  }
  // Prints a generated document; when the driver takes it whole, checks every
  // footer's total. Returns whether it did (a group may be cut short by the
  // file's end).
  bool printAndCheckTotals(const std::vector<std::string>& document, char kindLetter = 'A') {
    std::string status;
    print(document, &status, kindLetter);
    if (status != "0000") return false;
    expectTotals(pages());
    return true;
  }

  std::string message_;
};

std::string metricUnit(const char* unit, int rooms) { return testsupport::metricUnit("951", unit, rooms); }
using testsupport::listLine;

using testsupport::Dice;

void addGroupRecords(std::vector<std::string>& document, const char* model, int count, Dice& pick) {
  testsupport::addGroupRecords(document, "951", model, count, pick);
}
std::vector<std::string> metricOfDrawnModels(const char* const (&models)[3], Dice& pick) {
  return testsupport::metricOfDrawnModels("951", models, pick);
}

TEST_F(ListAndMetricEndToEnd, MetricAndListPagesAtTheirPlacesWithTheirPagesCounted) {
  std::vector<std::string> metric;
  // The first unit takes two rows, the others one: the sixth starts page 2.
  for (const char* u : {"001", "002", "003", "004", "005", "006", "007"})
    metric.push_back(metricUnit(u, std::strcmp(u, "001") == 0 ? 4 : 3));
  testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", metric);
  std::vector<std::string> list;
  for (int n = 1; n <= 30; ++n) list.push_back(listLine("0012", n));
  for (int n = 31; n <= 40; ++n) list.push_back(listLine("0099", n));
  testsupport::writeRecords(dir_ / "OUT" / "EPA951.DAT", list);

  std::string status;
  ASSERT_EQ(print(&status), 0) << message_;
  EXPECT_EQ(status, "0000");
  const auto p = pages();
  ASSERT_GE(p.size(), 5u);
  expectTotals(p);

  std::vector<std::size_t> metricPages, listPages;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (has(p[i], "LEGENDA")) metricPages.push_back(i);
    if (has(p[i], "DESCRIZIONE")) listPages.push_back(i);
  }
  ASSERT_EQ(metricPages.size(), 2u);
  // Lines of two rows: twenty on the first page, the rest of the first group
  // and the second group's block on the second, whose ninth line runs over.
  ASSERT_EQ(listPages.size(), 3u);
  EXPECT_LT(metricPages.back(), listPages.front());

  const Page& m = p[metricPages[0]];
  EXPECT_TRUE(at(m, "Unita'", 105, 2500));
  EXPECT_TRUE(at(m, "1", 426, 2500));
  EXPECT_TRUE(at(m, "12", 526, 2450));  // the unit's foglio from the document
  EXPECT_TRUE(at(m, "34", 839, 2450));
  EXPECT_TRUE(at(m, "A1", 150, 2300));
  EXPECT_TRUE(at(m, "120", 426, 2300));
  EXPECT_TRUE(at(m, "SI", 1250, 2300));
  EXPECT_TRUE(at(m, "45", 439, 2250));
  EXPECT_TRUE(at(p[metricPages[1]], "6", 426, 2500));

  const Page& l = p[listPages[0]];
  EXPECT_TRUE(at(l, "BOLZANO", 70, 2400));
  EXPECT_TRUE(at(l, "12", 1132, 2400));
  EXPECT_TRUE(at(l, "123/5", 1360, 2400));
  EXPECT_TRUE(at(l, "01/02/2024", 1850, 2400));
  EXPECT_TRUE(at(l, "1", 93, 2300));
  EXPECT_TRUE(at(l, "VIA", 135, 2300));
  EXPECT_TRUE(at(l, "APPARTAMENTO", 1500, 2300));
  EXPECT_TRUE(at(p[listPages[1]], "12", 1132, 2400));  // the group repeated
  EXPECT_TRUE(at(p[listPages[1]], "99", 1132, 1250));
  EXPECT_TRUE(at(p[listPages[2]], "99", 1132, 2400));
  EXPECT_TRUE(at(p[listPages[2]], "39", 77, 2300));  // the line printed again
  EXPECT_TRUE(at(p[listPages[2]], "CON", 1500, 2300));
  const Page& last = p[listPages.back()];
  EXPECT_TRUE(has(last, "TECNICO"));
  EXPECT_TRUE(has(last, "VRDNNA75B41A952K"));
}

// Only the first run of the model's records prints: records of a model the
// document does not have, and the model's records after them, add no page.
TEST_F(ListAndMetricEndToEnd, MetricRecordsPastTheModelsRunCountNoPage) {
  std::string other = metricUnit("001", 3);
  other.replace(4, 3, "002");
  std::vector<std::string> metric = {metricUnit("001", 3), other};
  for (const char* u : {"002", "003", "004", "005", "006", "007"}) metric.push_back(metricUnit(u, 3));
  testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", metric);
  std::string status;
  ASSERT_EQ(print(&status), 0) << message_;
  EXPECT_EQ(status, "0000");
  const auto p = pages();
  expectTotals(p);
  std::size_t metricPages = 0;
  for (const Page& page : p) metricPages += has(page, "LEGENDA") ? 1 : 0;
  EXPECT_EQ(metricPages, 1u);
}

// A unit filed as forty records of one room each: a row for each record, the
// page broken above the legend, and every footer's total the pages printed.
TEST_F(ListAndMetricEndToEnd, AUnitOfManySparseRecordsBreaksItsPagesAboveTheLegend) {
  testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", std::vector<std::string>(40, metricUnit("001", 1)));
  std::string status;
  ASSERT_EQ(print(&status), 0) << message_;
  EXPECT_EQ(status, "0000");
  const auto p = pages();
  expectTotals(p);
  std::vector<int> roomsOnPage;
  for (const Page& page : p) {
    if (!has(page, "LEGENDA")) continue;
    int rooms = 0;
    for (const auto& w : page) {
      if (w.text != "A1") continue;
      ++rooms;
      EXPECT_LT(w.yMax, pdftext::baseline(600)) << "a room over the legend";
    }
    roomsOnPage.push_back(rooms);
  }
  // The heading and 24 further rows fill the first page; the rest start the second at its top.
  ASSERT_EQ(roomsOnPage, (std::vector<int>{25, 15}));
  std::size_t second = 0;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (has(p[i], "LEGENDA")) second = i;
  EXPECT_TRUE(at(p[second], "A1", 150, 2300));
  EXPECT_TRUE(at(p[second], "A1", 150, 2300 - 14 * 50));
}

// Building-form groups whose records are of any type, and metric records of
// several models in runs: whatever the driver prints, every footer's total is
// the pages printed.
TEST_F(ListAndMetricEndToEnd, GeneratedGroupsAndMetricRunsKeepEveryFootersTotal) {
  Dice pick(11);
  int checked = 0;
  for (int d = 0; d < 16; ++d) {
    SCOPED_TRACE("document " + std::to_string(d));
    auto document = testsupport::document("951", false, 1);
    const int records = pick(0, 14);
    addGroupRecords(document, "001", records, pick);
    std::vector<std::string> metric;
    const int units = pick(0, 16);
    for (int u = 1; u <= units; ++u) {
      std::string m = metricUnit(testsupport::threeDigits(u).c_str(), pick(0, 4));
      if (pick(0, 3) == 0) m.replace(4, 3, "002");
      metric.push_back(m);
    }
    testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", metric);
    checked += printAndCheckTotals(document) ? 1 : 0;
  }
  EXPECT_GE(checked, 8);
}

// A variation's later models: each one's forms and metric records print
// after the first model's, and the total counts them.
TEST_F(ListAndMetricEndToEnd, AVariationsLaterModelsKeepEveryFootersTotal) {
  Dice pick(5);
  const char* models[] = {"000", "001", "002"};
  int checked = 0;
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE("document " + std::to_string(d));
    auto document = testsupport::document("951", true, 1, "002");
    for (int m = 0; m < 3; ++m) {
      const int records = pick(0, 8);
      addGroupRecords(document, models[m], records, pick);
    }
    const auto metric = metricOfDrawnModels(models, pick);
    testsupport::writeRecords(dir_ / "OUT" / "NMV951.DAT", metric);
    checked += printAndCheckTotals(document, 'V') ? 1 : 0;
  }
  EXPECT_GE(checked, 5);
}

// A new building of two models, and a third past the header's count that
// the driver does not print: the total counts what is printed.
TEST_F(ListAndMetricEndToEnd, ModelsUpToTheHeadersCountKeepEveryFootersTotal) {
  Dice pick(3);
  const char* models[] = {"001", "002", "003"};
  int checked = 0;
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE("document " + std::to_string(d));
    std::vector<std::string> document;
    for (const char* model : models) {
      for (std::string r : testsupport::document("951", false, 1, "002")) {
        r.replace(4, 3, model);
        document.push_back(r);
      }
      const int records = pick(0, 8);
      addGroupRecords(document, model, records, pick);
    }
    const auto metric = metricOfDrawnModels(models, pick);
    testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", metric);
    checked += printAndCheckTotals(document) ? 1 : 0;
  }
  EXPECT_GE(checked, 4);
}

TEST_F(ListAndMetricEndToEnd, EmptyOrMissingSideFilesLeaveTheirPagesOut) {
  std::string status;
  ASSERT_EQ(print(&status), 0) << message_;
  const auto plain = pages();
  ASSERT_FALSE(plain.empty());
  expectTotals(plain);

  // An empty list file is no failure; nothing of the model's metric data.
  testsupport::writeRecords(dir_ / "OUT" / "EPA951.DAT", {});
  testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", {});
  ASSERT_EQ(print(&status), 0) << message_;
  EXPECT_EQ(status, "0000");
  const auto p = pages();
  EXPECT_EQ(p.size(), plain.size());
  expectTotals(p);
}

}  // namespace
