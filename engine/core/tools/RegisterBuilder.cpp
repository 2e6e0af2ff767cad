/*
 * Builds the municipality register: readSourceList parses a semicolon list, registerRecord turns
 * each row into a fixed-length record, and writeRegister creates the register in a folder from
 * such records or from lines read by readRegisterText. A failing step sets `error` and returns
 * nothing or false.
 */
#include "engine/core/tools/RegisterBuilder.h"

#include <sstream>

#include "common/Cp1252.h"
#include "engine/core/register/MunicipalityRegister.h"
#include "engine/core/register/ProvinceTable.h"
#include "engine/core/text/TextRules.h"
#include "engine/runtime/Files.h"

namespace engine::tools {

namespace {

// Upper-case form of a Windows-1252 byte; "SS" for sharp s.
std::string upper1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 32));
  switch (c) {
    case 0x9A: return "\x8A";  // š
    case 0x9C: return "\x8C";  // œ
    case 0x9E: return "\x8E";  // ž
    case 0xFF: return "\x9F";  // ÿ
    case 0xDF: return "SS";
    default: break;
  }
  // From 0xE0 up, lower-case letters sit 32 above their capitals; 0xF7 is kept out of that shift,
  // and 0xFF never gets here, being mapped above.
  if (c >= 0xE0 && c != 0xF7) return std::string(1, static_cast<char>(c - 32));
  return std::string(1, static_cast<char>(c));
}

std::vector<std::string> splitSemicolons(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ';')) out.push_back(cell);
  // getline yields no empty cell after a final ';', so one is added: "a;;b;" gives "a", "", "b"
  // and "". An empty line gives no cells.
  if (!line.empty() && line.back() == ';') out.emplace_back();
  return out;
}

bool digitsOfWidth(std::string_view s, std::size_t n) { return s.size() == n && allDigits(s); }

}  // namespace

std::string registerName(std::string_view utf8) {
  const std::string cp = common::utf8ToCp1252(utf8);
  std::string out;
  for (unsigned char c : cp) {
    switch (c) {
      case 0xE0:
      case 0xC0: out += "A'"; break;
      case 0xE8:
      case 0xC8:
      case 0xE9:
      case 0xC9: out += "E'"; break;
      case 0xEC:
      case 0xCC: out += "I'"; break;
      case 0xF2:
      case 0xD2: out += "O'"; break;
      case 0xF9:
      case 0xD9: out += "U'"; break;
      // The vowels listed become a letter and an apostrophe and never reach upper1252; 0xDF grows
      // to "SS".
      default: out += upper1252(c);
    }
  }
  // The cut comes after those expansions, so a long name can end on a letter whose apostrophe was
  // dropped.
  if (out.size() > 25) out.resize(25);
  return out;
}

std::optional<OfficeAssignment> officeFor(std::string_view sigla) {
  // Borrowed offices are searched first, by exact equality, and take precedence over the province
  // table.
  for (const OfficeAssignment& a : kBorrowedOffices)
    if (a.sigla == sigla) return a;
  // The table compares only the first two bytes, blank-padded, so a longer sigla matches by its
  // first two; no row or an "NP" office rejects the municipality.
  const ProvinceRow* row = provinceTable107().findByAbbreviation(sigla);
  if (!row || row->office == "NP") return std::nullopt;
  return OfficeAssignment{row->abbreviation, row->office, row->abbreviation, 0};
}

std::optional<std::string> registerRecord(const MunicipalitySource& m, std::string& error) {
  const auto office = officeFor(m.sigla);
  if (!office) {
    error = "Provincia sconosciuta \"" + m.sigla + "\" per il comune " + m.istat;
    return std::nullopt;
  }
  if (!digitsOfWidth(m.progressive, 3)) {
    error = "Numero progressivo non valido per il comune " + m.istat;
    return std::nullopt;
  }
  // stoi cannot fail: three digits were checked. Example: "012" with an offset of 100 gives 112.
  const int number = std::stoi(m.progressive) + office->numberOffset;
  if (number > 999) {
    error = "Numero progressivo troppo alto per il comune " + m.istat;
    return std::nullopt;
  }
  if (m.belfiore.size() != 4) {
    error = "Codice catastale non valido per il comune " + m.istat;
    return std::nullopt;
  }
  const std::string digits =
      std::string(1, char('0' + number / 100)) + char('0' + number / 10 % 10) + char('0' + number % 10);
  std::string rec(kMunicipalityRecordLength, ' ');
  // The office followed by three digits, e.g. "MI" and 112 give "MI112"; writeRegister quotes
  // these five bytes on a duplicate.
  rt::setField(rec, municipality::CadastralCode, std::string(office->office) + digits);
  rt::setField(rec, municipality::Name, registerName(m.name));
  rt::setField(rec, municipality::SecondName, registerName(m.otherName));
  rt::setField(rec, municipality::NationalCode, m.belfiore);
  rt::setField(rec, municipality::Province, office->province);
  rt::setField(rec, municipality::ChiefTownFlag, m.chiefTown ? "1" : "0");
  return rec;
}

std::optional<std::vector<MunicipalitySource>> readSourceList(std::istream& in, std::string& error) {
  std::vector<MunicipalitySource> out;
  std::string line;
  std::size_t lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first line is always skipped as a header, even when empty; later empty lines are skipped
    // but still counted for the messages.
    if (lineNo == 1 || line.empty()) continue;  // header
    const auto c = splitSemicolons(line);
    // Cell 0 must be six digits and cell 7 the chief-town flag; cells 1 and 8 are not kept.
    if (c.size() != 9 || !digitsOfWidth(c[0], 6) || (c[7] != "0" && c[7] != "1")) {
      error = "Riga " + std::to_string(lineNo) + " non valida nell'elenco dei comuni";
      return std::nullopt;
    }
    out.push_back(MunicipalitySource{c[0], c[2], c[3], c[4], c[5], c[6], c[7] == "1"});
  }
  return out;
}

std::optional<std::vector<std::string>> readRegisterText(std::istream& in, std::string& error) {
  std::vector<std::string> out;
  std::string line;
  std::size_t lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (rt::isBlank(line)) continue;
    // Blank lines are skipped, longer ones stop the read, shorter ones are blank-padded to the
    // record length.
    if (line.size() > kMunicipalityRecordLength) {
      error = "Riga " + std::to_string(lineNo) + " piu' lunga di 70 caratteri";
      return std::nullopt;
    }
    out.push_back(rt::padded(line, kMunicipalityRecordLength));
  }
  return out;
}

bool writeRegister(const std::filesystem::path& folder, const std::vector<std::string>& records,
                   std::string& error) {
  const std::filesystem::path data = folder / std::string(kRegisterFileName);
  rt::IndexedFile reg = registerFile(data);
  rt::FileStatus s = reg.open(rt::OpenMode::Output);
  if (s != rt::status::Ok) {
    error = "Impossibile creare " + data.string() + " (stato " + s.str() + ")";
    return false;
  }
  // The first unsuccessful write stops the loop; with no records an empty register is still
  // created.
  for (const std::string& r : records) {
    s = reg.write(r);
    if (!s.successful()) {
      error = s == rt::status::DuplicateKey
                  ? "Codice comune ripetuto: " + r.substr(0, 5)
                  : "Errore di scrittura in " + data.string() + " (stato " + s.str() + ")";
      break;
    }
  }
  // Closed even after a failed write; a close error is reported only when the writes succeeded, so
  // the first message stays.
  const rt::FileStatus closed = reg.close();
  if (s.successful() && closed != rt::status::Ok) {
    s = closed;
    error = "Errore di chiusura di " + data.string() + " (stato " + s.str() + ")";
  }
  if (!s.successful()) {
    // Any failure removes the register written so far.
    rt::deleteIndexedFile(data);
    return false;
  }
  return true;
}

}  // namespace engine::tools
