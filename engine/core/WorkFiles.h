#pragma once
// Names of the engine's work files below the work folder of a job.

#include "common/WorkFileNames.h"

namespace engine {

struct PrintJobArea;

class WorkFiles : public common::WorkFileNames {
 public:
  using common::WorkFileNames::WorkFileNames;
  // From a job's area: the folder up to its first blank, its kind and code.
  explicit WorkFiles(const PrintJobArea& area);
};

using common::isSafeNamePart;

}  // namespace engine
