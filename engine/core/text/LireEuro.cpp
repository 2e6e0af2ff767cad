#include "engine/core/text/LireEuro.h"

#include <string_view>

#include "engine/core/text/TextRules.h"

namespace engine {

namespace {

using Wide = unsigned __int128;  // 10^17 x 193627 does not fit 64 bits

constexpr int kLireWidth = 15;
constexpr int kEuroWidth = 17;
constexpr Wide kRate = 193627;       // 1936.27 with 2 decimals
constexpr Wide kEuroScale = 100000;  // 5 decimals
constexpr Wide kRateScale = 100;

Wide value(std::string_view s) {
  Wide v = 0;
  for (char c : s) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}

// num / den rounded half up.
Wide divideRounded(Wide num, Wide den) {
  const Wide q = num / den;
  return (num % den) * 2 >= den ? q + 1 : q;
}

// Right-justified with leading zeros; false when it needs more digits.
bool store(char* field, int width, Wide v) {
  for (int i = width - 1; i >= 0; --i) {
    field[i] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  return v == 0;
}

}  // namespace

int convertLireEuro(char (&area)[kCurrencyAreaSize]) {
  const std::string_view lire(area, kLireWidth);
  const std::string_view euro(area + kLireWidth, kEuroWidth);
  if (!allDigits(lire) || !allDigits(euro)) return 1;
  if (!allChar(lire, '0')) {
    // At most 10^15 lire: always within the euro's 12 integer digits.
    store(area + kLireWidth, kEuroWidth, divideRounded(value(lire) * kEuroScale * kRateScale, kRate));
    return 0;
  }
  if (!allChar(euro, '0')) {
    const Wide result = divideRounded(value(euro) * kRate, kEuroScale * kRateScale);
    char field[kLireWidth];
    // A result cut to 15 digits would be another amount: keep the area as it was.
    if (!store(field, kLireWidth, result)) return 1;
    for (int i = 0; i < kLireWidth; ++i) area[i] = field[i];
  }
  return 0;
}

}  // namespace engine
