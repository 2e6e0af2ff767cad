#pragma once
// The text helpers as the exported module names take them: fixed areas by
// address and lengths written as digits. Inside the engine the text forms are used.

namespace engine::exported {

// length: two digits, 00 to 20. Returns 0.
int rightJustifyNumber(const char (&input)[20], char (&output)[20], const char (&length)[2]);
// input: number (5) + denominator (4). Returns 0.
int numberOverDenominator(const char (&input)[9], char (&output)[10]);
// length: three digits, 001 to 400. Returns 0.
int normaliseField(const char (&length)[3], char (&text)[400]);
// Note the order of the parameters: text first. length: 001 to 400. Returns 0.
int squeezeBlanks(char (&text)[400], const char (&length)[3]);
// length: three digits, 001 to 800. Returns 0.
int capitaliseWords(const char (&length)[3], char (&text)[800]);

}  // namespace engine::exported
