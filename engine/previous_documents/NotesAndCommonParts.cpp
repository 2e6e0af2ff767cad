// Quadro D of a previous document: common parts not censused, the notes and
// the deeds the holders' registration rests on.
#include <cstring>

#include "engine/core/NCU002.h"
#include "engine/core/NZAL04.h"
#include "engine/core/records/Reference.h"
#include "engine/previous_documents/PreviousPages.h"
#include "engine/unified_form/CodeTables.h"
#include "engine/unified_form/FormText.h"

namespace engine::previous {

namespace {

constexpr auto& blank = rt::isBlank;

bool emptyCommonPart(std::string_view g) { return records::commonpart::isEmpty(g.substr(0, 32)); }

// The piece normalised over `length` bytes, up to its first double blank.
std::string normalised(std::string_view piece, const char (&length)[3]) {
  char text[400];
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, piece.data(), piece.size());
  NCU002(length, text);
  return std::string(uf::upToTwoBlanks(std::string_view(text, 150)));
}

std::string pairs(std::string_view six) {
  return std::string(six.substr(0, 2)) + "/" + std::string(six.substr(2, 2)) + "/" + std::string(six.substr(4, 2));
}

}  // namespace

void PreviousPages::printCommonParts() {
  const std::string r = rec().substr(0, 350);
  commonPartGroup = 1;
  while (commonPartGroup <= 7 && !commonPartsEnded) {
    if (rowLimit <= rowsUsed) {
      line.lineValue = 1;
      line.x2 = 100;
      line.y1 = line.y2;
      horizontal();
    }
    if (takePageBreak(rowLimit)) commonPartsHeadingDone = false;
    const std::string_view g = std::string_view(r).substr(17 + 32 * (commonPartGroup - 1), 32);
    if (emptyCommonPart(g)) {
      commonPartsEnded = true;
      break;
    }
    if (!commonPartsHeadingDone) {
      box(BoxSpec{1, 100, at(2020), 2000, at(1970)});
      bold9();
      statics(uf::commonPartsTitle(), 0);
      roman8();
      statics(uf::commonPartsColumnHeadings(), -uf::kQuadroDHeadingDrop);
      commonPartsHeadingDone = true;
      rowsUsed += 2;
      const int y1 = at(1970);
      rowOffset += 50;
      const int y2 = at(1970);
      vertical(1, 100, y1, y2);
      vertical(1, 2000, y1, y2);
      line = BoxSpec{0, 2000, y2, 100, y2};
      horizontal();
    }
    bold9();
    const int y = at(1930);
    if (!blank(g.substr(0, 3))) text(g.substr(0, 3), 105, y);
    if (!blank(g.substr(3, 4))) {
      if (uf::allDigits(g.substr(3, 4))) number(uf::zeroSuppressed(g.substr(3, 4), 4), 205, y);
      else text(g.substr(3, 4), 205, y);
    }
    if (!blank(g.substr(7, 5))) number(uf::parcelPair(g.substr(7, 9)), 275, y);
    if (!blank(g.substr(16, 4))) {
      if (uf::allDigits(g.substr(16, 4))) number(uf::zeroSuppressed(g.substr(16, 4), 4), 455, y);
      else text(g.substr(16, 4), 455, y);
    }
    if (!blank(g.substr(20, 4)))
      text(std::string(g.substr(20, 4)) + " " + std::string(g.substr(24, 4)) + " " + std::string(g.substr(28, 4)),
           555, y);
    const int y1 = at(1970);
    rowOffset += 50;
    rowsUsed += 1;
    const int y2 = at(1970);
    vertical(1, 100, y1, y2);
    vertical(1, 2000, y1, y2);
    ++commonPartGroup;
  }
}

void PreviousPages::printNotesSection() {
  takePageBreak(kNotesLimit);
  box(BoxSpec{1, 100, at(2020), 2000, at(1970)});
  box(BoxSpec{1, 100, at(1970), 2000, at(1770)});
  bold9();
  statics(uf::notesTitle(), 0);
  rowOffset += 50;
  rowsUsed += 1;
  printNotesText();
}

void PreviousPages::printNotesText() {
  const std::string r = rec().substr(0, 350);
  bold9();
  int y = at(1980);
  if (r[268] == ' ') {
    struct Piece {
      std::size_t at, width;
      char length[3];
    };
    static constexpr Piece kPieces[] = {
        {17, 80, {'1', '5', '0'}}, {97, 80, {'1', '0', '0'}}, {177, 80, {'1', '0', '0'}}, {257, 10, {'1', '0', '0'}}};
    for (int i = 0; i < 4; ++i) {
      const std::string l = normalised(std::string_view(r).substr(kPieces[i].at, kPieces[i].width), kPieces[i].length);
      if (!blank(l)) text(l, 120, y);
      if (i < 3) y -= 50;
    }
  } else {
    const std::string l = normalised(std::string_view(r).substr(17, 68), {'0', '6', '8'});
    if (!blank(l)) text(l, 120, y);
    if (!blank(std::string_view(r).substr(85, 3))) fillDeedReferences();
  }
  rowOffset += 200;
  rowsUsed += 4;
}

void PreviousPages::fillDeedReferences() {
  const std::string r = rec().substr(0, 350);
  for (int n = 0; n < 3; ++n) {
    const std::string_view e = std::string_view(r).substr(85 + 59 * n, 59);
    if (e.substr(0, 3) == "000") break;
    std::string& row = deeds[n];
    row.replace(0, 26, e.substr(0, 26));
    char municipality[25], province[2], code[4], message[75], flag[1];
    moveField(municipality, e.substr(26, 4));
    std::memset(province, ' ', 2);
    std::memset(code, ' ', 4);
    NZAL04(municipality, province, code, message, flag, job);
    uf::FixedLine seat(52);
    seat.add(uf::upToTwoBlanks(std::string_view(municipality, 25))).add(" (").add(e.substr(30, 2)).add(")");
    row.replace(30, 52, seat.padded());
    row.replace(82, 6, e.substr(32, 6));
    if (!blank(e.substr(38, 3))) row.replace(88, 25, rt::padded(uf::deedTitleDescription(e.substr(38, 3)), 25));
    row.replace(113, 8, pairs(e.substr(41, 6)));
    row.replace(121, 6, e.substr(47, 6));
    row.replace(127, 8, pairs(e.substr(53, 6)));
  }
}

void PreviousPages::printDeedReferences() {
  takePageBreak(kDeedsLimit);
  box(BoxSpec{1, 100, at(2070), 2000, at(2020)});
  box(BoxSpec{1, 100, at(2020), 2000, at(1720)});
  bold9();
  statics(uf::deedTitlesTitle(), 50);
  rowsUsed += 1;
  rowOffset += 50;
  roman8();
  statics(uf::deedTitleColumnHeadings(), 20);
  rowsUsed += 2;
  rowOffset += 100;
  bold9();
  int k = 0;
  for (; k < 3; ++k) {
    const std::string& row = deeds[k];
    if (blank(row.substr(0, 3))) break;
    const int y = at(2030);
    auto unitNumber = [&](std::string_view s, int x) {
      if (uf::allDigits(s)) number(uf::zeroSuppressed(s, 3), x, y);
      else text(s, x, y);
    };
    unitNumber(std::string_view(row).substr(0, 3), 125);
    if (!blank(row.substr(3, 3))) unitNumber(std::string_view(row).substr(3, 3), 185);
    if (!blank(row.substr(88, 25))) text(row.substr(88, 25), 245, y);
    text(row.substr(113, 8), 625, y);
    if (!blank(row.substr(82, 6))) text(row.substr(82, 6), 755, y);
    if (!blank(row.substr(6, 20))) text(row.substr(6, 20), 870, y);
    if (!blank(row.substr(30, 52))) text(row.substr(30, 52), 1175, y);
    if (!blank(row.substr(121, 6))) text(row.substr(121, 6), 1695, y);
    text(row.substr(127, 8), 1865, y);
    rowOffset += 50;
  }
  rowOffset += 50 * (3 - k);
  rowsUsed += 3;
  for (auto& d : deeds) d.assign(135, ' ');
  rowOffset += 50;
}

}  // namespace engine::previous
