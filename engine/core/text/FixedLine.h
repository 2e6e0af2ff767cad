#pragma once
// Joins pieces into a field of fixed width; a piece is cut where the field is full.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class FixedLine {
 public:
  explicit FixedLine(std::size_t width) : width_(width) {}
  FixedLine& add(std::string_view piece);
  std::size_t used() const { return text_.size(); }
  bool full() const { return text_.size() >= width_; }
  // The line blank-padded to its width.
  std::string padded() const;
  const std::string& text() const { return text_; }

 private:
  std::size_t width_;
  std::string text_;
};

}  // namespace engine
