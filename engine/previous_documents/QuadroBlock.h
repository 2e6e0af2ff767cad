#pragma once
// The framed block at the top of a previous document's first page. The block
// draws at fixed heights and keeps nothing between documents.

#include <string>
#include <string_view>

#include "engine/core/records/Record.h"
#include "engine/form_sections/PageTexts.h"
#include "engine/form_sections/SectionDrawing.h"

namespace engine::previous {

class QuadroBlock : public sections::SectionDrawing {
 public:
  QuadroBlock(std::string_view header, PrintJobArea& job);
  void print(char kind);

  // A number field of width k over its source: nothing when blank, Z(k)
  // right-aligned when all digits and not all zeros, else as it stands.
  void numberField(std::string_view source, std::size_t k, int x, int y);
  // Holders count, or the identifiers in the urban or land register.
  void referenceLine(int y, std::string_view holderCount);

 private:
  void quadroA();
  void quadroB();
  void quadroV();
  void quadroC(bool withHolders);
  void table(sections::PageTextTable rows);
  std::string f(const records::Field& field) const { return records::fieldOf(r_, field); }

  std::string r_;
};

}  // namespace engine::previous
