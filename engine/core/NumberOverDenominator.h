#pragma once
// "number/denominator" in 10 bytes from a number of 5 and a denominator of 4.
// A denominator "0000" leaves the number alone, ending at the fifth byte.

namespace engine {

// input: number (5) + denominator (4). Returns 0.
int numberOverDenominator(const char (&input)[9], char (&output)[10]);

}  // namespace engine
