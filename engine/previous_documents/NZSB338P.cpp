/*
 * Hands the header and job area to a QuadroBlock that prints the kind's block; returns 0.
 */
#include "engine/previous_documents/NZSB338P.h"

#include "engine/previous_documents/QuadroBlock.h"

namespace engine {

int NZSB338P(char kind, std::string_view header, PrintJobArea& job) {
  previous::QuadroBlock block(header, job);
  block.print(kind);
  return 0;
}

}  // namespace engine
