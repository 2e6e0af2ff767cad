#include "engine/previous_documents/DocumentSequence.h"

#include <string>
#include <vector>

#include "engine/core/plans/PreviousDocumentPlan.h"
#include "engine/core/text/FieldNormalisation.h"
#include "engine/core/text/TextRules.h"
#include "engine/previous_documents/PreviousRecords.h"

namespace engine::previous {

using namespace formrecords;

namespace {

// The piece normalised over `length` bytes, up to its first double blank.
std::string normalised(std::string_view piece, std::size_t length) {
  std::string text = normaliseField(piece, length);
  text.resize(150, ' ');
  return std::string(upToTwoBlanks(text));
}

}  // namespace

void DocumentSequence::print() { planDocument(p_, *this); }

// The notes of the current '9' record: four pieces, or one line beside the
// deeds, which are kept for the deeds' table.
void DocumentSequence::notes() {
  notes_.printTitle();
  const std::string r = p_.rec().substr(0, records::kLength);
  std::vector<std::string> lines;
  if (!previousnotes::hasDeedLayout(r)) {
    // The normalisation length of each piece.
    static constexpr std::size_t kLengths[] = {150, 100, 100, 100};
    for (std::size_t i = 0; i < previousnotes::kPieces.size(); ++i)
      lines.push_back(normalised(fieldOf(r, previousnotes::kPieces[i]), kLengths[i]));
  } else {
    lines.push_back(normalised(fieldOf(r, previousnotes::NotesLine), 68));
    if (!isBlank(fieldOf(r, previousnotes::FirstDeedUnit))) notes_.keepDeeds(sections::deedRowsOf(r, p_.job));
  }
  notes_.printLines(lines);
}

void DocumentSequence::technician(const std::string& technician, bool newPage) {
  // The new page's heading sets fonts of its own: the line keeps Times-Bold 9.
  if (newPage) p_.bold9();
  const BoxSpec b{1, 100, p_.at(1990), 2000, p_.at(1940)};
  p_.boxUntested(b);
  p_.text("IL TECNICO: ", 105, b.y2 + 10);
  p_.text(technician, 350, b.y2 + 10);
}

}  // namespace engine::previous
