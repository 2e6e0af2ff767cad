/*
 * Sums the bytes of every record of one document file onto a total that may carry over from
 * earlier files, stores that total back, and turns it into nine characters.
 */
#include "engine/core/CheckCode.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/Areas.h"
#include "engine/core/DocumentReader.h"
#include "engine/core/records/Record.h"

namespace engine {

std::uint64_t CheckCodeRequest::total() const {
  std::uint64_t v = 0;
  // Decodes the eight bytes most significant first; setTotal writes them back in the same order.
  for (unsigned char b : runningTotal) v = (v << 8) | b;
  return v;
}

void CheckCodeRequest::setTotal(std::uint64_t v) {
  for (int i = 7; i >= 0; --i) {
    runningTotal[i] = static_cast<unsigned char>(v & 0xFF);
    v >>= 8;
  }
}

std::array<char, 9> checkCodeOf(std::uint64_t total) {
  // The nine decimal digits of the total modulo 10^9, with leading zeros.
  std::uint64_t rest = total % 1000000000ULL;
  std::array<char, 9> code{};
  for (int i = 8; i >= 0; --i) {
    code[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  // Table digits are replaced by position and other digits stay: a total of 3 gives "000000003",
  // then "XXXXXQQQT".
  for (int i = 0; i < 9; ++i) {
    for (const auto& swap : kCheckDigitTable) {
      if (swap.digit == code[i]) {
        code[i] = i < 5 ? swap.first : swap.second;
        break;
      }
    }
  }
  return code;
}

namespace {

// Guarantees that rec[i] is in range for every counted position.
static_assert(kCheckSpan < records::kLength);

void fail(CheckCodeRequest& r, std::string_view message, rt::FileStatus status) {
  moveField(r.message, message);
  std::memcpy(r.fileStatus, status.code().data(), 2);
  r.errorFlag[0] = '1';
}

}  // namespace

int computeCheckCode(CheckCodeRequest& r) {
  // Cleared first, so only fail() can leave '1'.
  r.errorFlag[0] = '0';
  std::memcpy(r.retCodeText, "RET-CODE = ", 11);
  // Without '1' in continueFlag, any stored total is ignored.
  std::uint64_t total = r.continueFlag[0] == '1' ? r.total() : 0;

  std::string_view path(r.path, sizeof r.path);
  while (!path.empty() && (path.back() == ' ' || path.back() == '\0')) path.remove_suffix(1);
  DocumentReader file{std::string(path), records::kLength};
  rt::FileStatus s = file.open();
  if (!s.successful()) {
    // On open failure nothing is summed and neither the total nor the code is written.
    fail(r, " ML-010      ERR OPEN INP DOCUMENTO   ", s);
    return 0;
  }
  while ((s = file.readNext()) == rt::status::Ok) {
    // Short lines come back blank-padded, so every record adds the same span.
    const std::string& rec = file.record();
    for (std::size_t i = 0; i < kCheckSpan; ++i) total += static_cast<unsigned char>(rec[i]);
  }
  // Any read status other than end stops the run before the total and code are stored.
  if (s != rt::status::AtEnd) {
    fail(r, " ML-020  ERR CLOSE   DOCUMENTO        ", s);
    file.close();
    return 0;
  }
  const rt::FileStatus closed = file.close();
  // A failed close is still flagged, but the total and code are written anyway.
  if (!closed.successful()) fail(r, " ML-100   ERR CLOSE DOCUMENTO         ", closed);
  r.setTotal(total);
  const auto code = checkCodeOf(total);
  std::memcpy(r.checkCode, code.data(), 9);
  std::memcpy(r.checkCode + 9, "  ", 2);
  return 0;
}

}  // namespace engine
