// The page total counted before printing against the pages the form prints,
// over generated documents of every shape: the footer's "di N" must be the
// pages there are.
#include <random>

#include "FormFixture.h"

namespace formtest {
namespace {

std::string number3(int n) {
  char s[8];
  std::snprintf(s, sizeof s, "%03d", n % 1000);
  return s;
}

class PageFlow : public FormTest {
 protected:
  std::int32_t counted() const { return countedPages(documentPath(job_.kind[0]), "001", '0'); }

  // A document of one model with random sections.
  static std::vector<std::string> generated(std::mt19937& rng, char kind) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* m = kind == 'A' ? "001" : "000";
    std::vector<std::string> recs{header(m).at(97, kind == 'A' ? "001" : "000")};
    const int holders = pick(0, 3) == 0 ? pick(0, 25) : pick(0, 4);
    for (int h = 1; h <= holders; ++h)
      recs.push_back(RecordBuilder().key(kCode, m, 'I', number3(h)).type('2').at(24, "ROSSI").at(159, "M").at(179, "000"));
    const int units = pick(0, 3) == 0 ? pick(0, 12) : pick(0, 3);
    for (int u = 1; u <= units; ++u) {
      const std::string n = number3(u);
      RecordBuilder unit = RecordBuilder().key(kCode, m, 'U', n).type('3').at(28, "0001");
      if (pick(0, 2) != 0) unit.at(45, pick(0, 1) ? "VIA ROMA" : "*12345VIA MILANO");
      recs.push_back(unit);
      const int references = pick(0, 2) == 0 ? pick(0, 90) : pick(0, 8);
      const int utilities = pick(0, 2) == 0 ? pick(0, 40) : pick(0, 4);
      for (int first = 0; first < references; first += 10) {
        RecordBuilder r = RecordBuilder().key(kCode, m, 'U', n).type('4');
        for (int k = 0; k < 10; ++k)
          r.at(17 + 20 * k, first + k < references ? "   0012000350001REFA" : "            0000    ");
        recs.push_back(r);
      }
      for (int first = 0; first < utilities; first += 9) {
        RecordBuilder r = RecordBuilder().key(kCode, m, 'U', n).type('5');
        for (int k = 0; k < 9; ++k)
          r.at(17 + 21 * k, first + k < utilities ? "C   0012000370001UTLA" : "             0000    ");
        recs.push_back(r);
      }
      // A second unit line under the same key starts the lists anew.
      if (pick(0, 15) == 0) recs.push_back(RecordBuilder().key(kCode, m, 'U', n).type('3').at(28, "0002"));
      if (pick(0, 3) == 0) {
        RecordBuilder r = RecordBuilder().key(kCode, m, 'U', n).type('6');
        const int entries = pick(0, 3);
        // A '#' address with no civic number prints no line.
        const char* civics[] = {"000012", "000000", "      "};
        for (int k = 0; k < entries; ++k)
          r.at(17 + 68 * k, pick(0, 3) ? "VIA VERDI" : "#1234567").at(67 + 68 * k, civics[pick(0, 2)]);
        recs.push_back(r);
      }
    }
    const int commonRecords = pick(0, 2) == 0 ? pick(0, 8) : pick(0, 1);
    for (int d = 1; d <= commonRecords; ++d) {
      RecordBuilder r = RecordBuilder().key(kCode, m, 'D', number3(d)).type('8');
      const int entries = pick(0, 4) == 0 ? pick(0, 7) : 7;
      for (int k = 0; k < entries; ++k) r.at(17 + 32 * k, "   0012000340001CORT");
      for (int k = entries; k < 7; ++k) r.at(17 + 32 * k + 12, "0000");
      recs.push_back(r);
    }
    // A record of no section before the notes is passed over.
    if (pick(0, 10) == 0) recs.push_back(RecordBuilder().key(kCode, m, 'X', "001").type('1'));
    RecordBuilder note = notes(m).at(17, "NOTE");
    if (pick(0, 1)) note.at(85, "001002MARIO ROSSI         H501RM012345IST010203000123040506").at(144, "000");
    recs.push_back(note);
    if (pick(0, 2) == 0) recs.push_back(notes(m).at(8, "002").at(17, "SEGUITO"));
    recs.push_back(technician(m));
    return recs;
  }
};

TEST_F(PageFlow, CountedTotalIsThePagesPrintedForGeneratedDocuments) {
  std::mt19937 rng(20240201);
  for (int i = 0; i < 300; ++i) {
    const char kind = i % 3 == 2 ? 'V' : 'A';
    setKind(kind);
    const auto recs = generated(rng, kind);
    writeDocument(recs);
    fs::remove(record_);
    job_.setOk();
    heading_.reset();
    heading_.kind[0] = kind;
    ASSERT_EQ(print("001"), "0000") << message();
    const int printed = pages();
    ASSERT_EQ(counted(), printed) << "document " << i << " of kind " << kind << ", " << recs.size() << " records";
  }
}

}  // namespace
}  // namespace formtest
