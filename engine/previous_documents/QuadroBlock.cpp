/*
 * Draws the framed front block of a previous document from its header record. print draws two
 * fixed boxes and then picks one of four layouts by kind letter. Each layout sets fonts, places
 * its heading and label tables, and writes header fields at fixed coordinates. Counts and numbers
 * are zero-suppressed and dates slashed before drawing, and blank or zero fields are mostly
 * skipped. referenceLine draws the holders count or a cadastral reference line. quadroC builds its
 * causes text in CausesLine, a 113-byte buffer with a 1-based next position.
 */
#include "engine/previous_documents/QuadroBlock.h"

#include <algorithm>
#include <utility>

#include "engine/core/text/FixedLine.h"
#include "engine/core/text/NumberOverDenominator.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/VariationCauses.h"
#include "engine/previous_documents/PreviousRecords.h"
#include "engine/previous_documents/QuadroTexts.h"
#include "engine/runtime/Field.h"

namespace engine::previous {

using namespace formrecords;

// The header is padded to records::kLength, so every header field read through f() falls inside
// r_.
QuadroBlock::QuadroBlock(std::string_view header, PrintJobArea& job)
    : SectionDrawing(job, sections::kPreviousDocumentStyle), r_(rt::padded(header, records::kLength)) {}

void QuadroBlock::table(sections::PageTextTable rows) {
  for (const auto& row : rows) exact(row.text, row.x, row.y);
}

void QuadroBlock::print(char kind) {
  // The two boxes span y 2540 to 2490 and 2490 to 2190; the layouts write from y 2450 downwards.
  box(BoxSpec{1, 100, 2540, 2000, 2490});
  box(BoxSpec{1, 100, 2490, 2000, 2190});
  // V draws quadroB, A draws quadroA, D draws quadroV, G draws quadroC(true) and F draws
  // quadroC(false). Any other kind gets only the two boxes.
  switch (kind) {
    case 'V': quadroB(); break;
    case 'A': quadroA(); break;
    case 'D': quadroV(); break;
    case 'G': quadroC(true); break;
    case 'F': quadroC(false); break;
    default: break;
  }
}

void QuadroBlock::numberField(std::string_view source, std::size_t k, int x, int y) {
  if (rt::isBlank(source)) return;
  // An all-digit, non-zero value is zero-suppressed to width k and drawn through count. Anything
  // else that is not blank, including all zeros, is drawn as plain text.
  if (allDigits(source) && !allChar(source, '0'))
    count(zeroSuppressed(source, k), x, y);
  else
    text(source, x, y);
}

namespace {

namespace hd = previousheader;

// The causali work line: 113 bytes and the next position (1-based).
class CausesLine {
 public:
  void append(std::string_view t) {
    // The append does nothing once the position is outside 1 to 113, and at most 114 - p bytes are
    // copied. For example, at p 100 a 29-byte text writes 14 bytes and leaves p at 114, so later
    // appends are dropped.
    if (p_ < 1 || p_ > 113) return;
    const std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(114 - p_));
    line_.replace(static_cast<std::size_t>(p_ - 1), n, t.substr(0, n));
    p_ += static_cast<int>(n);
  }
  // The comma that ends the last text appended becomes a blank.
  void blankLast(bool advance) {
    // This steps back onto the last byte appended. With nothing appended, p becomes 0 and the line
    // is untouched; `advance` then also stays off.
    --p_;
    if (p_ >= 1 && p_ <= 113) {
      line_[static_cast<std::size_t>(p_ - 1)] = ' ';
      if (advance) ++p_;
    }
  }
  void clear() {
    line_.assign(113, ' ');
    p_ = 1;
  }
  int p() const { return p_; }
  const std::string& text() const { return line_; }

 private:
  std::string line_ = std::string(113, ' ');
  int p_ = 1;
};

}  // namespace

void QuadroBlock::quadroA() {
  bold9();
  table(quadroAHeading());
  roman9();
  table(quadroALabels());
  // quadroA draws its reference line at y 2300 with the holder count.
  referenceLine(2300, f(hd::HolderCount));
  bold9();
  const std::string tm = f(hd::TipoMappaleNumber);
  // The mappale number is drawn only when it compares byte-wise above "000000".
  if (!isBlank(tm) && tm > std::string_view("000000")) {
    const std::string z = zeroSuppressed(tm, 6);
    if (!isBlank(z)) text(z, 330, 2450);
  }
  const std::string tmDate = f(hd::TipoMappaleDate);
  if (!allChar(tmDate, '0') && !isBlank(tmDate)) text(slashedDate(tmDate), 500, 2450);
  for (auto [field, x] : {std::pair{hd::GroupNumber, 1050}, std::pair{hd::GroupCount, 1150}}) {
    const std::string value = f(field);
    if (isBlank(value)) continue;
    const std::string z = zeroSuppressed(value, 3);
    if (!isBlank(z)) text(z, x, 2450);
  }
  numberField(f(hd::ProtocolNumber), 6, 1850, 2450);
  // The new-building flag takes precedence over the works-completed flag. When both are "0", an
  // empty text is sent, which goes out as one blank.
  text(f(hd::NewBuildingFlag) != "0"      ? "Nuova costruzione"
       : f(hd::WorksCompletedFlag) != "0" ? "A lavori ultimati"
                                          : "",
       300, 2400);
  const std::string presented = f(hd::PresentationDate);
  if (!allChar(presented, '0')) text(slashedDate(presented), 1800, 2400);
  const std::string created = f(hd::CreatedUnits);
  if (!isBlank(created)) count(zeroSuppressed(created, 6), 1860, 2350);
}

void QuadroBlock::quadroB() {
  bold9();
  table(quadroBHeading());
  roman9();
  table(quadroBLabels());
  bold9();
  const std::string tm = f(hd::TipoMappaleNumber);
  // Unlike quadroA, any non-blank value other than exactly six zeros is drawn here.
  if (!isBlank(tm) && tm != "000000") text(zeroSuppressed(tm, 6), 350, 2450);
  const std::string tmDate = f(hd::TipoMappaleDate);
  if (!allChar(tmDate, '0')) text(slashedDate(tmDate), 550, 2450);
  numberField(f(hd::ProtocolNumber), 6, 1150, 2450);
  auto countField = [&](const records::Field& field, std::size_t width, int x, int y) {
    const std::string value = f(field);
    if (isBlank(value)) return;
    const std::string z = zeroSuppressed(value, width);
    if (!isBlank(z)) count(z, x, y);
  };
  countField(hd::SuppressedUnits, 3, 1950, 2450);
  const std::string presented = f(hd::PresentationDate);
  if (!allChar(presented, '0')) text(slashedDate(presented), 1100, 2400);
  countField(hd::VariedUnits, 3, 1950, 2400);
  countField(hd::CommonPartsCount, 6, 1150, 2350);
  countField(hd::CreatedUnits, 3, 1950, 2350);

  // printCauses returns the y for the next line. The "realizzata il" line goes there with the
  // presentation date, unless the day is "00" or blank.
  const int y = sections::printCauses(*this, r_, sections::kPreviousDocumentCauses, 300, 2300);
  const std::string day = f(hd::PresentationDay);
  if (day != "00" && day != "  ") text("realizzata il " + slashedDate(presented), 300, y);
}

void QuadroBlock::quadroV() {
  bold9();
  table(quadroVHeading());
  roman9();
  table(quadroVLabels());
  bold9();
  auto plain = [&](const records::Field& field, int x, int y) {
    const std::string value = f(field);
    if (!isBlank(value)) text(value, x, y);
  };
  auto counted = [&](const records::Field& field, std::size_t width, int x, int y) {
    const std::string value = f(field);
    // Only exactly "000" is skipped; a blank value still goes through zeroSuppressed and count.
    if (value != "000") count(zeroSuppressed(value, width), x, y);
  };
  plain(hd::TransferCause, 240, 2450);
  numberField(f(hd::ProtocolNumber), 6, 1350, 2450);
  for (auto [field, x] : {std::pair{hd::TransferNumber, 1650}, std::pair{hd::TransferCount, 1900}}) {
    const std::string value = f(field);
    if (!isBlank(value)) count(zeroSuppressed(value, 3), x, 2450);
  }
  if (f(hd::EffectiveDate) != "00000000") text(slashedDate(f(hd::EffectiveDate)), 240, 2400);
  const std::string repertory = f(hd::RepertoryNumber);
  // The repertory number is drawn only when it is all digits and above seven zeros.
  if (allDigits(repertory) && repertory > std::string_view("0000000"))
    count(zeroSuppressed(repertory, 6), 550, 2400);
  if (f(hd::PresentationDate) != "00000000") text(slashedDate(f(hd::PresentationDate)), 1300, 2400);
  counted(hd::TransferUnits, 3, 1900, 2400);
  plain(hd::Notary, 250, 2350);
  counted(hd::TransferHolders, 6, 1350, 2350);
  plain(hd::Seat, 200, 2300);
  plain(hd::SeatProvince, 900, 2300);
  plain(hd::DeedDescription, 400, 2250);
  // quadroV's reference line uses the transfer holders count at y 2200.
  referenceLine(2200, f(hd::TransferHolders));
}

void QuadroBlock::quadroC(bool g) {
  bold9();
  table(quadroCHeading());
  roman9();
  table(g ? quadroCLabelsG() : quadroCLabelsF());
  bold9();
  const std::string tm = f(hd::TipoMappaleNumber);
  // G always zero-suppresses the number; F zero-suppresses only an all-digit value and otherwise
  // draws it as stored.
  if (!isBlank(tm) && tm > std::string_view("000000"))
    text(g || allDigits(tm) ? zeroSuppressed(tm, 6) : tm, 350, 2450);
  const std::string tmDate = f(hd::TipoMappaleDate);
  if (tmDate != "00000000" && !isBlank(tmDate)) text(slashedDate(tmDate), g ? 600 : 550, 2450);
  numberField(f(hd::ProtocolNumber), 6, g ? 1300 : 1250, 2450);
  const std::string presented = f(hd::PresentationDate);
  auto counted = [&](const records::Field& field, int x, int y) {
    const std::string value = f(field);
    if (!isBlank(value)) count(zeroSuppressed(value, 3), x, y);
  };
  if (g) {
    if (f(hd::HolderCount) != "000") count(zeroSuppressed(f(hd::HolderCount), 3), 1950, 2450);
    if (presented != "00000000") text(slashedDate(presented), 1100, 2400);
    counted(hd::CreatedUnits, 1950, 2400);
  } else {
    counted(hd::CreatedUnits, 1950, 2450);
    if (presented != "00000000") text(slashedDate(presented), 1200, 2400);
    counted(hd::SuppressedUnits, 1950, 2400);
    const std::string commonParts = f(hd::CommonPartsCount);
    const std::string common = zeroSuppressed(commonParts, 6);
    if (!isBlank(commonParts) && !isBlank(common)) count(common, 1260, 2350);
  }

  // Each phrase ends in a comma. blankLast later turns the final comma into a blank.
  static constexpr std::string_view kG[] = {" Edificazione su area urbana,",
                                            " Unita' afferenti edificate in sopraelevazione,",
                                            " Unita' afferenti edificate su aree di corte,"};
  static constexpr std::string_view kF[] = {" edificazione su area urbana,",
                                            " unita' afferenti edificate in sopraelevazione,",
                                            " unita' afferenti edificate su aree di corte,"};
  CausesLine line;
  int y = 2300;
  // Attached-cause flags 1 to 3 append the fixed phrases, and flag 4 appends the other cause. The
  // flush check below runs even for flags that are not set.
  for (int i = 0; i < 4; ++i) {
    if (hd::flagSet(r_, hd::AttachedCauses, static_cast<std::size_t>(i + 1))) {
      if (i < 3) {
        line.append(g ? kG[i] : kF[i]);
      } else {
        FixedLine other(53);
        // The other cause is cut at two blanks within 53 bytes, and its comma is added only while
        // room is left.
        other.add(" ").add(upToTwoBlanks(f(hd::OtherCause)));
        if (other.used() < 53) other.add(",");
        line.append(upToTwoBlanks(other.padded()));
      }
    }
    // For G only: after the second slot the line is flushed once the position has reached 68.
    // After the first and third slots it is flushed only when full (p 114). Each flush moves y
    // down 50 even if nothing was drawn, and the fourth slot never flushes.
    if (g && i < 3 && (i == 1 ? line.p() >= 68 : line.p() > 113)) {
      if (!isBlank(line.text())) text(line.text(), 250, y);
      y -= 50;
      line.clear();
    }
  }
  line.blankLast(true);
  if (g) {
    if (!isBlank(line.text())) text(line.text(), 250, y);
    y -= 50;
    referenceLine(y, f(hd::HolderCount));
    return;
  }
  // 113 bytes plus 37 blanks make the 150-byte width that FixedLine uses below.
  std::string out = line.text() + std::string(37, ' ');
  // The idc part is added only when the first urban reference has a sheet; a second reference with
  // a blank sheet leaves its segment blank.
  if (!isBlank(fieldOf(entryOf(r_, hd::UrbanReferences, 1), reference::Sheet))) {
    // Each 21-byte segment holds the section at 0 (3 bytes), the sheet at 3 (4), the parcel at 7
    // (10) and the sub-unit at 17 (4). `edit` zero-suppresses only all-digit values.
    std::string segment[2] = {std::string(21, ' '), std::string(21, ' ')};
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string ref = entryOf(r_, hd::UrbanReferences, k + 1);
      const std::string sheet = fieldOf(ref, reference::Sheet);
      if (isBlank(sheet)) continue;
      std::string& s = segment[k];
      auto edit = [](const std::string& v, std::size_t n) { return allDigits(v) ? zeroSuppressed(v, n) : v; };
      s.replace(0, 3, edit(fieldOf(ref, reference::Section), 3));
      s.replace(3, 4, edit(sheet, 4));
      const std::string parcel = fieldOf(ref, reference::Parcel);
      if (!isBlank(parcel)) s.replace(7, 10, numberOverDenominator(parcel));
      const std::string subUnit = fieldOf(ref, reference::SubUnit);
      if (!isBlank(subUnit)) s.replace(17, 4, edit(subUnit, 4));
    }
    FixedLine rebuilt(150);
    // The causes text, cut at two blanks, is followed by " - idc : ", the first segment, " - " and
    // the second segment, padded to 150.
    rebuilt.add(upToTwoBlanks(out)).add(" - idc : ").add(segment[0]).add(" - ").add(segment[1]);
    out = rebuilt.padded();
  }
  // F always draws its single causes line at y 2300, whatever the line's length.
  if (!isBlank(out)) text(out, 250, 2300);
}

void QuadroBlock::referenceLine(int y, std::string_view holderCount) {
  const std::string kind = f(hd::ReferenceKind);
  // Reference kind "0" draws the holders label and a count above "000", "1" draws an urban
  // reference and "2" a land reference. Any other kind draws nothing.
  if (kind == "0") {
    roman9();
    text(" Intestati          n.", 105, y);
    bold9();
    if (holderCount > std::string_view("000")) text(zeroSuppressed(holderCount, 3), 350, y);
    return;
  }
  if (kind != "1" && kind != "2") return;
  const bool urban = kind == "1";
  roman9();
  text(urban ? " Gi\xE0 in atti al C.E.U. con Idc" : " Gi\xE0 in atti al C.T.   con Idc", 105, y);
  text("Com:", 500, y);
  bold9();
  const std::string municipality = f(hd::ReferenceMunicipality);
  if (!isBlank(municipality)) text(municipality, 600, y);
  // Only the urban reference has a section; a land reference goes straight to the sheet.
  if (urban) {
    roman9();
    text("Sez:", 700, y);
    bold9();
    numberField(f(hd::UrbanSection), 3, 780, y);
  }
  roman9();
  text("Fgl:", 860, y);
  bold9();
  // Sheet, parcel and sub-unit come from the urban or land fields by reference kind, and the
  // parcel is shown as number over denominator.
  numberField(f(urban ? hd::UrbanSheet : hd::LandSheet), 4, 940, y);
  roman9();
  text("Pla:", 1020, y);
  bold9();
  const std::string parcel = f(urban ? hd::UrbanParcel : hd::LandParcel);
  if (!isBlank(parcel)) text(numberOverDenominator(parcel), 1100, y);
  roman9();
  text("Sub:", 1260, y);
  bold9();
  numberField(f(urban ? hd::UrbanSubUnit : hd::LandSubUnit), 4, 1340, y);
}

}  // namespace engine::previous
