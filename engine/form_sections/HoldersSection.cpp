/*
 * Prints one holder block per call from the page's current record: a frame, the labels for a
 * person or a company, the identity line, and a second line with number, right, regime, referred
 * holder, title and share. The band's title and its box come only while the page's
 * holdersHeadingDone is false. Later blocks reuse lastHolderBox_ moved 200 units down, so the flag
 * must be reset on each new page. Naming a referred holder reads the document file again from its
 * start and must leave it on the same record for the caller's walk.
 */
#include "engine/form_sections/HoldersSection.h"

#include "engine/core/text/FixedLine.h"
#include "engine/core/text/InitialCapitals.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/CodeTables.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::sections {

using namespace formrecords;

void HoldersSection::printHolder() {
  const std::string rec = p_.rec();
  // A blank sex byte is what marks a company. Every later choice of labels, columns and fiscal
  // code follows this one test.
  const bool company = rec[holder::Sex.offset] == ' ';

  // Boxes; the strip comes once per page.
  if (!p_.holdersHeadingDone) {
    p_.box(BoxSpec{1, 100, p_.at(2150), 2000, p_.at(2100)});
    lastHolderBox_ = BoxSpec{1, 100, p_.at(2100), 2000, p_.at(1900)};
  } else {
    // Each block is 200 units tall: after the first box from at(2100) to at(1900), every next box
    // sits 200 lower than the last one.
    lastHolderBox_.y1 -= 200;
    lastHolderBox_.y2 -= 200;
  }
  p_.box(lastHolderBox_);
  if (!p_.holdersHeadingDone) {
    p_.bold9();
    p_.table(holdersStrip(), p_.at(0));
    p_.holdersTitle();
  }

  p_.roman8();
  p_.table(company ? holderCompanyLabels() : holderPersonLabels(), p_.at(0));
  p_.table(holderSecondLineLabels(), p_.at(0));
  p_.horizontalLine(0, 105, 2000, p_.at(2040));
  p_.horizontalLine(0, 105, 2000, p_.at(2000));

  identityLine(rec, company);
  secondLine(rec);

  p_.holderBlock();
}

void HoldersSection::identityLine(const std::string& rec, bool company) {
  const int y = p_.at(2060);
  p_.bold9();
  if (company) {
    std::string name = capitaliseWords(fieldOf(rec, holder::CompanyName), 90);
    // When the last three of the 90 bytes are all filled, the name may have been cut. They become
    // "..." if byte 86 is also filled, and blanks otherwise.
    if (name[87] != ' ' && name[88] != ' ' && name[89] != ' ')
      name.replace(87, 3, name[86] != ' ' ? "..." : "   ");
    // With blankCompanyName false, as in the unified form, a blank name prints nothing; the
    // previous documents print it anyway.
    if (layout_.blankCompanyName || !isBlank(name)) {
      p_.bold8();
      p_.text(name, 105, y);
      p_.bold9();
    }
  } else {
    // Lower case, cut to 35, the field's first byte in upper case.
    auto personName = [&](const Field& field, int x) {
      const std::string value = fieldOf(rec, field);
      if (isBlank(value)) return;
      // Example: "ABC DEF" becomes "Abc def". Only the field's first byte is raised, so a second
      // word stays in lower case.
      std::string shown = lowerCase(value.substr(0, 35));
      shown[0] = upperCase(shown.substr(0, 1))[0];
      p_.bold8();
      p_.text(shown, x, y);
      p_.bold9();
    };
    personName(holder::Surname, 105);
    personName(holder::FirstName, 545);
  }
  const std::string place = capitaliseWords(fieldOf(rec, holder::Place), 25);
  // Place and province sit further right for a company, because its name takes the columns that a
  // person's first name and place use.
  if (!isBlank(place)) p_.text(place, company ? 1350 : 980, y);
  const std::string province = fieldOf(rec, holder::Province);
  if (!isBlank(province)) p_.text(province, company ? 1740 : 1360, y);
  if (!company) {
    p_.text(slashedDate(fieldOf(rec, holder::BirthDate)), 1430, y);
    const std::string sex = fieldOf(rec, holder::Sex);
    if (!isBlank(sex)) p_.text(sex, 1610, y);
  }
  // The holder of the common parts has no fiscal code.
  const bool commonParts =
      fieldOf(rec, holder::NameHead) == kCommonPartsHolderName && isBlank(fieldOf(rec, holder::NameRest));
  if (!commonParts) {
    if (company)
      p_.text(fieldOf(rec, holder::CompanyFiscalCode), 1810, y);
    else
      p_.text(fieldOf(rec, holder::FiscalCode), 1660, y);
  }
}

void HoldersSection::secondLine(const std::string& rec) {
  const int y = p_.at(1960);
  const std::string number = zeroSuppressed(fieldOf(rec, holder::Number), 3);
  if (!isBlank(number)) p_.text(number, 105, y);
  const std::string right = fieldOf(rec, holder::RightCode);
  if (!isBlank(right)) p_.text(right, 175, y);
  const std::string regime = fieldOf(rec, holder::Regime);
  if (!isBlank(regime)) p_.text(regime, 255, y);
  const std::string referred = fieldOf(rec, holder::ReferredHolder);
  // "000" means no referred holder and prints a dash; any other value is zero-suppressed in 3.
  p_.text(referred != "000" ? zeroSuppressed(referred, 3) : "-", 315, y);

  // Right, regime phrase with the referred holder's name, free title.
  std::string regimePart(65, ' ');
  // The 65-byte middle keeps the regime phrase in bytes 0-24 and the referred holder's name,
  // padded to 40, in bytes 25-64. A regime with no phrase pads out to blanks.
  regimePart.replace(0, 25, rt::padded(regimePhrase(regime[0]), 25));
  if (referred != "000") regimePart.replace(25, 40, rt::padded(findReferredHolder(rec, referred), 40));
  // The line holds titleWidth bytes, 75 or 85, so any part of the joined text beyond that is cut.
  FixedLine title(layout_.titleWidth);
  title.add(upToTwoBlanks(rightDescription(right)))
      .add(upToTwoBlanks(regimePart))
      .add(" ")
      .add(upToTwoBlanks(fieldOf(rec, holder::TitleText)));
  if (!isBlank(title.text())) p_.text(title.text(), 375, y);

  const std::string numerator = fieldOf(rec, holder::ShareNumerator);
  // A blank or all-zero numerator means the holder has no share. The denominator follows a slash
  // only when it is filled.
  if (!isBlank(numerator) && !allChar(numerator, '0')) {
    std::string share = zeroSuppressed(numerator, 9);
    const std::string denominator = fieldOf(rec, holder::ShareDenominator);
    if (!isBlank(denominator)) {
      share += '/';
      share += zeroSuppressed(denominator, 6);
    }
    p_.text(share, 1785, y);
  }
}

std::string HoldersSection::findReferredHolder(const std::string& rec, const std::string& referred) {
  // The wanted key is this record's key with the holder-number part replaced by the referred
  // number, so the match is the holder with that number in the same document.
  std::string wanted = fieldOf(rec, frame::Key);
  rt::setField(wanted, holder::Number, referred);

  DocumentFile& f = p_.file;
  // The position is saved before the close, so the walk can later return to exactly this record.
  const std::size_t here = f.position();
  std::string name;
  // Closing and opening again restarts the read at the first record. If the open fails, the name
  // stays empty and the code still goes on to the reopen.
  f.close();
  if (f.open() == rt::status::Ok) {
    while (f.readNext() == rt::status::Ok) {
      if (f.key() != wanted) continue;
      const std::string& match = f.record();
      // A company (blank sex) gives its full name up to the first blank. A person gives surname, a
      // blank and first name. Either name is cut to 40 bytes to fit its slot in regimePart.
      if (isBlank(fieldOf(match, holder::Sex))) {
        name = std::string(upToBlank(fieldOf(match, holder::FullName)));
      } else {
        name = std::string(upToTwoBlanks(fieldOf(match, holder::Surname)));
        name += ' ';
        name += upToBlank(fieldOf(match, holder::FirstName));
      }
      if (name.size() > 40) name.resize(40);
      break;
    }
  }
  const rt::FileStatus closed = f.close();
  // AtEnd is accepted on close, because the scan may have read past the last record without a
  // match.
  if (closed != rt::status::Ok && closed != rt::status::AtEnd) {
    p_.fail(msg::kFileError);
    return name;
  }

  // Back to this very record: going back to the first one with its key would
  // print the records between again, and again, when the key is filed twice.
  const rt::FileStatus back = f.reopenAt(here);
  // The file left where it failed ends the holders.
  if (back == rt::status::AtEnd)
    p_.fail(msg::kModelIncomplete);
  else if (back != rt::status::Ok)
    p_.fail(msg::kFileError);
  return name;
}

}  // namespace engine::sections
