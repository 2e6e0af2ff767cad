#pragma once
// Quadro D's notes frame and the table of the deeds the holders' registration
// rests on, in the unified form and in the previous documents. The printers
// take the notes' lines and the deeds from their own records; the layout says
// where the two draw them differently.

#include <span>
#include <string>

#include "engine/core/plans/PreviousDocumentRows.h"
#include "engine/core/plans/UnifiedFormRows.h"
#include "engine/form_sections/DeedRows.h"
#include "engine/form_sections/SectionPage.h"

namespace engine::sections {

struct NotesLayout {
  int notesLines;  // the notes frame's rows, whatever the notes fill
  // The deeds' title, column headings and rows stand this much higher, the
  // title framed above the table rather than inside it.
  int deedsRaise;
  bool deedsTitleRule;    // a thin line under the deeds' title
  bool capitals;          // deed kind, notary and seat in initial capitals
  bool editsUnitNumbers;  // an all-digit unit number is zero-suppressed in 3
};
inline constexpr NotesLayout kUnifiedFormNotes{formrows::kNotesLines, 0, true, true, false};
inline constexpr NotesLayout kPreviousDocumentNotes{previous::kPreviousNotesLines, 50, false, false, true};

class NotesSection {
 public:
  NotesSection(SectionPage& page, NotesLayout layout) : p_(page), layout_(layout) {}

  // The notes' frame and title row.
  void printTitle();
  // The notes' lines from the frame's first row down, a blank one leaving its
  // row empty; the frame's rows are counted whatever the lines fill.
  void printLines(std::span<const std::string> lines);
  // The deeds the next printDeeds prints.
  void keepDeeds(const DeedRows& rows) { deeds_ = rows; }
  void printDeeds();

 private:
  void printDeedRow(const DeedRow& row);

  SectionPage& p_;
  NotesLayout layout_;
  DeedRows deeds_;
};

}  // namespace engine::sections
