#pragma once
// Lire and euro at the fixed rate of 1936.27 lire to the euro, rounded half up.

namespace engine {

inline constexpr int kCurrencyAreaSize = 32;

// area: lire (15 digits, no decimals) then euro (17 digits, the last 5 of them
// decimals), changed in place. A lire amount other than zero gives the euro,
// else a euro amount other than zero gives the lire; both zero change nothing.
// Returns 0; 1 when nothing could be stored: a field that is not all digits,
// or lire that need more than their 15 digits (the area is left as it was).
int convertLireEuro(char (&area)[kCurrencyAreaSize]);

}  // namespace engine
