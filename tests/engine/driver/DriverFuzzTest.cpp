// The driver fed generated documents: well-formed ones, then the same cut short
// at any byte, with bytes spoiled, lines of any length and random records.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FuzzSeeds.h"

// Defined in DriverFuzz.cpp. It returns false when the job broke its status rules or left a
// created document unclosed.
bool fuzzDriver(const std::uint8_t* bytes, std::size_t size);
void removeDriverFuzzFolder();

namespace {

// Every random choice comes from one mt19937 with a fixed seed, so a failing input can be rebuilt
// from its seed and its index.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  // n must be above zero. Taking the result modulo n gives values from 0 to n - 1.
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  template <typename T>
  const T& pick(const std::vector<T>& v) {
    return v[below(static_cast<int>(v.size()))];
  }

  // Builds one 350-byte record with random values at the offsets the driver reads. The code is
  // "042" unless below(8) gives 0, which happens about one time in eight. In that case the record
  // carries "999" and belongs to no document of this job.
  std::string record(char kindLetter = '0') {
    std::string r(350, ' ');
    auto put = [&](std::size_t at, const std::string& v) { r.replace(at, v.size(), v); };
    r[0] = kindLetter;
    put(1, below(8) ? "042" : "999");
    put(4, pick(models_));
    r[7] = pick(letters_);
    put(8, pick(std::vector<std::string>{"001", "002", "003"}));
    put(11, "00000");
    r[16] = pick(types_);
    if (below(3) == 0) put(18, "XYZ");
    if (below(3) == 0) r[24] = 'S';
    if (below(2) == 0) {  // slots of '4', '5', '6', '8' and metric rooms: filled or empty
      for (int i = 0; i < 10; ++i)
        put(17 + i * 20, below(2) ? "A  12   00010000    " : "            0000    ");
    }
    if (below(3) == 0) put(85, pick(std::vector<std::string>{"000", "   ", "005"}));
    if (below(2) == 0) put(97, pick(counts_));
    if (below(3) == 0) r[162] = pick(std::vector<char>{'D', 'E', 'F', 'A'});
    if (below(3) == 0) r[327] = '1';
    // The field at offset 334 may hold a code that is in the register, one that is not, blanks,
    // path-like text or control bytes.
    put(334, pick(std::vector<std::string>{"A1001", "Z9999", "     ", "a1/..", "\xff\x01\r\t "}));
    return r;
  }

  // Builds a header with model "001" or "000" and type 'A', followed by 0 to 29 records. About one
  // record in ten ends with "\r\n" instead of "\n".
  std::string document() {
    std::string doc;
    std::string header = record();
    header.replace(4, 3, below(2) ? "001" : "000");
    header[16] = 'A';
    doc += header + "\n";
    const int n = below(30);
    for (int i = 0; i < n; ++i) doc += record() + (below(10) ? "\n" : "\r\n");
    return doc;
  }

  // Cases 0 to 2 change the text. Cases 3 and 4 fall to the default and keep it, so about two
  // inputs in five are left whole.
  std::string spoiled(std::string s) {
    switch (below(5)) {
      case 0:  // cut short anywhere, even inside the header
        s.resize(s.empty() ? 0 : static_cast<std::size_t>(below(static_cast<int>(s.size()) + 1)));
        break;
      case 1:  // bytes changed
        for (int i = 0, n = 1 + below(20); i < n && !s.empty(); ++i)
          s[below(static_cast<int>(s.size()))] = static_cast<char>(1 + below(255));
        break;
      case 2:  // lines of any length
        s.clear();
        for (int i = 0, n = below(12); i < n; ++i)
          s += std::string(below(700), static_cast<char>('0' + below(75))) + "\n";
        break;
      default: break;
    }
    return s;
  }

  // The first byte is random; fuzzDriver takes it modulo 3 to choose 'A', 'V' or 'P'. The
  // NUL-separated parts then follow the order fuzzDriver reads: document, metric data, previous
  // documents, sub-unit list.
  std::vector<std::uint8_t> input() {
    std::string in(1, static_cast<char>(below(256)));
    in += spoiled(document());
    // Side files: none, or metric data, previous documents, sub-unit list.
    const int sides = below(4);
    for (int i = 1; i <= sides; ++i) {
      in += '\0';
      // The third part, the previous documents, holds only records whose first letter is 'A' or
      // 'V'.
      if (i == 2) {
        std::string prev;
        for (int j = 0, n = below(12); j < n; ++j) prev += record(pick(std::vector<char>{'A', 'V'})) + "\n";
        in += spoiled(prev);
      } else {
        in += spoiled(document());
      }
    }
    return {in.begin(), in.end()};
  }

 private:
  std::mt19937 rng_;
  std::vector<std::string> models_{"000", "001", "001", "002", "003", "9A9"};
  std::vector<char> letters_{'A', 'I', 'U', 'M', 'N', 'B', 'H'};
  std::vector<char> types_{'A', '1', '2', '3', '3', '4', '5', '6', '7', '8', '9',
                           'B', 'H', 'L', 'L', 'M', 'O', 'O', 'P', ' ', '\0'};
  std::vector<std::string> counts_{"000", "001", "002", "003", "   ", "ABC", "0-1"};
};

// Runs the fixed edge inputs, 400 generated ones, and then the stored seeds. Stderr is captured to
// keep the driver's error lines out of the test output. The shared work folder is removed only
// after the last call.
TEST(DriverFuzzSamples, BadDocumentsEndCleanly) {
  const std::vector<std::string> fixed = {
      "", "A", "A\n", "V\n\n\n", std::string("P\0\0\0", 4), std::string(1, 'A') + std::string(5000, 'x')};
  testing::internal::CaptureStderr();
  for (const std::string& s : fixed)
    EXPECT_TRUE(fuzzDriver(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())) << s.size();
  Generator g(20240305);
  for (int i = 0; i < 400; ++i) {
    const auto in = g.input();
    EXPECT_TRUE(fuzzDriver(in.data(), in.size())) << "input " << i;
  }
  const auto seeds = fuzzseeds::read("driver");
  EXPECT_FALSE(seeds.empty());
  for (const std::string& s : seeds)
    EXPECT_TRUE(fuzzDriver(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())) << s.size();
  testing::internal::GetCapturedStderr();
  removeDriverFuzzFolder();
}

}  // namespace
