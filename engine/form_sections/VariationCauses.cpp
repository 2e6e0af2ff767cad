/*
 * Joins the causes whose header flags are set into lines of at most 113 bytes, drawing each line
 * at x and stepping down 50. The fixed causes come first, in table order; then the change of use
 * and the free description, built from the header's own fields. A cause with a break position
 * starts a new line when the next free position is past it.
 */
#include "engine/form_sections/VariationCauses.h"

#include <algorithm>
#include <string>

#include "engine/core/text/FixedLine.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/FormRecords.h"

namespace engine::sections {

using namespace formrecords;

int printCauses(SectionDrawing& d, std::string_view header, CausesRules rules, int x, int y) {
  namespace variation = records::variation;
  constexpr std::size_t kWidth = 113;
  std::string line;  // the causes line up to its next free position
  auto flush = [&] {
    d.text(line, x, y);
    y -= 50;
    line.clear();
  };
  auto append = [&](std::string_view s) {
    // Text past byte 113 is cut, never wrapped: a line of 110 bytes takes only the first three
    // bytes of the next piece.
    if (line.size() < kWidth) line.append(s.substr(0, std::min(s.size(), kWidth - line.size())));
  };
  // The 1-based next free position: on a 40-byte line it is 41.
  const auto p = [&] { return line.size() + 1; };
  auto f = [&](const Field& field) { return fieldOf(header, field); };

  for (const auto& cause : variation::kCauses) {
    if ((cause.unifiedFormOnly && !rules.unifiedFormCauses) || !variation::isSet(header, cause.flag))
      continue;
    if (cause.breakBeyond != 0 && p() > cause.breakBeyond) flush();
    append(cause.text);
  }
  // The two causes built from the header's own texts.
  auto workCause = [&](const FixedLine& work) {
    const std::size_t q = work.used() + 1;
    // The built cause starts a new line when it would not fit: a work of 60 used bytes gives q 61,
    // so a line past position 52 is flushed first.
    if (kWidth - q < p()) flush();
    append(upToThreeBlanks(work.padded()));
  };
  if (variation::isSet(header, variation::UseChange)) {
    FixedLine work(110);
    work.add(" Variazione della destinazione (da ")
        .add(upToTwoBlanks(f(records::header::PreviousUse)))
        .add(" a ")
        .add(upToTwoBlanks(f(records::header::NewUse)))
        .add("),");
    workCause(work);
  }
  if (variation::isSet(header, variation::OtherVariation)) {
    FixedLine work(53);
    work.add("  ").add(upToTwoBlanks(f(records::header::FreeDescription))).add(",");
    workCause(work);
  }
  // Each cause ends in a comma, so the line's last byte, the last cause's comma, becomes a blank.
  if (!line.empty()) line.back() = ' ';  // the last comma
  if (rules.blankLastLine || !isBlank(line)) flush();
  return y;
}

}  // namespace engine::sections
