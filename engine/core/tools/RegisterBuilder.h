#pragma once
// Builds the engine's municipality register from the ISTAT source list
// (data/comuni/comuni_istat.csv) or from a register text of 70-character records.

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::tools {

// The agency's own municipality codes are not public. Ours: the office code
// of the province in the 107-row province table, then a 3-digit number.
//
// Provinces newer than the table, or marked there "NP" (no office of their
// own), take the office of the province they were formed from. Since their
// ISTAT numbers restart at 001, their municipalities are numbered from 300
// (the first province sharing that office) or 400 (the second) on; no province
// with an office of its own numbers beyond 299.
//
// The province field holds the table's abbreviation where the province is in
// the table under another one (FC was FO, PU was PS), else its own.
struct OfficeAssignment {
  std::string_view sigla;     // abbreviation in the ISTAT list
  std::string_view office;    // office code for the register code
  std::string_view province;  // abbreviation stored in the register
  int numberOffset;
};
inline constexpr OfficeAssignment kBorrowedOffices[] = {
    {"VB", "A5", "VB", 300},  // Verbano-Cusio-Ossola, from Novara (1992)
    {"BI", "A6", "BI", 300},  // Biella, from Vercelli (1992)
    {"LC", "C4", "LC", 300},  // Lecco, mostly from Como (1992)
    {"LO", "C1", "LO", 300},  // Lodi, from Milano (1992)
    {"MB", "C1", "MB", 400},  // Monza e Brianza, from Milano (2004)
    {"FC", "H3", "FO", 0},    // Forli'-Cesena, the former Forli' (renamed)
    {"RN", "H3", "RN", 300},  // Rimini, from Forli' (1992)
    {"PO", "I1", "PO", 300},  // Prato, from Firenze (1992)
    {"PU", "K4", "PS", 0},    // Pesaro e Urbino, the former Pesaro (renamed)
    {"FM", "K2", "FM", 300},  // Fermo, from Ascoli Piceno (2004)
    {"BT", "R1", "BT", 300},  // Barletta-Andria-Trani, mostly from Bari (2004)
    {"KR", "T2", "KR", 300},  // Crotone, from Catanzaro (1992)
    {"VV", "T2", "VV", 400},  // Vibo Valentia, from Catanzaro (1992)
    {"SU", "V1", "SU", 300},  // Sud Sardegna, mostly from Cagliari (2016)
};

// A row of the source list (UTF-8 text, as in the CSV).
struct MunicipalitySource {
  std::string istat;        // 6 digits
  std::string progressive;  // 3 digits
  std::string name;
  std::string otherName;
  std::string belfiore;
  std::string sigla;
  bool chiefTown = false;
};

// Name in the register's style, Windows-1252: upper case, accented vowels
// written as the vowel and an apostrophe ("Forlì" -> "FORLI'"), cut at 25.
std::string registerName(std::string_view utf8);

// Office and stored province for an ISTAT province abbreviation; nothing when
// the province is unknown to the table and to kBorrowedOffices.
std::optional<OfficeAssignment> officeFor(std::string_view sigla);

// The 70-character record of one municipality, or an Italian message.
std::optional<std::string> registerRecord(const MunicipalitySource& m, std::string& error);

// Reads the source list (header line first). On a bad row: nothing and a message.
std::optional<std::vector<MunicipalitySource>> readSourceList(std::istream& in, std::string& error);

// Reads a register text: one 70-character record a line (LF or CR LF, short
// lines blank-filled, blank lines skipped), Windows-1252 as it stands.
std::optional<std::vector<std::string>> readRegisterText(std::istream& in, std::string& error);

// Writes COMUNI.DAT and COMUNI.IDX into `folder`, records in the order given.
// On failure nothing is left behind and `error` says why.
bool writeRegister(const std::filesystem::path& folder, const std::vector<std::string>& records,
                   std::string& error);

}  // namespace engine::tools
