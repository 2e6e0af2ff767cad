// The page pre-count of previous documents against the pages the printer
// opens, for generated archives of every shape.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/GeneratedDocuments.h"
#include "engine/previous_documents/PagesFixture.h"

namespace {

using pdtest::PagesTest;
using testsupport::RecordBuilder;

std::string n3(int n) {
  char s[4];
  std::snprintf(s, sizeof s, "%03d", n);
  return s;
}

class PreviousPageCount : public PagesTest {
 protected:
  std::int32_t counted() const { return countedPages(dir_ / "work" / "OUT" / "NCV123.DAT", "000", '9'); }

  static void generated(std::mt19937& rng, int index, std::vector<std::string>& recs) {
    testsupport::generatedPreviousDocument(rng, index, recs);
  }
};

TEST_F(PreviousPageCount, TotalIsThePagesPrintedForGeneratedArchives) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> recs;
    const int documents = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int d = 0; d < documents; ++d) generated(rng, d, recs);
    std::shuffle(recs.begin(), recs.end(), rng);
    writeArchive(recs);
    const std::int32_t total = counted();
    std::filesystem::remove(record_);
    job_.setOk();
    heading_.reset();
    ASSERT_EQ(run(), "0000") << message();
    ASSERT_EQ(total, pages());
  }
}

// A unit whose only reference record has every group empty still starts its
// reference column: after a page filled by its utilities the new page gets
// no units heading, only the address line, and the count must agree.
TEST_F(PreviousPageCount, EmptyReferenceRecordBesideUtilitiesThatFillThePage) {
  const char kind = 'V';
  std::vector<std::string> recs{header(kind, "555")};
  for (const char* n : {"001", "002", "003", "004"}) recs.push_back(person(kind, "555", n, "ROSSI", "MARIO"));
  recs.push_back(unit(kind, "555", "001"));
  auto empty4 = part(kind, "555", 'C', "001", '4').at(11, "00001");
  for (int g = 0; g < 10; ++g) empty4.at(29 + 20 * g, "0000");
  recs.push_back(empty4);
  for (int r = 0; r < 2; ++r) {
    auto b = part(kind, "555", 'C', "001", '5').at(11, "0002" + std::to_string(r));
    for (int g = 0; g < 9; ++g) b.at(30 + 21 * g, "0000");
    for (int g = 0; g < (r == 0 ? 9 : 5); ++g) b.at(17 + 21 * g, "C");
    recs.push_back(b);
  }
  for (int r = 1; r <= 5; ++r) {
    auto b = part(kind, "555", 'D', n3(r).c_str(), '8');
    for (int g = 0; g < 7; ++g) b.at(17 + 32 * g, "A01").at(29 + 32 * g, "0000");
    recs.push_back(b);
  }
  recs.push_back(part(kind, "555", 'Z', "001", '9').at(17, "NOTE"));
  writeArchive(recs);
  const std::int32_t total = counted();
  ASSERT_EQ(run(), "0000") << message();
  // Page 1 ends with the fourteenth utility at row 43; page 2 holds the
  // address line, 35 common parts under their heading (row 38) and the notes.
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(total, pages());
}

}  // namespace
