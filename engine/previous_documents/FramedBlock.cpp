/*
 * Draws the framed block for the kind letter through a QuadroBlock and always returns 0.
 */
#include "engine/previous_documents/FramedBlock.h"

#include "engine/previous_documents/QuadroBlock.h"

namespace engine {

int drawFramedBlock(char kind, std::string_view header, PrintJobArea& job) {
  previous::QuadroBlock block(header, job);
  block.print(kind);
  return 0;
}

}  // namespace engine
