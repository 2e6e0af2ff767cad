#include "engine/core/UserNotice.h"

#include <cstdio>
#include <cstring>

namespace engine {

namespace {
constexpr int kTextOffset = 2;
constexpr int kTextSize = 100;
constexpr int kOk = 1;
}  // namespace

int noticeUser(const char* messageArea, const char*) {
  const char* text = messageArea + kTextOffset;
  // The text ends at a NUL of its own, as the box would show it.
  const void* nul = std::memchr(text, '\0', kTextSize);
  const int length = nul ? static_cast<int>(static_cast<const char*>(nul) - text) : kTextSize;
  std::fprintf(stderr, "Attenzione: %.*s\n", length, text);
  std::fflush(stderr);
  return kOk;
}

}  // namespace engine
