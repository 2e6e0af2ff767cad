/*
 * Keeps the form's three code tables as constant arrays and looks rows up by scanning them in
 * table order, so the first row whose whole code equals the argument wins. Right codes are three
 * bytes, with a trailing blank where no suffix letter follows, so a caller must pass the padded
 * code: "01" of two bytes matches nothing. A code no row holds gives an empty view for a right,
 * the fixed unknown-kind text for a deed, and nullptr for a qualification.
 */
#include "engine/form_sections/CodeTables.h"

namespace engine::sections {
namespace {

// Rows that share a number differ only in their third byte (blank, S, T, A or E). The one-byte
// flag is kept with each row but nothing here reads it.
constexpr RightRow kRights[] = {
    {"01 ", "Propriet\xE0", 'Q'},
    {"01S", "Propriet\xE0 Superficiaria", 'Q'},
    {"01T", "Propriet\xE0 per l'Area", ' '},
    {"02 ", "Nuda Propriet\xE0", 'Q'},
    {"02S", "Nuda Propriet\xE0 Superficiaria", 'Q'},
    {"03 ", "Abitazione", ' '},
    {"03S", "Abitazione su Propriet\xE0 Superficiaria", ' '},
    {"04 ", "Diritto del Concedente", 'Q'},
    {"05 ", "Diritto dell'Enfiteuta", 'Q'},
    {"06 ", "Superficie", ' '},
    {"07 ", "Uso", ' '},
    {"07S", "Uso su Propriet\xE0 Superficiaria", ' '},
    {"08 ", "Usufrutto", 'Q'},
    {"08A", "Usufrutto con Diritto di Accrescimento", 'Q'},
    {"08E", "Usufrutto su Enfiteusi", 'Q'},
    {"08S", "Usufrutto su Propriet\xE0 Superficiaria", 'Q'},
    {"10 ", "Oneri", 'D'},
};

// Deed codes are three letters with no padding, and the comparison is exact, so a blank or
// lower-case code falls through to the unknown-kind text.
constexpr DeedTitleRow kDeedTitles[] = {
    {"ATC", "ATTO DI CONSEGNA"},
    {"PRV", "ATTO DI PROVVISIONE"},
    {"DEC", "DECRETO"},
    {"DEL", "DELIBERA"},
    {"DEN", "DENUNCIA DI SUCCESSIONE"},
    {"DOM", "DOMANDA"},
    {"IST", "ISTRUMENTO"},
    {"SEN", "SENTENZA"},
    {"SPR", "SCRITTURA PRIVATA"},
    {"TOL", "TESTAMENTO OLOGRAFO"},
    {"TPU", "TESTAMENTO PUBBLICO"},
    {"TSE", "TESTAMENTO SEGRETO"},
    {"VER", "VERBALE"},
    {"VBC", "VERBALE DI CONSEGNA"},
    {"VBD", "VERBALE DI DELIMITAZIONE"},
    {"VBS", "VERBALE DI SOPRALLUOGO"},
    {"VBT", "VERBALE DI TRASFERIMENTO"},
    {"VBU", "VERBALE DI UTILIZZAZIONE"},
    {"VUF", "VOLTURA D'UFFICIO"},
};

// The public-employee wording is the clean one: some copies of these texts carry
// a run of blanks inside a word, which would print as a broken word.
constexpr TechnicianQualification kQualifications[] = {
    {"01",
     "Arch.",
     "ALBO DEGLI ARCHITETTI DELLA PROVINCIA DI",
     "ALBO DEGLI ARCHITETTI DEL CIRCONDARIO DI",
     {}},
    {"02", "Ing.", "ALBO DEGLI INGEGNERI DELLA PROVINCIA DI", "ALBO DEGLI INGEGNERI DEL CIRCONDARIO DI", {}},
    {"03", "Geom.", "ALBO DEI GEOMETRI DELLA PROVINCIA DI", "ALBO DEI GEOMETRI DEL CIRCONDARIO DI", {}},
    {"04",
     "Per. Ed.",
     "ALBO DEI PERITI EDILI DELLA PROVINCIA DI",
     "ALBO DEI PERITI EDILI DEL CIRCONDARIO DI",
     {}},
    {"05",
     "Dott.",
     "ALBO DEI DOTTORI AGRONOMI E FORESTALI DELLA PROVINCIA DI",
     "ALBO DEI DOTTORI AGRONOMI E FORESTALI DEL CIRCONDARIO DI",
     {}},
    {"06",
     "Per. Agr",
     "ALBO DEI PERITI AGRARI DELLA PROVINCIA DI",
     "ALBO DEI PERITI AGRARI DEL CIRCONDARIO DI",
     {}},
    {"07", "Arch.", {}, {}, "IN QUALITA' DI ARCHITETTO DIPENDENTE DELLA PUBBLICA AMMINISTRAZIONE"},
    {"08", "Ing.", {}, {}, "IN QUALITA' DI INGEGNERE DIPENDENTE DELLA PUBBLICA AMMINISTRAZIONE"},
    {"09", "Geom.", {}, {}, "IN QUALITA' DI GEOMETRA DIPENDENTE DELLA PUBBLICA AMMINISTRAZIONE"},
    {"10", "Per. Ed.", {}, {}, "IN QUALITA' DI PERITO EDILE DIPENDENTE DELLA PUBBLICA AMMINISTRAZIONE"},
    {"11",
     "Dott.",
     {},
     {},
     "IN QUALITA' DI DOTTORE AGRONOMO O FORESTALE DIPENDENTE DELLA PUBBLICA "
     "AMMINISTRAZIONE"},
    {"12", "Per. Agr", {}, {}, "IN QUALITA' DI PERITO AGRARIO DIPENDENTE DELLA PUBBLICA AMMINISTRAZIONE"},
};

}  // namespace

// Both spans are views over the static arrays, so they stay valid for the whole run and need no
// copy.
std::span<const RightRow> rightsTable() { return kRights; }
std::span<const DeedTitleRow> deedTitleTable() { return kDeedTitles; }

// Example: "08A" finds its own row, while "08" or "08 A" finds none and returns an empty view,
// which callers must treat as no description.
std::string_view rightDescription(std::string_view code3) {
  for (const auto& row : kRights)
    if (row.code == code3) return row.description;
  return {};
}

// Unlike rightDescription, an unknown code never yields empty here: it returns kUnknownDeedKind,
// so a filled kind always prints some text.
std::string_view deedTitleDescription(std::string_view code3) {
  for (const auto& row : kDeedTitles)
    if (row.code == code3) return row.description;
  return kUnknownDeedKind;
}

// Returns a pointer into the static table, valid for the program's life. Rows 01-06 fill both
// register texts and leave the public-employee text empty, and rows 07-12 do the reverse, so a
// caller picks the text by which view is non-empty.
const TechnicianQualification* findTechnicianQualification(std::string_view code2) {
  for (const auto& row : kQualifications)
    if (row.code == code2) return &row;
  return nullptr;
}

}  // namespace engine::sections
