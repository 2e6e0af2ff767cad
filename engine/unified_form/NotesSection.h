#pragma once
// Quadro D notes box and the deeds that justify the holders' registration,
// from the model's one or two records of type '9'.

#include <array>
#include <string>

#include "engine/unified_form/FormPage.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::uf {

class NotesSection {
 public:
  explicit NotesSection(FormPage& page) : p_(page) {}

  // The current record is the first '9'; reads one record further.
  void printNotes();
  // True when the first deed row holds a unit number.
  bool hasDeeds() const { return !isBlankRow(rows_[0]); }
  void printDeeds();

 private:
  struct DeedRow {
    std::string firstUnit = "   ", lastUnit = "   ";
    std::string notary = std::string(20, ' ');
    std::string seat;  // name, " (", province, ")"
    std::string repertory = std::string(6, ' ');
    std::string kind = std::string(25, ' ');
    std::string effectiveDate = std::string(8, ' ');
    std::string volume = std::string(6, ' ');
    std::string registrationDate = std::string(8, ' ');
  };
  static bool isBlankRow(const DeedRow& row);
  void blockTitle(int limit, int bodyTop, const PageTextTable& title);
  void fillDeedRows(const std::string& rec);
  void printDeedRow(const DeedRow& row);
  // The name of the municipality with that national code, or the code itself.
  std::string seatName(const std::string& code4);

  FormPage& p_;
  std::array<DeedRow, 3> rows_;
};

}  // namespace engine::uf
