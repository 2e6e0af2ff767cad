#pragma once
// Quadro D "Beni Comuni non Censibili": the common parts of the building not
// registered as units of their own, seven entries a record, heading per page.

#include "engine/unified_form/FormPage.h"

namespace engine::uf {

class CommonPartsSection {
 public:
  explicit CommonPartsSection(FormPage& page) : p_(page) {}

  // The entries of the current record, up to the first empty one.
  void printRecord();
  // Run once after the records: the space below the section and its closing line.
  void close();
  bool ended() const { return ended_; }
  void end() { ended_ = true; }

 private:
  void heading();
  void row(const std::string& entry);

  FormPage& p_;
  int entry_ = 0;
  bool ended_ = false;
};

}  // namespace engine::uf
