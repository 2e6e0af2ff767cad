#pragma once
// Check code of a document: the byte values of the first kCheckSpan positions
// of every record (blank-padded), summed from file to file, shown as nine
// characters through a fixed table.

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

struct CheckCodeRequest {
  char path[255];                 // in: the file to read
  char checkCode[11];             // out: 9 characters + 2 blanks
  char continueFlag[1];           // in: '1' goes on from runningTotal
  unsigned char runningTotal[8];  // in-out: unsigned, most significant byte first
  char message[38];               // out
  char retCodeText[11];           // out: "RET-CODE = "
  char fileStatus[2];             // out: status of the failing operation
  char errorFlag[1];              // out: '0' done, '1' failed

  std::uint64_t total() const;
  void setTotal(std::uint64_t v);
};
static_assert(sizeof(CheckCodeRequest) == 327);
static_assert(offsetof(CheckCodeRequest, checkCode) == 255);
static_assert(offsetof(CheckCodeRequest, runningTotal) == 267);
static_assert(offsetof(CheckCodeRequest, message) == 275);
static_assert(offsetof(CheckCodeRequest, errorFlag) == 326);

// Positions of each record that count. Fixed: changing it changes every code.
constexpr std::size_t kCheckSpan = 320;

// A digit, what replaces it in positions 1-5, what replaces it in positions 6-9.
struct CheckDigitSwap {
  char digit;
  char first;
  char second;
};
constexpr std::array<CheckDigitSwap, 5> kCheckDigitTable{{
    {'0', 'X', 'Q'},
    {'3', 'H', 'T'},
    {'5', 'M', 'R'},
    {'7', 'C', 'W'},
    {'9', 'L', 'Z'},
}};

// The nine characters for a total (taken modulo 10^9).
std::array<char, 9> checkCodeOf(std::uint64_t total);

// Returns 0; the outcome is in request.errorFlag.
int computeCheckCode(CheckCodeRequest& request);

}  // namespace engine
