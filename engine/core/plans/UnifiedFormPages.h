#pragma once
// Pages of one model's unified form, counted the way its printer lays them out.

#include "engine/core/DocumentReader.h"

namespace engine {

struct FormPageCount {
  // ReadFailed: a read gave no record (the reader's status says which);
  // Incomplete: the file ended inside a unit's records.
  enum class Stop { None, ReadFailed, Incomplete };
  int pages = 0;
  Stop stop = Stop::None;
};

// From the reader on the model's header record; leaves it on the first record
// after the form's sections (a building form's, another model's or the last).
FormPageCount unifiedFormPages(DocumentReader& r, char kind);

}  // namespace engine
