#pragma once
// The order in which one model's unified form takes its rows after its front
// block: holders, units with their lists and addresses, common parts, notes,
// deeds, declarations and the office box. The printer draws through it and the
// page pre-count counts through it, so both break the pages alike.

#include <string>

#include "engine/core/plans/UnifiedFormRows.h"
#include "engine/core/records/Notes.h"
#include "engine/core/records/Record.h"
#include "engine/core/records/Reference.h"

namespace engine::formrows {

// `form` reads the document file and draws what its records hold (the counter
// draws nothing but takes the same rows):
//   type(), ok(), record()        the current record;
//   next()                        reads on;
//   nextInUnit()                  reads on inside a unit's records; false ends the form
//                                 (the end of the file there means missing data);
//   stopped()                     a read or a drawing failed: the form ends;
//   checkPageBreak(limit)         the page break of the rows, opening the new page;
//   holder()                      the current holder record's block;
//   unitsHeading(), unitLine(), references(), utilities(), unitLists(),
//   furtherAddresses(), unitEnd(another)                          the units;
//   commonPartsPageEnd(), commonPartsHeading(), commonPart(entry), commonPartsEnd();
//   notesSought()                 the sections have ended: the notes are sought from here;
//   notesMissing()                the file ended (or a read failed) before any notes;
//   notes(), deeds(), declarations(stopKey), officeBox().
template <typename Form>
void planUnifiedForm(SectionRows& rows, Form& form) {
  namespace type = records::recordtype;
  using records::fieldOf;

  while (form.type() == type::Holder && form.ok()) {
    form.checkPageBreak(kHolderLimit);
    form.holder();
    form.next();
  }
  rows.afterHolders();
  if (!form.ok()) return;

  // One group per unit: a '3' record with the '4' and '5' records of its part
  // key, then at most one '6'. With no unit an empty block still closes.
  for (;;) {
    if (form.type() == type::Unit) {
      const std::string partKey = fieldOf(form.record(), records::frame::PartKey);
      form.checkPageBreak(kUnitLimit);
      form.unitsHeading();
      while (form.ok() && fieldOf(form.record(), records::frame::PartKey) == partKey) {
        const char t = form.type();
        if (t == type::Unit)
          form.unitLine();
        else if (t == type::UnitReferences)
          form.references();
        else if (t == type::UnitUtilities)
          form.utilities();
        else
          break;
        if (!form.nextInUnit()) return;
      }
    }
    form.unitLists();
    if (form.type() == type::UnitAddresses && form.ok()) {
      form.furtherAddresses();
      if (!form.nextInUnit()) return;
    }
    const bool another = form.type() == type::Unit && form.ok();
    form.unitEnd(another);
    if (!another) break;
  }
  // The technician record is keyed after the record where the units stopped.
  const std::string stopKey = fieldOf(form.record(), records::frame::Key);

  const int entry = planCommonParts(
      rows, form, [&] { return form.type() == type::CommonParts && form.ok() ? &form.record() : nullptr; });
  // The gap below follows the entry the section stopped at, past the last one too.
  rows.afterCommonParts(entry, static_cast<int>(records::commonpart::Entries.count) + 1);
  form.commonPartsEnd();
  if (form.stopped()) return;

  // The notes are the first notes record from here on, past records of no
  // section and past the model's end: a model without notes takes the next
  // model's, with its deeds. None up to the end of the file: the model's data
  // are incomplete and the form ends.
  form.notesSought();
  while (form.ok() && form.type() != type::Notes) form.next();
  if (!form.ok()) return form.notesMissing();

  const std::string deedsHead = fieldOf(form.record(), records::notes::DeedsHead);
  blockBreak(rows, form, kNotesLimit);
  form.notes();
  if (!records::isBlank(deedsHead) && deedsHead != "000") {
    rows.rowOffset += kBlockGap;
    blockBreak(rows, form, kDeedsLimit);
    form.deeds();
  }
  if (form.stopped()) return;
  rows.rowOffset += kBlockGap;
  blockBreak(rows, form, kDeclarationsLimit);
  form.declarations(stopKey);
  rows.rowOffset += kBlockGap;
  blockBreak(rows, form, kOfficeBoxLimit);
  form.officeBox();
}

}  // namespace engine::formrows
