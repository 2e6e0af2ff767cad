#pragma once
// Same rectangle service as NZSB335P, kept under its own name for the
// building-form printers.

#include "engine/core/NZSB335P.h"

namespace engine {

int VEDU03(const BoxSpec& box);

}  // namespace engine
