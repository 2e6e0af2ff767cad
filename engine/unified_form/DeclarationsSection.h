#pragma once
// The end of a model's form: the declarant and the technician with the
// professional register, in the plain or the declarations layout, and the box
// reserved to the office.

#include <string>

#include "engine/unified_form/FormPage.h"

namespace engine::uf {

// The technician's register line: abbreviation and register wording for a
// qualification code, with the register province's name.
struct RegisterLine {
  std::string abbreviation;  // may be empty
  std::string text;          // the line as printed (may be empty)
};
RegisterLine registerLine(std::string_view qualification, std::string_view registerProvince,
                          std::string_view registerNumber);

class DeclarationsSection {
 public:
  explicit DeclarationsSection(FormPage& page) : p_(page) {}

  // stopKey: the key of the record at which the holder and unit sections
  // stopped; the technician record has the same key with part letter 'M'.
  void printDeclarations(const std::string& stopKey);
  void printOfficeBox();

 private:
  std::string findTechnician(const std::string& stopKey);

  FormPage& p_;
};

}  // namespace engine::uf
