#pragma once
// "number/denominator" in 10 bytes from a number of 5 and a denominator of 4.
// A denominator "0000" leaves the number alone, ending at the fifth byte.

#include <string>
#include <string_view>

namespace engine {

// nine: number (5) + denominator (4), blank-padded when shorter.
std::string numberOverDenominator(std::string_view nine);

}  // namespace engine
