#pragma once
// The three-digit length of the text helpers: compared as text against its
// limit, so "000", a value above the limit or anything that is not three
// digits makes the call do nothing (0 here).

namespace engine {

inline int helperLength(const char (&length)[3], int limit) {
  int v = 0;
  for (char c : length) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v > limit ? 0 : v;
}

}  // namespace engine
