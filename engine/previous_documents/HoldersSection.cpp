/*
 * Prints one holder record as a framed block on a PreviousPage: the title band and strip once per
 * page, then the labels, a row with name, birth place and fiscal code, and a row with number,
 * right, regime, title and share. The section keeps the block's box and moves it 200 lower for
 * each block after the page's first; the heading flag, fonts and rows belong to the page, which is
 * told of the title and of each finished block. A referred holder's name is found by rereading the
 * page's file and then returning to the holder's record.
 */
#include "engine/previous_documents/HoldersSection.h"

#include "engine/previous_documents/PreviousRecords.h"
#include "engine/unified_form/CodeTables.h"
#include "engine/core/text/FixedLine.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/InitialCapitals.h"

namespace engine::previous {

namespace {

// The first 35 bytes are lowered, then the first letter raised: "ABC" gives "Abc".
std::string personName(std::string_view s) {
  std::string n = lowerCase(s.substr(0, 35));
  n = upperCase(n.substr(0, 1)) + n.substr(1);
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

void HoldersSection::printHolderBlock() {
  const std::string r = p_.rec().substr(0, records::kLength);
  auto field = [&](const records::Field& f) { return fieldOf(r, f); };
  // A blank sex field marks a company: the company's labels and columns are used throughout.
  const bool company = isBlank(field(holder::Sex));

  // Frame: the title band only for the page's first block.
  if (!p_.holdersHeadingDone) {
    // The page's first block lies under a 50-high band from 2150 to 2100, its box spanning 2100 to
    // 1900.
    holderBox_ = BoxSpec{1, 100, p_.at(2100), 2000, p_.at(1900)};
    p_.box(BoxSpec{1, 100, p_.at(2150), 2000, p_.at(2100)});
  } else {
    // Each later block on the page sits 200 lower, the height of one block.
    holderBox_.y1 -= 200;
    holderBox_.y2 -= 200;
  }
  p_.box(holderBox_);

  if (!p_.holdersHeadingDone) {
    p_.bold9();
    p_.statics(uf::holdersStrip(), 0);
    p_.holdersTitle();
  }
  p_.roman8();
  p_.statics(company ? uf::holderCompanyLabels() : uf::holderPersonLabels(), 0);
  p_.statics(uf::holderSecondLineLabels(), 0);
  p_.horizontal(0, 105, 2000, p_.at(2040));
  p_.horizontal(0, 105, 2000, p_.at(2000));
  p_.line.lineValue = 1;

  // First row.
  p_.bold9();
  int y = p_.at(2060);
  if (company) {
    std::string name = capitaliseWords(field(holder::CompanyName), 90);
    // A name filling bytes 87 to 89 ends in an ellipsis when byte 86 is filled too; otherwise
    // those three bytes are blanked.
    if (name[87] != ' ' && name[88] != ' ' && name[89] != ' ')
      name.replace(87, 3, name[86] != ' ' ? "..." : "   ");
    p_.bold8();
    p_.text(name, 105, y);
    p_.bold9();
  } else {
    // Surname and first name each print only when not blank, in bold 8, and the font goes back to
    // bold 9 after each.
    for (auto [name, x] : {std::pair{holder::Surname, 105}, std::pair{holder::FirstName, 545}}) {
      const std::string value = field(name);
      if (isBlank(value)) continue;
      p_.bold8();
      p_.text(personName(value), x, y);
      p_.bold9();
    }
  }
  const std::string place = capitaliseWords(field(holder::Place), 25);
  // Place and province move right for a company, whose row carries no birth date or sex.
  if (!isBlank(place)) p_.text(place, company ? 1350 : 980, y);
  const std::string province = field(holder::Province);
  if (!isBlank(province)) p_.text(province, company ? 1740 : 1360, y);
  if (!company) {
    p_.text(slashedDate(field(holder::BirthDate)), 1430, y);
    p_.text(field(holder::Sex), 1610, y);
  }
  // The holder named "BENI COMUNI CENSIBILI", padded to the field's width, prints no fiscal code.
  const bool commonHolder = rt::padded("BENI COMUNI CENSIBILI", holder::FullName.width) == field(holder::FullName);
  if (!commonHolder) {
    if (company) p_.text(field(holder::CompanyFiscalCode), 1810, y);
    else p_.text(field(holder::FiscalCode), 1660, y);
  }

  // Second row.
  y = p_.at(1960);
  const std::string number = zeroSuppressed(field(holder::Number), 3);
  if (!isBlank(number)) p_.text(number, 105, y);
  const std::string rightCode = field(holder::RightCode);
  if (!isBlank(rightCode)) p_.text(rightCode, 175, y);
  const std::string regimeCode = field(holder::Regime);
  if (!isBlank(regimeCode)) p_.text(regimeCode, 255, y);
  const std::string partner = field(holder::ReferredHolder);
  // "000" means no referred holder: a dash is printed and no partner is looked up.
  p_.text(partner == "000" ? std::string("-") : zeroSuppressed(partner, 3), 315, y);
  // The 25-byte regime text gets 40 blanks so the partner's name can take bytes 25 to 64.
  std::string regime = std::string(regimeText(regimeCode[0])) + std::string(40, ' ');
  std::string right(uf::rightDescription(rightCode));
  right.resize(150, ' ');
  if (partner != "000") {
    // r is a copy taken at the start, so rereading the file does not change the fields used below.
    const std::string name = findPartnerName(r);
    regime.replace(25, 40, name);
  }
  FixedLine title(85);
  title.add(upToTwoBlanks(right)).add(upToTwoBlanks(regime));
  // Right and regime share 85 bytes; the title text follows after a blank only while room is left.
  if (!title.full()) title.add(" ").add(upToTwoBlanks(field(holder::TitleText)));
  if (!isBlank(title.text())) p_.text(title.text(), 375, y);

  const std::string numerator = field(holder::ShareNumerator);
  // A share prints only when the numerator is neither blank nor all zeros; the denominator follows
  // a slash when present.
  if (!isBlank(numerator) && !allChar(numerator, '0')) {
    std::string share = zeroSuppressed(numerator, 9);
    const std::string denominator = field(holder::ShareDenominator);
    if (!isBlank(denominator)) share += "/" + zeroSuppressed(denominator, 6);
    if (!isBlank(share)) p_.text(share, 1785, y);
  }
  p_.holderBlock();
}

// The partner's name, found by reading the file from its start; the file is
// then brought back to the holder's own record, by its place in the file: its
// key may be filed twice.
std::string HoldersSection::findPartnerName(const std::string& holderRecord) {
  // The wanted key is this record's key with its part number set to the referred holder's number.
  std::string wanted = fieldOf(holderRecord, records::frame::Key);
  rt::setField(wanted, records::frame::PartNumber, fieldOf(holderRecord, holder::ReferredHolder));
  // The current position is kept so the file can be reopened at the holder's own record
  // afterwards.
  const std::size_t here = p_.file.position();
  FixedLine name(40);
  p_.file.close();
  p_.file.open();
  bool found = false;
  // The scan stops at the first match, at end of file, or on any status other than Ok.
  while (!found && p_.file.status() == rt::status::Ok && p_.file.readNext() == rt::status::Ok) {
    if (fieldOf(p_.rec(), records::frame::Key) != wanted) continue;
    found = true;
    const std::string& p = p_.rec();
    if (isBlank(fieldOf(p, holder::Sex))) {
      name.add(upToBlank(fieldOf(p, holder::FullName)));
    } else {
      name.add(upToTwoBlanks(fieldOf(p, holder::Surname)))
          .add(" ")
          .add(upToBlank(fieldOf(p, holder::FirstName)));
    }
  }
  const rt::FileStatus s = p_.file.status();
  p_.file.close();
  // Only a status other than Ok or end of file fails with a file error; the name found so far is
  // returned in both cases.
  if (s != rt::status::Ok && s != rt::status::AtEnd) {
    p_.fail(msg::kFileError);
    return name.padded();
  }
  // The file left where it failed ends the holders.
  const rt::FileStatus back = p_.file.reopenAt(here);
  // End of file on reopening means the holder's record can no longer be reached, so the model is
  // incomplete.
  if (back == rt::status::AtEnd) p_.fail(msg::kModelIncomplete);
  else if (back != rt::status::Ok) p_.fail(msg::kFileError);
  return name.padded();
}

}  // namespace engine::previous
