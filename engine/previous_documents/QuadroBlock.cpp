#include "engine/previous_documents/QuadroBlock.h"

#include <algorithm>
#include <utility>

#include "engine/previous_documents/QuadroTexts.h"
#include "engine/runtime/Field.h"
#include "engine/unified_form/FormText.h"

namespace engine::previous {

QuadroBlock::QuadroBlock(std::string_view header, PrintJobArea& job)
    : PageDrawing(job), r_(rt::padded(header, 350)) {}

void QuadroBlock::table(uf::PageTextTable rows) {
  for (const auto& row : rows) stored(row.text, row.x, row.y);
}

void QuadroBlock::print(char kind) {
  box(BoxSpec{1, 100, 2540, 2000, 2490});
  box(BoxSpec{1, 100, 2490, 2000, 2190});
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
  if (source.find_first_not_of(' ') == std::string_view::npos) return;
  if (uf::allDigits(source) && !uf::allChar(source, '0')) number(uf::zeroSuppressed(source, k), x, y);
  else text(source, x, y);
}

namespace {

constexpr auto& blank = rt::isBlank;

// The causali work line: 113 bytes and the next position (1-based).
class CausesLine {
 public:
  void append(std::string_view t) {
    if (p_ < 1 || p_ > 113) return;
    const std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(114 - p_));
    line_.replace(static_cast<std::size_t>(p_ - 1), n, t.substr(0, n));
    p_ += static_cast<int>(n);
  }
  // The comma that ends the last text appended becomes a blank.
  void blankLast(bool advance) {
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
  referenceLine(2300, f(100, 3));
  bold9();
  const std::string_view tm = f(28, 6);
  if (!blank(tm) && tm > std::string_view("000000")) {
    const std::string z = uf::zeroSuppressed(tm, 6);
    if (!blank(z)) text(z, 330, 2450);
  }
  if (!uf::allChar(f(34, 8), '0') && !blank(f(34, 8))) text(uf::slashedDate(f(34, 8)), 500, 2450);
  for (auto [at, x] : {std::pair{94, 1050}, std::pair{97, 1150}}) {
    if (blank(f(at, 3))) continue;
    const std::string z = uf::zeroSuppressed(f(at, 3), 3);
    if (!blank(z)) text(z, x, 2450);
  }
  numberField(f(339, 6), 6, 1850, 2450);
  text(r_[69] != '0' ? "Nuova costruzione" : r_[70] != '0' ? "A lavori ultimati" : "", 300, 2400);
  if (!uf::allChar(f(17, 8), '0')) text(uf::slashedDate(f(17, 8)), 1800, 2400);
  if (!blank(f(91, 3))) number(uf::zeroSuppressed(f(91, 3), 6), 1860, 2350);
}

void QuadroBlock::quadroB() {
  bold9();
  table(quadroBHeading());
  roman9();
  table(quadroBLabels());
  bold9();
  const std::string_view tm = f(28, 6);
  if (!blank(tm) && tm != "000000") text(uf::zeroSuppressed(tm, 6), 350, 2450);
  if (!uf::allChar(f(34, 8), '0')) text(uf::slashedDate(f(34, 8)), 550, 2450);
  numberField(f(339, 6), 6, 1150, 2450);
  auto count = [&](std::size_t at, std::size_t width, int x, int y) {
    if (blank(f(at, 3))) return;
    const std::string z = uf::zeroSuppressed(f(at, 3), width);
    if (!blank(z)) number(z, x, y);
  };
  count(85, 3, 1950, 2450);
  if (!uf::allChar(f(17, 8), '0')) text(uf::slashedDate(f(17, 8)), 1100, 2400);
  count(88, 3, 1950, 2400);
  count(82, 6, 1150, 2350);
  count(91, 3, 1950, 2350);

  struct Cause {
    std::size_t flag;
    std::string_view text;
    int limit;  // the line is printed first when P is above it; 0: never
  };
  static constexpr Cause kCauses[] = {
      {56, " divisione,", 0},
      {57, " frazionamento per trasferimento diritti,", 0},
      {58, " fusione,", 0},
      {59, " ampliamento,", 0},
      {60, " demolizione totale,", 0},
      {61, " demolizione parziale,", 90},
      {62, " diversa distribuzione degli spazi interni,", 69},
      {63, " ristrutturazione,", 94},
      {64, " frazionamento e fusione,", 88},
      {65, " variazione toponomastica,", 87},
      {66, " ultimazione fabbricato urbano,", 81},
  };
  CausesLine line;
  int y = 2300;
  auto printLine = [&] {
    text(line.text(), 300, y);
    y -= 50;
    line.clear();
  };
  for (const Cause& c : kCauses) {
    if (r_[c.flag] != '1') continue;
    if (c.limit && line.p() > c.limit) printLine();
    line.append(c.text);
  }
  auto composed = [&](uf::FixedLine& work) {
    if (line.p() > 112 - static_cast<int>(work.used())) printLine();
    line.append(uf::upToThreeBlanks(work.padded()));
  };
  if (r_[67] == '1') {
    uf::FixedLine work(110);
    work.add(" Variazione della destinazione (da ").add(uf::upToTwoBlanks(f(127, 35))).add(" a ")
        .add(uf::upToTwoBlanks(f(162, 35))).add("),");
    composed(work);
  }
  if (r_[68] == '1') {
    uf::FixedLine work(53);
    work.add("  ").add(uf::upToTwoBlanks(f(197, 35))).add(",");
    composed(work);
  }
  line.blankLast(false);
  printLine();
  if (f(17, 2) != "00" && f(17, 2) != "  ") text("realizzata il " + uf::slashedDate(f(17, 8)), 300, y);
}

void QuadroBlock::quadroV() {
  bold9();
  table(quadroVHeading());
  roman9();
  table(quadroVLabels());
  bold9();
  if (!blank(f(25, 3))) text(f(25, 3), 240, 2450);
  numberField(f(339, 6), 6, 1350, 2450);
  if (!blank(f(164, 3))) number(uf::zeroSuppressed(f(164, 3), 3), 1650, 2450);
  if (!blank(f(167, 3))) number(uf::zeroSuppressed(f(167, 3), 3), 1900, 2450);
  if (f(78, 8) != "00000000") text(uf::slashedDate(f(78, 8)), 240, 2400);
  if (uf::allDigits(f(86, 7)) && f(86, 7) > std::string_view("0000000"))
    number(uf::zeroSuppressed(f(86, 7), 6), 550, 2400);
  if (f(17, 8) != "00000000") text(uf::slashedDate(f(17, 8)), 1300, 2400);
  if (f(152, 3) != "000") number(uf::zeroSuppressed(f(152, 3), 3), 1900, 2400);
  if (!blank(f(93, 18))) text(f(93, 18), 250, 2350);
  if (f(155, 3) != "000") number(uf::zeroSuppressed(f(155, 3), 6), 1350, 2350);
  if (!blank(f(171, 25))) text(f(171, 25), 200, 2300);
  if (!blank(f(136, 2))) text(f(136, 2), 900, 2300);
  if (!blank(f(48, 30))) text(f(48, 30), 400, 2250);
  referenceLine(2200, f(155, 3));
}

void QuadroBlock::quadroC(bool g) {
  bold9();
  table(quadroCHeading());
  roman9();
  table(g ? quadroCLabelsG() : quadroCLabelsF());
  bold9();
  const std::string_view tm = f(28, 6);
  if (!blank(tm) && tm > std::string_view("000000"))
    text(g || uf::allDigits(tm) ? uf::zeroSuppressed(tm, 6) : std::string(tm), 350, 2450);
  if (f(34, 8) != "00000000" && !blank(f(34, 8))) text(uf::slashedDate(f(34, 8)), g ? 600 : 550, 2450);
  numberField(f(339, 6), 6, g ? 1300 : 1250, 2450);
  if (g) {
    if (f(100, 3) != "000") number(uf::zeroSuppressed(f(100, 3), 3), 1950, 2450);
    if (f(17, 8) != "00000000") text(uf::slashedDate(f(17, 8)), 1100, 2400);
    if (!blank(f(91, 3))) number(uf::zeroSuppressed(f(91, 3), 3), 1950, 2400);
  } else {
    if (!blank(f(91, 3))) number(uf::zeroSuppressed(f(91, 3), 3), 1950, 2450);
    if (f(17, 8) != "00000000") text(uf::slashedDate(f(17, 8)), 1200, 2400);
    if (!blank(f(85, 3))) number(uf::zeroSuppressed(f(85, 3), 3), 1950, 2400);
    const std::string common = uf::zeroSuppressed(f(82, 3), 6);
    if (!blank(f(82, 3)) && !blank(common)) number(common, 1260, 2350);
  }

  static constexpr std::string_view kG[] = {" Edificazione su area urbana,",
                                            " Unita' afferenti edificate in sopraelevazione,",
                                            " Unita' afferenti edificate su aree di corte,"};
  static constexpr std::string_view kF[] = {" edificazione su area urbana,",
                                            " unita' afferenti edificate in sopraelevazione,",
                                            " unita' afferenti edificate su aree di corte,"};
  CausesLine line;
  int y = 2300;
  for (int i = 0; i < 4; ++i) {
    if (r_[71 + i] == '1') {
      if (i < 3) {
        line.append(g ? kG[i] : kF[i]);
      } else {
        uf::FixedLine other(53);
        other.add(" ").add(uf::upToTwoBlanks(f(197, 35)));
        if (other.used() < 53) other.add(",");
        line.append(uf::upToTwoBlanks(other.padded()));
      }
    }
    if (g && i < 3 && (i == 1 ? line.p() >= 68 : line.p() > 113)) {
      if (!blank(line.text())) text(line.text(), 250, y);
      y -= 50;
      line.clear();
    }
  }
  line.blankLast(true);
  if (g) {
    if (!blank(line.text())) text(line.text(), 250, y);
    y -= 50;
    referenceLine(y, f(100, 3));
    return;
  }
  std::string out = line.text() + std::string(37, ' ');
  if (!blank(f(235, 4))) {
    std::string segment[2] = {std::string(21, ' '), std::string(21, ' ')};
    for (int k = 0; k < 2; ++k) {
      const std::string_view ref = f(232 + 20 * k, 20);
      if (blank(ref.substr(3, 4))) continue;
      std::string& s = segment[k];
      auto edit = [](std::string_view v, std::size_t n) {
        return uf::allDigits(v) ? uf::zeroSuppressed(v, n) : std::string(v);
      };
      s.replace(0, 3, edit(ref.substr(0, 3), 3));
      s.replace(3, 4, edit(ref.substr(3, 4), 4));
      if (!blank(ref.substr(7, 9))) s.replace(7, 10, uf::parcelPair(ref.substr(7, 9)));
      if (!blank(ref.substr(16, 4))) s.replace(17, 4, edit(ref.substr(16, 4), 4));
    }
    uf::FixedLine rebuilt(150);
    rebuilt.add(uf::upToTwoBlanks(out)).add(" - idc : ").add(segment[0]).add(" - ").add(segment[1]);
    out = rebuilt.padded();
  }
  if (!blank(out)) text(out, 250, 2300);
}

void QuadroBlock::referenceLine(int y, std::string_view holderCount) {
  const char kind = r_[286];
  if (kind == '0') {
    roman9();
    text(" Intestati          n.", 105, y);
    bold9();
    if (holderCount > std::string_view("000")) text(uf::zeroSuppressed(holderCount, 3), 350, y);
    return;
  }
  if (kind != '1' && kind != '2') return;
  const bool urban = kind == '1';
  roman9();
  text(urban ? " Gi\xE0 in atti al C.E.U. con Idc" : " Gi\xE0 in atti al C.T.   con Idc", 105, y);
  text("Com:", 500, y);
  bold9();
  if (!blank(f(287, 5))) text(f(287, 5), 600, y);
  if (urban) {
    roman9();
    text("Sez:", 700, y);
    bold9();
    numberField(f(292, 3), 3, 780, y);
  }
  roman9();
  text("Fgl:", 860, y);
  bold9();
  numberField(urban ? f(295, 4) : f(292, 5), 4, 940, y);
  roman9();
  text("Pla:", 1020, y);
  bold9();
  const std::string_view parcel = urban ? f(299, 9) : f(297, 9);
  if (!blank(parcel)) text(uf::parcelPair(parcel), 1100, y);
  roman9();
  text("Sub:", 1260, y);
  bold9();
  numberField(urban ? f(308, 4) : f(306, 4), 4, 1340, y);
}

}  // namespace engine::previous
