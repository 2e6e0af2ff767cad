/*
 * Converts between Windows-1252 bytes and UTF-8, and changes the case of single Windows-1252
 * bytes. Decoding maps each byte in 0x80..0x9F through kHigh and takes every other byte as its own
 * code point, then encodes it with appendUtf8. Encoding reads one UTF-8 sequence at a time and
 * maps the code point back with toByte, which searches the same table, so both directions agree on
 * which bytes have characters.
 */
#include "common/Cp1252.h"

#include <cstdint>

namespace common {

namespace {
// Code points of 0x80..0x9F; 0 where Windows-1252 has no character.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// At most three bytes are written, which is enough because every code point passed here is a byte
// value or a kHigh entry, all below 0x10000. For example, 0x20AC gives E2, then 0x80|0x02 = 82,
// then 0x80|0x2C = AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns the byte for cp, or -1 when there is none. For example, 0x2122 is found at index 25 and
// gives 0x99.
int toByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp && cp != 0) return 0x80 + i;
  return -1;
}
}  // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char c : bytes) {
    if (c >= 0x80 && c < 0xA0) {
      const char32_t cp = kHigh[c - 0x80];
      appendUtf8(out, cp ? cp : c);  // undefined bytes keep their C1 code point
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

std::string utf8ToCp1252(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  // i moves on by the whole sequence on success. After a bad lead or continuation byte it moves by
  // one byte only, so the next byte is tried again as a lead.
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += replacement;
      ++i;
      continue;
    }
    // A sequence cut short by the end of the input yields one replacement for all its remaining
    // bytes and ends the loop.
    if (i + len > s.size()) {
      out += replacement;
      break;
    }
    bool good = true;
    // Each continuation byte must have the form 10xxxxxx and adds six bits to cp.
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        good = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!good) {
      out += replacement;
      ++i;
      continue;
    }
    i += len;
    // Four-byte sequences decode above 0xFFFF and get -1 here, as does any code point the table
    // lacks.
    int b = toByte(cp);
    if (b < 0 && cp >= 0x80 && cp < 0xA0) b = static_cast<int>(cp);  // C1 round trip
    out += b < 0 ? replacement : static_cast<char>(b);
  }
  return out;
}

unsigned char cp1252Upper(unsigned char c) {
  // 0xF7 and 0xD7 are left out of the accented ranges. 0xFF maps outside its block, to 0x9F.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

// The mirror of cp1252Upper: each pair it maps is the same pair reversed.
unsigned char cp1252Lower(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

}  // namespace common
