// The holders to be registered: one framed block of two rows per holder record.
#include <cstring>

#include "engine/core/NCU005.h"
#include "engine/previous_documents/PreviousPages.h"
#include "engine/unified_form/CodeTables.h"
#include "engine/unified_form/FormText.h"

namespace engine::previous {

namespace {

std::string_view field(const std::string& r, std::size_t at, std::size_t n) {
  return std::string_view(r).substr(at, n);
}
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string capitalise(std::string_view s, const char (&length)[3]) {
  char text[800];
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, s.data(), s.size());
  NCU005(length, text);
  return std::string(text, s.size());
}

std::string personName(std::string_view s) {
  std::string n = uf::lowerCase(s.substr(0, 35));
  n = uf::upperCase(n.substr(0, 1)) + n.substr(1);
  return n;
}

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
  const std::string r = rec().substr(0, 350);
  const bool company = r[159] == ' ';

  // Frame: the title band only for the page's first block.
  if (!holdersHeadingDone) {
    rowsUsed += 1;
    holderBox_ = BoxSpec{1, 100, at(2100), 2000, at(1900)};
    box(BoxSpec{1, 100, at(2150), 2000, at(2100)});
  } else {
    holderBox_.y1 -= 200;
    holderBox_.y2 -= 200;
  }
  box(holderBox_);

  if (!holdersHeadingDone) {
    bold9();
    statics(uf::holdersStrip(), 0);
    holdersHeadingDone = true;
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
    std::string name = capitalise(field(r, 24, 90), {'0', '9', '0'});
    if (name[87] != ' ' && name[88] != ' ' && name[89] != ' ')
      name.replace(87, 3, name[86] != ' ' ? "..." : "   ");
    bold8();
    text(name, 105, y);
    bold9();
  } else {
    if (!blank(field(r, 24, 50))) {
      bold8();
      text(personName(field(r, 24, 50)), 105, y);
      bold9();
    }
    if (!blank(field(r, 74, 50))) {
      bold8();
      text(personName(field(r, 74, 50)), 545, y);
      bold9();
    }
  }
  const std::string place = capitalise(field(r, 124, 25), {'0', '2', '5'});
  if (!blank(place)) text(place, company ? 1350 : 980, y);
  if (!blank(field(r, 149, 2))) text(field(r, 149, 2), company ? 1740 : 1360, y);
  if (!company) {
    text(std::string(field(r, 151, 2)) + "/" + std::string(field(r, 153, 2)) + "/" +
             std::string(field(r, 155, 4)),
         1430, y);
    text(field(r, 159, 1), 1610, y);
  }
  const bool commonHolder = rt::padded("BENI COMUNI CENSIBILI", 100) == field(r, 24, 100);
  if (!commonHolder) {
    if (company) text(field(r, 165, 11), 1810, y);
    else text(field(r, 160, 16), 1660, y);
  }

  // Second row.
  y = at(1960);
  const std::string number = uf::zeroSuppressed(field(r, 8, 3), 3);
  if (!blank(number)) text(number, 105, y);
  if (!blank(field(r, 249, 3))) text(field(r, 249, 3), 175, y);
  if (r[178] != ' ') text(field(r, 178, 1), 255, y);
  const std::string_view partner = field(r, 179, 3);
  text(partner == "000" ? std::string("-") : uf::zeroSuppressed(partner, 3), 315, y);
  std::string regime = std::string(regimeText(r[178])) + std::string(40, ' ');
  std::string right(uf::rightDescription(field(r, 249, 3)));
  right.resize(150, ' ');
  if (partner != "000") {
    const std::string name = findPartnerName(r);
    regime.replace(25, 40, name);
  }
  uf::FixedLine title(85);
  title.add(uf::upToTwoBlanks(right)).add(uf::upToTwoBlanks(regime));
  if (!title.full()) title.add(" ").add(uf::upToTwoBlanks(field(r, 182, 50)));
  if (!blank(title.text())) text(title.text(), 375, y);

  const std::string_view numerator = field(r, 232, 9);
  if (!blank(numerator) && !uf::allChar(numerator, '0')) {
    std::string share = uf::zeroSuppressed(numerator, 9);
    if (!blank(field(r, 241, 6))) share += "/" + uf::zeroSuppressed(field(r, 241, 6), 6);
    if (!blank(share)) text(share, 1785, y);
  }
  rowOffset += 200;
  rowsUsed += 4;
}

// The partner's name, found by reading the file from its start; the file is
// then brought back to the holder's own record, by its place in the file: its
// key may be filed twice.
std::string PreviousPages::findPartnerName(const std::string& holder) {
  std::string wanted = holder.substr(0, 16);
  wanted.replace(8, 3, holder.substr(179, 3));
  const std::size_t here = file.position();
  uf::FixedLine name(40);
  file.close();
  file.open();
  bool found = false;
  while (!found && file.status() == rt::status::Ok && file.readNext() == rt::status::Ok) {
    if (rec().compare(0, 16, wanted) != 0) continue;
    found = true;
    const std::string& p = rec();
    if (p[159] == ' ') {
      name.add(uf::upToBlank(std::string_view(p).substr(24, 100)));
    } else {
      name.add(uf::upToTwoBlanks(std::string_view(p).substr(24, 50)))
          .add(" ")
          .add(uf::upToBlank(std::string_view(p).substr(74, 50)));
    }
  }
  const rt::FileStatus s = file.status();
  file.close();
  if (s != rt::status::Ok && s != rt::status::AtEnd) {
    fail(msg::kFileError);
    return name.padded();
  }
  // The file left where it failed ends the holders.
  const rt::FileStatus back = file.reopenAt(here);
  if (back == rt::status::AtEnd) fail(msg::kModelIncomplete);
  else if (back != rt::status::Ok) fail(msg::kFileError);
  return name.padded();
}

}  // namespace engine::previous
