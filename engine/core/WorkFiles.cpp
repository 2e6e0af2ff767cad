/*
 * Builds the work file names from a job area's folder, document kind and code.
 */
#include "engine/core/WorkFiles.h"

#include "engine/core/Areas.h"

namespace engine {

WorkFiles::WorkFiles(const PrintJobArea& area)
    : WorkFileNames(area.workFolder(), area.documentKind(), area.documentCode()) {}

}  // namespace engine
