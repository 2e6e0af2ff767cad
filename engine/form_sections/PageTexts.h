#pragma once
// Static texts of the unified form's continuation pages. The current document's
// form and the previous documents' pages print the same tables, so they live here
// once. Texts are Windows-1252 bytes; x and y are 0.1 mm from the bottom-left
// corner, y being a base value that the printing module moves by its page and
// row offsets.

#include <span>
#include <string_view>

#include "engine/core/page/PageTextItem.h"

namespace engine::sections {

using PageTextTable = std::span<const PageTextItem>;

// Quadro I: strip printed once per page, then labels for every holder.
PageTextTable holdersStrip();
PageTextTable holderPersonLabels();   // natural person
PageTextTable holderCompanyLabels();  // legal person (sex blank)
PageTextTable holderSecondLineLabels();

// Quadro U heading: section titles, column headings and the address headings
// (whose stored y is not used: they print on one line, see kUnitAddressHeadingY).
PageTextTable unitsHeading();
PageTextTable unitsColumnHeadings();
PageTextTable unitAddressHeadings();
inline constexpr int kUnitAddressHeadingY = 2020;

// Quadro D.
PageTextTable commonPartsTitle();
PageTextTable commonPartsColumnHeadings();  // stored y; the form prints them 30 lower
PageTextTable notesTitle();
PageTextTable deedTitlesTitle();
PageTextTable deedTitleColumnHeadings();  // stored y; the form prints them 30 lower
inline constexpr int kQuadroDHeadingDrop = 30;

// End of a model's form.
PageTextTable signatureBlock();
PageTextTable technicianDeclarations();
PageTextTable officeBox();

// Fixed words joined with record data.
inline constexpr std::string_view kCommonPartsHolderName = "BENI COMUNI CENSIBILI   ";
// Property-regime phrases, 25 bytes each; the trailing blanks matter.
std::string_view regimePhrase(char regime);

}  // namespace engine::sections
