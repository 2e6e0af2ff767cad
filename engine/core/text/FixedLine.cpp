/*
 * add appends only what fits in the room left, so text_ never grows past width_ and padded() only
 * ever pads.
 */
#include "engine/core/text/FixedLine.h"

#include <algorithm>

namespace engine {

FixedLine& FixedLine::add(std::string_view piece) {
  const std::size_t room = width_ > text_.size() ? width_ - text_.size() : 0;
  text_.append(piece.substr(0, std::min(room, piece.size())));
  return *this;
}

std::string FixedLine::padded() const {
  std::string out = text_;
  out.resize(width_, ' ');
  return out;
}

}  // namespace engine
