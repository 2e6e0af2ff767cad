#pragma once
// A fixed series of spoiled copies of a sample for the fuzz tests: one to
// four edits each (a byte changed or set to one of `interesting`, the rest
// cut, a stretch of up to `maxRepeat` bytes repeated, a few bytes removed).
// The same generator seed gives the same inputs on every run.

#include <QByteArray>

#include <random>
#include <string_view>

namespace pelorin::test {

inline QByteArray mutate(const QByteArray& sample, std::mt19937& random, std::string_view interesting,
                         int maxRepeat) {
  QByteArray bytes = sample;
  const int edits = 1 + int(random() % 4);
  for (int e = 0; e < edits; ++e) {
    if (bytes.isEmpty()) {
      bytes.append(interesting[random() % interesting.size()]);
      continue;
    }
    const qsizetype at = qsizetype(random() % size_t(bytes.size()));
    switch (random() % 5) {
      case 0: bytes[at] = char(random()); break;
      case 1: bytes[at] = interesting[random() % interesting.size()]; break;
      case 2: bytes.truncate(at); break;
      case 3: bytes.insert(at, bytes.mid(at, qsizetype(random() % size_t(maxRepeat)))); break;
      case 4: bytes.remove(at, qsizetype(random() % 16)); break;
    }
  }
  return bytes;
}

}  // namespace pelorin::test
