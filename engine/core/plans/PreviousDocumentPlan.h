#pragma once
// The order in which a previous document's records take their rows, after its
// front block: holders, units with their lists and addresses, common parts,
// notes, deeds and the technician line. The printer draws through it and the
// page counter counts through it, so both break the pages alike.

#include <cstddef>
#include <string>

#include "engine/core/plans/PreviousDocumentRows.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/core/records/Reference.h"

namespace engine::previous {

// `doc` reads the archive and draws what its records hold (the counter draws
// nothing but takes the same rows):
//   header()                                   the document's first record;
//   rec(), readable(), ofDocument(), next()   the archive, read forward;
//   checkPageBreak(limit)                      the page break of the rows, opening the new page;
//   incomplete()                               the archive ends inside the document;
//   holder()                                   the current holder record's block;
//   startUnitGroup(), unitsHeading(), unitRow(), references(), utilities(),
//   referenceBlock(), addressRecord(), unitSeparator(), endUnit()   the units list;
//   commonPartsPageEnd(), commonPartsHeading(), commonPart(entry), commonPartsEnd()   the common parts;
//   notes(), notesMissing(), deeds(), technician(text, newPage)   the notes record's sections.
template <typename Document>
void planDocument(formrows::SectionRows& rows, Document& doc) {
  namespace type = records::recordtype;
  auto recordType = [&] { return doc.rec()[records::frame::Type.offset]; };
  auto of = [&](char t) { return recordType() == t && doc.readable() && doc.ofDocument(); };

  while (of(type::Holder)) {
    doc.checkPageBreak(formrows::kHolderLimit);
    doc.holder();
    doc.next();
  }
  rows.afterHolders();
  if (!doc.readable()) return doc.incomplete();

  for (;;) {
    if (recordType() == type::Unit) {
      doc.startUnitGroup();
      doc.checkPageBreak(formrows::kUnitLimit);
      doc.unitsHeading();
    }
    if (of(type::Unit)) {
      // A unit's '4' and '5' records share its part key.
      const std::string partKey = records::fieldOf(doc.rec(), records::frame::PartKey);
      while (doc.readable() && records::fieldOf(doc.rec(), records::frame::PartKey) == partKey) {
        const char t = recordType();
        if (t == type::Unit)
          doc.unitRow();
        else if (t == type::UnitReferences)
          doc.references();
        else if (t == type::UnitUtilities)
          doc.utilities();
        else
          break;
        doc.next();
      }
    }
    if (doc.ofDocument()) {
      if (!doc.readable()) return doc.incomplete();
      doc.referenceBlock();
    }
    if (recordType() == type::UnitAddresses && doc.ofDocument()) {
      doc.addressRecord();
      doc.next();
    }
    doc.unitSeparator();
    if (!of(type::Unit)) break;
    doc.endUnit();
  }

  const int entry =
      formrows::planCommonParts(rows, doc, [&] { return of(type::CommonParts) ? &doc.rec() : nullptr; });
  rows.afterCommonParts(entry, static_cast<int>(records::commonpart::Entries.count));
  doc.commonPartsEnd();

  while (recordType() != type::Notes && doc.readable() && doc.ofDocument()) doc.next();
  if (!of(type::Notes)) return doc.notesMissing();
  const std::string notes = doc.rec();
  formrows::blockBreak(rows, doc, formrows::kNotesLimit);
  doc.notes();
  if (records::fieldOf(doc.header(), records::frame::KindLetter) == "A" &&
      records::previousnotes::listsDeeds(notes)) {
    rows.rowOffset += formrows::kBlockGap;
    formrows::blockBreak(rows, doc, formrows::kDeedsLimit);
    doc.deeds();
  }
  const std::string technician = records::fieldOf(notes, records::previousnotes::Technician);
  if (records::isBlank(technician)) return;
  // The box never runs into the page's footer: it goes to the next page.
  const bool newPage = technicianNeedsPage(rows);
  if (newPage) doc.checkPageBreak(0);
  doc.technician(technician, newPage);
}

}  // namespace engine::previous
