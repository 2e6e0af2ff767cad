#pragma once
// The result of work that can fail: on failure, the Italian text for the user.

#include <QString>

namespace pelorin {

struct Outcome {
  bool ok = true;
  QString message;

  static Outcome success() { return {}; }
  static Outcome failure(const QString& text) { return {false, text}; }
  explicit operator bool() const { return ok; }
};

}  // namespace pelorin
