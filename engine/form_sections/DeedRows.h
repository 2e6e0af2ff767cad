#pragma once
// The deeds a notes record lists for the holders' registration, as both
// printers' deed rows hold them: up to three, to the first entry that ends
// the list.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Areas.h"

namespace engine::sections {

struct DeedRow {
  std::string firstUnit = "   ", lastUnit = "   ";
  std::string notary = std::string(20, ' ');
  std::string seat = std::string(52, ' ');  // name, " (", province, ")"
  std::string repertory = std::string(6, ' ');
  std::string kind = std::string(25, ' ');
  std::string effectiveDate = std::string(8, ' ');  // dd/mm/yy
  std::string volume = std::string(6, ' ');
  std::string registrationDate = std::string(8, ' ');

  // A row without a first unit ends the rows.
  bool blank() const;
};
using DeedRows = std::array<DeedRow, 3>;

// The seat's name comes from the municipality register by its national code.
DeedRows deedRowsOf(std::string_view notesRecord, PrintJobArea& job);

}  // namespace engine::sections
