/*
 * Passes the rectangle straight on to NZSB335P and returns its result.
 */
#include "engine/core/VEDU03.h"

namespace engine {

int VEDU03(const BoxSpec& box) { return NZSB335P(box); }

}  // namespace engine
