#pragma once
// Documents of random shape for the tests that hold the page count against
// the pages printed, and for the golden set: the same records on every run
// for a seed.

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/support/RecordBuilder.h"

namespace testsupport {

// The draws of generated documents.
class Dice {
 public:
  explicit Dice(unsigned seed) : rng_(seed) {}
  int operator()(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  std::mt19937 rng_;
};

// A unified form's model of document `code` with random sections: holders,
// units with their lists of references, utilities and addresses, common
// parts, notes with or without deeds, the technician.
inline std::vector<std::string> generatedForm(std::mt19937& rng, char kind, std::string_view code) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char* m = kind == 'A' ? "001" : "000";
  std::vector<std::string> recs{RecordBuilder()
                                    .key(code, m, 'A', "001")
                                    .type('A')
                                    .at(17, "01022024")
                                    .at(71, "0")
                                    .at(72, "0")
                                    .at(74, "0")
                                    .at(248, "0")
                                    .at(97, kind == 'A' ? "001" : "000")};
  const int holders = pick(0, 3) == 0 ? pick(0, 25) : pick(0, 4);
  for (int h = 1; h <= holders; ++h)
    recs.push_back(RecordBuilder()
                       .key(code, m, 'I', threeDigits(h))
                       .type('2')
                       .at(24, "ROSSI")
                       .at(159, "M")
                       .at(179, "000"));
  const int units = pick(0, 3) == 0 ? pick(0, 12) : pick(0, 3);
  for (int u = 1; u <= units; ++u) {
    const std::string n = threeDigits(u);
    RecordBuilder unit = RecordBuilder().key(code, m, 'U', n).type('3').at(28, "0001");
    if (pick(0, 2) != 0) unit.at(45, pick(0, 1) ? "VIA ROMA" : "*12345VIA MILANO");
    recs.push_back(unit);
    const int references = pick(0, 2) == 0 ? pick(0, 90) : pick(0, 8);
    const int utilities = pick(0, 2) == 0 ? pick(0, 40) : pick(0, 4);
    for (int first = 0; first < references; first += 10) {
      RecordBuilder r = RecordBuilder().key(code, m, 'U', n).type('4');
      for (int k = 0; k < 10; ++k)
        r.at(17 + 20 * k, first + k < references ? "   0012000350001REFA" : "            0000    ");
      recs.push_back(r);
    }
    for (int first = 0; first < utilities; first += 9) {
      RecordBuilder r = RecordBuilder().key(code, m, 'U', n).type('5');
      for (int k = 0; k < 9; ++k)
        r.at(17 + 21 * k, first + k < utilities ? "C   0012000370001UTLA" : "             0000    ");
      recs.push_back(r);
    }
    // A second unit line under the same key starts the lists anew.
    if (pick(0, 15) == 0) recs.push_back(RecordBuilder().key(code, m, 'U', n).type('3').at(28, "0002"));
    if (pick(0, 3) == 0) {
      RecordBuilder r = RecordBuilder().key(code, m, 'U', n).type('6');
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
    RecordBuilder r = RecordBuilder().key(code, m, 'D', threeDigits(d)).type('8');
    const int entries = pick(0, 4) == 0 ? pick(0, 7) : 7;
    for (int k = 0; k < entries; ++k) r.at(17 + 32 * k, "   0012000340001CORT");
    for (int k = entries; k < 7; ++k) r.at(17 + 32 * k + 12, "0000");
    recs.push_back(r);
  }
  // A record of no section before the notes is passed over.
  if (pick(0, 10) == 0) recs.push_back(RecordBuilder().key(code, m, 'X', "001").type('1'));
  RecordBuilder note = RecordBuilder().key(code, m, 'N', "001").type('9').at(17, "NOTE");
  if (pick(0, 1)) note.at(85, "001002MARIO ROSSI         H501RM012345IST010203000123040506").at(144, "000");
  recs.push_back(note);
  if (pick(0, 2) == 0) recs.push_back(RecordBuilder().key(code, m, 'N', "002").type('9').at(17, "SEGUITO"));
  recs.push_back(formTechnician(code, m));
  return recs;
}

// One previous document, the `index`th of an archive, with random sections;
// kinds and dates vary. Its records are appended to `recs`.
inline void generatedPreviousDocument(std::mt19937& rng, int index, std::vector<std::string>& recs) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static constexpr char kKinds[] = {'A', 'V', 'D', 'G', 'F'};
  const char kind = kKinds[pick(0, 4)];
  const std::string code = threeDigits(100 + index);
  auto rec = [&](char letter, int number, char type, int rest = 0) {
    return RecordBuilder()
        .key(code, "001", letter, threeDigits(number), kind)
        .type(type)
        .at(11, "00" + threeDigits(rest));
  };
  recs.push_back(rec('A', 1, '1').at(17, "0101201" + std::to_string(pick(0, 9))).at(78, "01012015"));
  const int holders = pick(0, 2) == 0 ? pick(0, 25) : pick(0, 4);
  for (int h = 1; h <= holders; ++h)
    recs.push_back(rec('B', h, '2').at(24, "ROSSI").at(159, "M").at(179, "000"));
  const int units = pick(0, 4);
  for (int u = 1; u <= units; ++u) {
    recs.push_back(rec('C', u, '3').at(28, "0001").at(32, "000010000"));
    const int refs = pick(0, 3) == 0 ? pick(0, 60) : pick(0, 3);
    for (int r = 0; r * 10 < refs; ++r) {
      auto b = rec('C', u, '4', 1 + r);
      for (int g = 0; g < 10 && r * 10 + g < refs; ++g)
        b.at(17 + 20 * g, "A01").at(20 + 20 * g, "0001").at(29 + 20 * g, "0000");
      recs.push_back(b);
    }
    const int utils = pick(0, 3) == 0 ? pick(0, 12) : pick(0, 2);
    for (int r = 0; r * 9 < utils; ++r) {
      auto b = rec('C', u, '5', 20 + r);
      for (int g = 0; g < 9 && r * 9 + g < utils; ++g) b.at(17 + 21 * g, "C").at(30 + 21 * g, "0000");
      recs.push_back(b);
    }
    if (pick(0, 2) == 0)
      recs.push_back(rec('C', u, '6', 40).at(17, "VIA UNO").at(85, pick(0, 1) ? "VIA DUE" : ""));
  }
  const int parts = pick(0, 2) == 0 ? pick(0, 20) : 0;
  for (int r = 0; r * 7 < parts; ++r) {
    auto b = rec('D', r + 1, '8');
    for (int g = 0; g < 7 && r * 7 + g < parts; ++g) b.at(17 + 32 * g, "A01").at(29 + 32 * g, "0000");
    recs.push_back(b);
  }
  auto notes = rec('Z', 1, '9').at(17, "NOTE").at(283, "GEOM. ROSSI");
  if (pick(0, 1)) notes.at(268, "X").at(85, "001002NOTAIO").at(144, "000");
  recs.push_back(notes);
}

// Appends `count` records of the model's group 'G', each of a drawn type,
// some with a number at 18.
inline void addGroupRecords(std::vector<std::string>& document, std::string_view code, const char* model,
                            int count, Dice& pick) {
  const char types[] = {'B', 'H', 'M', 'P', 'L', 'O', 'X'};
  for (int i = 1; i <= count; ++i) {
    RecordBuilder r;
    r.key(code, model, 'G', threeDigits(i)).type(types[pick(0, 6)]);
    if (pick(0, 1)) r.at(18, "001");
    document.push_back(r);
  }
}

// Metric records of units 001 on, each of a drawn model of `models`; the
// bound on the units is drawn again at each one.
inline std::vector<std::string> metricOfDrawnModels(std::string_view code, const char* const (&models)[3],
                                                    Dice& pick) {
  std::vector<std::string> metric;
  for (int u = 1; u <= pick(0, 10); ++u) {
    std::string m = metricUnit(code, threeDigits(u).c_str(), pick(0, 4));
    m.replace(4, 3, models[pick(0, 2)]);
    metric.push_back(m);
  }
  return metric;
}

}  // namespace testsupport
