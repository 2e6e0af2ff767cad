// The unit's two lists side by side, the address row and further addresses.
#include <algorithm>

#include "engine/core/ReferenceColumns.h"
#include "engine/core/UnifiedFormRows.h"
#include "engine/unified_form/FormRecords.h"
#include "engine/core/text/FixedLine.h"
#include "engine/core/text/TextRules.h"
#include "engine/unified_form/PageTexts.h"
#include "engine/unified_form/UnitsSection.h"

namespace engine::uf {

void UnitsSection::segue(int y) {
  if (!p_.pageBroken) return;
  p_.text("segue n." + zeroSuppressed(unitNumber_, 3), 105, y);
  p_.pageBroken = false;
}

// A listed reference's section, sheet, parcel and sub-unit at the columns `x`,
// on the next row of its column.
void UnitsSection::referenceCells(const ReferenceRow& row, const std::array<int, 4>& x, int& column) {
  const int y = listsY_ - column;
  if (!isBlank(row.section)) p_.text(row.section, x[0], y);
  referencePart(row.sheet, x[1], y);
  if (!isBlank(row.parcel)) p_.count(row.parcel, x[2], y);
  referencePart(row.subUnit, x[3], y);
  column += 50;
  segue(y);
}

void UnitsSection::printReferenceRow(std::size_t k) {
  referenceCells(references_[k - 1], {390, 460, 530, 690}, columnL_);
}

void UnitsSection::printUtilityRow(std::size_t k) {
  const UtilityRow& row = utilities_[k - 1];
  if (!isBlank(row.operation)) p_.text(row.operation, 800, listsY_ - columnR_);
  referenceCells(row.reference, {870, 930, 1000, 1140}, columnR_);
}

int UnitsSection::closeRows() {
  const int y1 = p_.at(2150);
  p_.downOffset += std::max(columnL_, columnR_);
  const int y2 = p_.at(2050);
  p_.verticalLine(1, 100, y1, y2);
  p_.verticalLine(1, 2000, y1, y2);
  columnL_ = columnR_ = 0;
  return y2;
}

bool UnitsSection::passOfList(int n, int& i, int& grant, bool left) {
  const auto pass = unitListPass(n, i, p_.rowsUsed, p_.rowLimit);
  if (!pass) return false;
  grant = pass->grant;
  for (int k = pass->first; k <= pass->last; ++k) {
    if (left) printReferenceRow(k);
    else printUtilityRow(k);
  }
  return pass->putOff;
}

void UnitsSection::printUnitRows() {
  if (p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  const int nL = static_cast<int>(references_.size());
  const int nR = static_cast<int>(utilities_.size());
  if (nL == 0 && nR == 0) {
    closeRows();
    printUnitAddress();
    addressShown_ = true;
    return;
  }
  struct Steps {
    UnitsSection& u;
    FormPage& p;
    bool pass(int n, int& next, int& grant, bool left) { return u.passOfList(n, next, grant, left); }
    void addRows(int rows) { p.rowsUsed += rows; }
    bool pageHasRoom() const { return p.rowsUsed < p.rowLimit; }
    void closeRows(bool addressFollows) {
      const int y2 = u.closeRows();
      if (!addressFollows) p.horizontalLine(1, 100, 2000, y2);
    }
    void address() { u.printUnitAddress(); }
    bool pageBreak() {
      p.checkPageBreak(p.rowLimit);
      return p.pageBroken;
    }
    void heading() {
      u.printHeading();
      u.listsY_ = p.at(2010);
      p.bold9();
    }
    void brokenWithoutHeading() {
      p.holdersStripShown = false;
      p.unitsHeaderShown = false;
      p.downOffset = 0;
    }
  } steps{*this, p_};
  walkUnitLists(nL, nR, iL_, iR_, addressShown_, steps);
}

void UnitsSection::printUnitAddress() {
  if (p_.job.documentKind() == 'V' && isBlank(address_.address)) return;
  p_.verticalLine(1, 100, p_.at(2050), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2000));
  p_.bold9();
  const int y = p_.at(2020);
  if (!isBlank(address_.address)) {
    FixedLine line(150);
    line.add(upToTwoBlanks(address_.address))
        .add(" ").add(address_.civic[0])
        .add(" ").add(address_.civic[1])
        .add(" ").add(address_.civic[2]);
    p_.text(line.text(), 160, y);
  }
  if (!isBlank(address_.floor[0])) {
    const std::string floors = std::string(upToBlank(address_.floor[0])) + " " +
                               address_.floor[1] + " " + address_.floor[2];
    p_.text(floors, 1340, y);
  }
  if (!isBlank(address_.staircase)) p_.text(address_.staircase, 1530, y);
  if (!isBlank(address_.interior)) p_.text(address_.interior, 1610, y);
  if (!isBlank(address_.plot)) p_.text(address_.plot, 1760, y);
  if (!isBlank(address_.building)) p_.text(address_.building, 1910, y);
  p_.downOffset += 50;
  p_.rowsUsed += formrows::kLineRows;
}

void UnitsSection::printFurtherAddresses() {
  const std::string& rec = p_.file.record();
  const int y1 = p_.at(2060);
  for (std::size_t k = 1; k <= address::Entries.count; ++k) {
    const std::string entry = entryOf(rec, address::Entries, k);
    if (address::isEmpty(entry)) break;
    std::string civic[3];
    const Field civics[] = {address::Civic1, address::Civic2, address::Civic3};
    for (int i = 0; i < 3; ++i) {
      civic[i] = fieldOf(entry, civics[i]);
      if (allDigits(civic[i])) civic[i] = zeroSuppressed(civic[i], 6);
    }
    const std::string street = fieldOf(entry, address::Address);
    const std::string line = std::string(upToTwoBlanks(unit::addressText(street))) + "  " + civic[0] + "  " +
                             civic[1] + "  " + civic[2];
    if (isBlank(line)) continue;
    p_.text(line, 160, p_.at(2010));
    p_.downOffset += 50;
    p_.rowsUsed += formrows::kLineRows;
  }
  p_.verticalLine(1, 100, y1, p_.at(2050));
  p_.verticalLine(1, 2000, y1, p_.at(2050));
}

}  // namespace engine::uf
