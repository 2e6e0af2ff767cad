/*
 * Prints the closing block of a model's form: the declarant, residence, technician, register and
 * fiscal-code lines, then the box reserved to the office. printDeclarations first gets the
 * technician record from findTechnician. That method rereads the document file from its start for
 * the stop key carrying part letter 'M', then closes the file. A layout byte in that record picks
 * both the static table and the set of line positions. registerLine turns the qualification, the
 * register province and the number into the register wording through the qualification and
 * province tables. Both print methods move the page's rowOffset.
 */
#include "engine/unified_form/DeclarationsSection.h"

#include "engine/core/DocumentKeys.h"
#include "engine/core/plans/UnifiedFormRows.h"
#include "engine/core/register/ProvinceTable.h"
#include "engine/core/text/FixedLine.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/CodeTables.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::uf {

using namespace sections;
using namespace formrecords;

namespace {

// Where one of the five lines is drawn; y is added to the block's dy.
struct LinePlace {
  int x;
  int y;
};
// Declarant, residence, technician, register, fiscal code.
constexpr LinePlace kPlainLines[] = {{360, 2060}, {360, 2010}, {360, 1860}, {160, 1810}, {360, 1760}};
// Same line order as kPlainLines, placed lower on the page, with the residence line starting
// further right to leave room for the declarations table.
constexpr LinePlace kDeclarationsLines[] = {{360, 1970}, {620, 1920}, {360, 1780}, {160, 1730}, {360, 1680}};

// Each byte counts by its low four bits, so a blank reads as 0.
std::string fiveDigits(std::string_view number) {
  // Each byte maps to '0' plus its low four bits modulo 10: '7' (0x37) stays '7', a blank (0x20)
  // gives '0', and 'J' (0x4A, low bits 10) also gives '0'.
  std::string out = rt::padded(number, 5);
  for (char& c : out) c = static_cast<char>('0' + (static_cast<unsigned char>(c) & 0x0F) % 10);
  return out;
}

}  // namespace

// An unknown qualification returns both fields empty, after the province lookup has already run. A
// qualification with public-employee wording prints that wording alone, with no province or
// number. Otherwise the register wording depends on the province's office: "CR" takes the district
// register, anything else the province register.
RegisterLine registerLine(std::string_view qualification, std::string_view registerProvince,
                          std::string_view registerNumber) {
  std::string provinceName, office;
  if (!isBlank(registerProvince)) {
    // A province the table does not hold leaves the name blank.
    if (const ProvinceRow* row = provinceTable112().findByAbbreviation(registerProvince)) {
      provinceName = row->name25();
      office = std::string(row->office);
    }
  }
  RegisterLine out;
  const TechnicianQualification* q = findTechnicianQualification(qualification);
  if (!q) return out;
  out.abbreviation = std::string(upToTwoBlanks(q->abbreviation));
  if (!q->publicEmployee.empty()) {
    out.text = std::string(q->publicEmployee);
    return out;
  }
  FixedLine line(150);
  // The province name is padded to 25 and then cut at its first double blank, so a name with
  // single inner blanks stays whole.
  line.add(upToTwoBlanks(office == "CR" ? q->districtRegister : q->provinceRegister))
      .add(" ")
      .add(upToTwoBlanks(rt::padded(provinceName, 25)))
      .add(" ")
      .add("n.")
      .add(" ")
      .add(fiveDigits(registerNumber));
  out.text = line.text();
  return out;
}

// The technician record shares the stop key except for the part letter, which is set to 'M'.
std::string DeclarationsSection::findTechnician(const std::string& stopKey) {
  std::string wanted = stopKey;
  rt::setField(wanted, frame::PartLetter, "M");
  DocumentFile& f = p_.file;
  // Not found: a blank record, of which nothing is drawn once the failure is reported.
  const std::string notFound(records::kLength + 6, ' ');
  // The file is closed and reopened so the search starts at the first record. A failure on either
  // step is reported as an incomplete model.
  if (f.close() != rt::status::Ok || f.open() != rt::status::Ok) {
    p_.fail(msg::kModelIncomplete);
    return notFound;
  }
  bool found = false;
  // The scan stops at the first record whose key matches. Any read result other than Ok ends the
  // loop, so the end of the file and a read error both lead to the not-found report.
  while (f.readNext() == rt::status::Ok)
    if (f.key() == wanted) {
      found = true;
      break;
    }
  if (!found) {
    p_.fail(msg::kModelIncomplete);
    return notFound;
  }
  // The record is copied out before the file is closed.
  const std::string rec = f.record();
  f.close();
  return rec;
}

// The box is drawn before findTechnician runs, so it appears even when the technician record is
// missing.
void DeclarationsSection::printDeclarations(const std::string& stopKey) {
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1570)});
  const std::string tech = findTechnician(stopKey);
  auto f = [&](const rt::Field& field) { return fieldOf(tech, field); };

  p_.roman8();
  // dy is taken after this 80-unit step, so the table and the five lines sit below it.
  p_.rowOffset += 80;
  const int dy = p_.at(0);
  // Only '1' selects the declarations layout. Any other digit, and any non-digit (read as '0'),
  // gives the plain layout. The blank not-found record therefore gets the plain layout.
  char layout = tech[technician::DeclarationsLayout.offset];
  if (layout < '0' || layout > '9') layout = '0';
  const bool declarations = layout == '1';
  p_.table(declarations ? technicianDeclarations() : signatureBlock(), dy);

  const RegisterLine reg = registerLine(f(technician::Qualification), f(technician::RegisterProvince),
                                        f(technician::RegisterNumber));
  FixedLine declarant(150);
  declarant.add(upToTwoBlanks(f(technician::DeclarantSurname)))
      .add(" ")
      .add(upToTwoBlanks(f(technician::DeclarantFirstName)));
  FixedLine residence(150);
  residence.add(upToTwoBlanks(f(technician::ResidenceTown)))
      .add(" (")
      .add(f(technician::ResidenceProvince))
      .add(") -")
      .add(" ")
      .add(upToTwoBlanks(f(technician::Street)))
      .add(" ")
      .add("n.")
      .add(" ")
      .add(f(technician::HouseNumber))
      .add(" c.a.p.")
      .add(" ")
      .add(upToTwoBlanks(f(technician::Postcode)));
  FixedLine technicianLine(150);
  technicianLine.add(reg.abbreviation)
      .add(" ")
      .add(upToTwoBlanks(f(technician::Surname)))
      .add(" ")
      .add(upToTwoBlanks(f(technician::FirstName)));
  const std::string lines[] = {declarant.text(), residence.text(), technicianLine.text(), reg.text,
                               f(technician::FiscalCode)};

  p_.bold9();
  // The line positions must match the table chosen above, so both depend on the same flag.
  const auto& places = declarations ? kDeclarationsLines : kPlainLines;
  for (int i = 0; i < 5; ++i) p_.text(lines[i], places[i].x, places[i].y + dy);
  // The block always takes the same room, whatever it printed.
  p_.rowOffset += 50 + 50 + 100 + 50 + 50 + 100;
  // The row count moves by a fixed amount as well, matching the fixed 400 units added to
  // rowOffset.
  p_.rowsUsed += formrows::kDeclarationsRows;
}

// The box runs from at(2050) to at(1800). The table goes 50 units below the offset in use when the
// box was drawn.
void DeclarationsSection::printOfficeBox() {
  p_.box(BoxSpec{1, 100, p_.at(2050), 2000, p_.at(1800)});
  p_.roman8();
  p_.rowOffset += 50;
  p_.table(officeBox(), p_.at(0));
}

}  // namespace engine::uf
