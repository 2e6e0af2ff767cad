// The line of variation causes as the two printers join and print it: the
// causes only the unified form reads, and the last line that holds none.
#include "SectionFixture.h"

#include "engine/form_sections/VariationCauses.h"

namespace sectiontest {
namespace {

using engine::sections::CausesRules;
using engine::sections::kPreviousDocumentCauses;
using engine::sections::kUnifiedFormCauses;

class VariationCauses : public SectionTest {};

TEST_F(VariationCauses, JoinBreakAndEndAsEachPrinterHasThem) {
  struct Case {
    const char* name;
    CausesRules rules;
    std::vector<std::size_t> flags;                  // header offsets set to '1'
    std::vector<std::pair<std::string, int>> lines;  // at x 300
    int below;
  };
  const std::string fiveCauses =
      " divisione, frazionamento per trasferimento diritti, fusione, ampliamento, demolizione totale,";
  const Case cases[] = {
      {"no cause, unified form", kUnifiedFormCauses, {}, {}, 2300},
      {"no cause, previous documents", kPreviousDocumentCauses, {}, {{" ", 2300}}, 2250},
      // P is 95 after five causes, above the limits of flags 61 and 62: the
      // first five keep their last comma, the last line loses its own.
      {"a line full, unified form",
       kUnifiedFormCauses,
       {56, 57, 58, 59, 60, 61, 62},
       {{fiveCauses, 2300}, {" demolizione parziale, diversa distribuzione degli spazi interni", 2250}},
       2200},
      {"a line full, previous documents",
       kPreviousDocumentCauses,
       {56, 57, 58, 59, 60, 61, 62},
       {{fiveCauses, 2300}, {" demolizione parziale, diversa distribuzione degli spazi interni", 2250}},
       2200},
      // The previous documents keep other flags at 69, 73 and 75.
      {"unified form causes, unified form",
       kUnifiedFormCauses,
       {69, 73},
       {{"per presentazione di planimetria mancante,per modifica d'identificativo", 2300}},
       2250},
      {"unified form causes, previous documents", kPreviousDocumentCauses, {69, 73}, {{" ", 2300}}, 2250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record_);
    std::string header(350, '0');
    for (std::size_t flag : c.flags) header[flag] = '1';
    engine::sections::SectionDrawing drawing(job_, engine::sections::kPreviousDocumentStyle);
    EXPECT_EQ(engine::sections::printCauses(drawing, header, c.rules, 300, 2300), c.below);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& t : texts()) got.emplace_back(t.text, t.y);
    EXPECT_EQ(got, c.lines);
  }
}

}  // namespace
}  // namespace sectiontest
