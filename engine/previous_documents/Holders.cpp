// The holders to be registered: one framed block of two rows per holder record.
#include <cstring>

#include "engine/core/NCU005.h"
#include "engine/core/records/Holder.h"
#include "engine/previous_documents/PreviousPages.h"
#include "engine/unified_form/CodeTables.h"
#include "engine/unified_form/FormText.h"

namespace engine::previous {

namespace {

using records::fieldOf;
using rt::isBlank;
namespace holder = records::holder;

// The text is laid over 800 blanks so NCU005 gets a blank-padded buffer and its three-digit
// length; only the first s.size() bytes come back.
std::string capitalise(std::string_view s, const char (&length)[3]) {
  char text[800];
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, s.data(), s.size());
  NCU005(length, text);
  return std::string(text, s.size());
}

// The first 35 bytes are lowered, then the first letter raised: "ABC" gives "Abc".
std::string personName(std::string_view s) {
  std::string n = uf::lowerCase(s.substr(0, 35));
  n = uf::upperCase(n.substr(0, 1)) + n.substr(1);
  return n;
}

// Each text is 25 bytes long, so a partner's name laid from byte 25 follows it directly.
std::string_view regimeText(char code) {
  switch (code) {
    case 'C': return " in comunione legale con ";
    case 'S': return " in separazione di beni  ";
    case 'P': return " bene personale          ";
    default: return "                         ";
  }
}

}  // namespace

void PreviousPages::printHolderBlock() {
  const std::string r = rec().substr(0, records::kLength);
  auto field = [&](const records::Field& f) { return fieldOf(r, f); };
  // A blank sex field marks a company: the company's labels and columns are used throughout.
  const bool company = isBlank(field(holder::Sex));

  // Frame: the title band only for the page's first block.
  if (!holdersHeadingDone) {
    // The title band takes one more row of the page's count.
    rowsUsed += 1;
    holderBox_ = BoxSpec{1, 100, at(2100), 2000, at(1900)};
    box(BoxSpec{1, 100, at(2150), 2000, at(2100)});
  } else {
    // Each later block on the page sits 200 lower, the height of one block.
    holderBox_.y1 -= 200;
    holderBox_.y2 -= 200;
  }
  box(holderBox_);

  if (!holdersHeadingDone) {
    bold9();
    statics(uf::holdersStrip(), 0);
    holdersHeadingDone = true;
    // The band's 50 is added to the offset once per page.
    rowOffset += 50;
  }
  roman8();
  statics(company ? uf::holderCompanyLabels() : uf::holderPersonLabels(), 0);
  statics(uf::holderSecondLineLabels(), 0);
  horizontal(0, 105, 2000, at(2040));
  horizontal(0, 105, 2000, at(2000));
  line.lineValue = 1;

  // First row.
  bold9();
  int y = at(2060);
  if (company) {
    std::string name = capitalise(field(holder::CompanyName), {'0', '9', '0'});
    // A name filling bytes 87 to 89 ends in an ellipsis when byte 86 is filled too; otherwise
    // those three bytes are blanked.
    if (name[87] != ' ' && name[88] != ' ' && name[89] != ' ')
      name.replace(87, 3, name[86] != ' ' ? "..." : "   ");
    bold8();
    text(name, 105, y);
    bold9();
  } else {
    // Surname and first name each print only when not blank, in bold 8, and the font goes back to
    // bold 9 after each.
    for (auto [name, x] : {std::pair{holder::Surname, 105}, std::pair{holder::FirstName, 545}}) {
      const std::string value = field(name);
      if (isBlank(value)) continue;
      bold8();
      text(personName(value), x, y);
      bold9();
    }
  }
  const std::string place = capitalise(field(holder::Place), {'0', '2', '5'});
  // Place and province move right for a company, whose row carries no birth date or sex.
  if (!isBlank(place)) text(place, company ? 1350 : 980, y);
  const std::string province = field(holder::Province);
  if (!isBlank(province)) text(province, company ? 1740 : 1360, y);
  if (!company) {
    text(uf::slashedDate(field(holder::BirthDate)), 1430, y);
    text(field(holder::Sex), 1610, y);
  }
  // The holder named "BENI COMUNI CENSIBILI", padded to the field's width, prints no fiscal code.
  const bool commonHolder = rt::padded("BENI COMUNI CENSIBILI", holder::Name.width) == field(holder::Name);
  if (!commonHolder) {
    if (company) text(field(holder::CompanyFiscalCode), 1810, y);
    else text(field(holder::FiscalCode), 1660, y);
  }

  // Second row.
  y = at(1960);
  const std::string number = uf::zeroSuppressed(field(holder::Number), 3);
  if (!isBlank(number)) text(number, 105, y);
  const std::string rightCode = field(holder::RightCode);
  if (!isBlank(rightCode)) text(rightCode, 175, y);
  const std::string regimeCode = field(holder::Regime);
  if (!isBlank(regimeCode)) text(regimeCode, 255, y);
  const std::string partner = field(holder::ReferredHolder);
  // "000" means no referred holder: a dash is printed and no partner is looked up.
  text(partner == "000" ? std::string("-") : uf::zeroSuppressed(partner, 3), 315, y);
  // The 25-byte regime text gets 40 blanks so the partner's name can take bytes 25 to 64.
  std::string regime = std::string(regimeText(regimeCode[0])) + std::string(40, ' ');
  std::string right(uf::rightDescription(rightCode));
  right.resize(150, ' ');
  if (partner != "000") {
    // r is a copy taken at the start, so rereading the file does not change the fields used below.
    const std::string name = findPartnerName(r);
    regime.replace(25, 40, name);
  }
  // Right and regime share 85 bytes; the title text follows after a blank only while room is left.
  uf::FixedLine title(85);
  title.add(uf::upToTwoBlanks(right)).add(uf::upToTwoBlanks(regime));
  if (!title.full()) title.add(" ").add(uf::upToTwoBlanks(field(holder::TitleText)));
  if (!isBlank(title.text())) text(title.text(), 375, y);

  const std::string numerator = field(holder::ShareNumerator);
  // A share prints only when the numerator is neither blank nor all zeros; the denominator follows
  // a slash when present.
  if (!isBlank(numerator) && !uf::allChar(numerator, '0')) {
    std::string share = uf::zeroSuppressed(numerator, 9);
    const std::string denominator = field(holder::ShareDenominator);
    if (!isBlank(denominator)) share += "/" + uf::zeroSuppressed(denominator, 6);
    if (!isBlank(share)) text(share, 1785, y);
  }
  // A block takes 200 of the offset and four rows of the page's count.
  rowOffset += 200;
  rowsUsed += 4;
}

// The partner's name, found by reading the file from its start; the file is
// then brought back to the holder's own record, by its place in the file: its
// key may be filed twice.
std::string PreviousPages::findPartnerName(const std::string& holderRecord) {
  // The wanted key is this record's key with its part number set to the referred holder's number.
  std::string wanted = fieldOf(holderRecord, records::frame::Key);
  rt::setField(wanted, records::frame::PartNumber, fieldOf(holderRecord, holder::ReferredHolder));
  // The current position is kept so the file can be reopened at the holder's own record
  // afterwards.
  const std::size_t here = file.position();
  uf::FixedLine name(40);
  file.close();
  file.open();
  bool found = false;
  // The scan stops at the first match, at end of file, or on any status other than Ok.
  while (!found && file.status() == rt::status::Ok && file.readNext() == rt::status::Ok) {
    if (fieldOf(rec(), records::frame::Key) != wanted) continue;
    found = true;
    const std::string& p = rec();
    // The partner is named as in its own block: a company's name up to its first blank, a person's
    // surname and first name.
    if (isBlank(fieldOf(p, holder::Sex))) {
      name.add(uf::upToBlank(fieldOf(p, holder::Name)));
    } else {
      name.add(uf::upToTwoBlanks(fieldOf(p, holder::Surname))).add(" ").add(uf::upToBlank(fieldOf(p, holder::FirstName)));
    }
  }
  const rt::FileStatus s = file.status();
  file.close();
  // Only a status other than Ok or end of file fails with a file error; the name found so far is
  // returned in both cases.
  if (s != rt::status::Ok && s != rt::status::AtEnd) {
    fail(msg::kFileError);
    return name.padded();
  }
  // The file left where it failed ends the holders.
  const rt::FileStatus back = file.reopenAt(here);
  // End of file on reopening means the holder's record can no longer be reached, so the model is
  // incomplete.
  if (back == rt::status::AtEnd) fail(msg::kModelIncomplete);
  else if (back != rt::status::Ok) fail(msg::kFileError);
  return name.padded();
}

}  // namespace engine::previous
