#include "engine/previous_documents/QuadroBlock.h"

#include "engine/unified_form/FormText.h"

namespace engine::previous {

QuadroBlock::QuadroBlock(std::string_view header) : r_(rt::padded(header, 350)) {}

void QuadroBlock::table(uf::PageTextTable rows) {
  for (const auto& row : rows)
    if (stored(row.text, row.x, row.y) != 1) throw PageFailure{kLineFailed};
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

void QuadroBlock::quadroA() {}
void QuadroBlock::quadroB() {}
void QuadroBlock::quadroV() {}
void QuadroBlock::quadroC(bool) {}
void QuadroBlock::referenceLine(int, std::string_view) {}

}  // namespace engine::previous
