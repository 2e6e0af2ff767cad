#pragma once
// Municipality cross-check: a national code, a register code or a name, with
// or without a province, checked against the register and completed.

#include <array>
#include <string_view>

namespace engine {

struct PrintJobArea;

// Rows of the provinces formed from others, with the office they came from:
// abbreviation, name, office code; searched in this order by office code.
struct NewProvinceRow {
  std::string_view abbreviation;
  std::string_view name;
  std::string_view office;
};
inline constexpr std::array<NewProvinceRow, 9> kNewProvinceTable{{
    {"VB", "VERBANO CUSIO OSSOLA", "A5"},
    {"BI", "BIELLA", "A6"},
    {"LO", "LODI", "C1"},
    {"LC", "LECCO", "C2"},
    {"LC", "LECCO", "C4"},
    {"RN", "RIMINI", "H3"},
    {"PO", "PRATO", "I1"},
    {"KR", "CROTONE", "T2"},
    {"VV", "VIBO VALENTIA", "T2"},
}};

// errorFlag: '0' no error, '1' the municipality (or its relation to the
// province) is wrong, '2' the province is wrong; message is one of the texts
// of the check or blank. Only the area's folder is read. Returns 0.
int crossCheckMunicipality(char (&reference)[25], char (&province)[2], char (&nationalCode)[4],
                           char (&message)[75], char (&errorFlag)[1], const PrintJobArea& area);

// True for the 103 provinces of the 107-row table other than the former
// provinces and abroad (FU, ZA, PL, EE).
bool isValidProvince(std::string_view abbreviation);

}  // namespace engine
