#pragma once
// Fixed-width parameter areas passed by reference between the engine's modules.
// Every field is Windows-1252 bytes, blank-padded; the layouts are byte-exact
// because the entry point and the trace record expose them as they are.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/JobStatus.h"
#include "engine/runtime/Field.h"

namespace engine {

// The record-file run time's COBOL-style move (left-justify, blank-pad, cut).
using rt::moveField;

template <std::size_t N>
inline std::string_view fieldView(const char (&f)[N]) {
  return std::string_view(f, N);
}

// Communication area of one print job (442 bytes).
struct PrintJobArea {
  char folder[256];
  char screenSetPrefix[3];
  char kind[1];
  char code[3];
  char reserved[1];
  char message[170];
  char status[4];
  char errorNumber[4];

  void clear() { std::memset(this, ' ', sizeof *this); }
  bool hasStatus(JobStatus s) const { return statusView() == s.code(); }
  void setStatus(JobStatus s) { std::memcpy(status, s.code().data(), sizeof status); }
  bool ok() const { return hasStatus(jobstatus::Ok); }
  void setOk() { setStatus(jobstatus::Ok); }
  // A module reports failure by its message and the failed status.
  void fail(std::string_view text) {
    moveField(message, text);
    setStatus(jobstatus::Failed);
  }
  // The same with `text` over the start of the message: the rest stays as it was.
  void failOverMessage(std::string_view text) {
    std::memcpy(message, text.data(), std::min(text.size(), sizeof message));
    setStatus(jobstatus::Failed);
  }
  std::string_view statusView() const { return fieldView(status); }
  std::string_view messageView() const { return fieldView(message); }
  char documentKind() const { return kind[0]; }
  std::string_view documentCode() const { return fieldView(code); }
  // The work folder is used up to its first blank.
  std::string workFolder() const {
    std::string_view f = fieldView(folder);
    const auto blank = f.find(' ');
    return std::string(blank == std::string_view::npos ? f : f.substr(0, blank));
  }
};
static_assert(sizeof(PrintJobArea) == 442);
static_assert(offsetof(PrintJobArea, message) == 264);
static_assert(offsetof(PrintJobArea, status) == 434);

// Page heading data kept by the driver and drawn on every page (113 bytes).
// The two counters are 32-bit integers in machine order at unaligned offsets.
struct PageHeading {
  char municipality[25];
  char province[25];
  char pageNumberBytes[4];
  char pageTotalBytes[4];
  char section[25];
  char kind[1];
  char titleDigit[1];
  char checkCode[9];
  char fiscalCode[16];
  char mode[2];
  char pageOpen[1];

  std::int32_t pageNumber() const { return readInt(pageNumberBytes); }
  std::int32_t pageTotal() const { return readInt(pageTotalBytes); }
  void setPageNumber(std::int32_t v) { std::memcpy(pageNumberBytes, &v, 4); }
  void setPageTotal(std::int32_t v) { std::memcpy(pageTotalBytes, &v, 4); }
  // All blank, counters 0, title digit '0', page not open.
  void reset() {
    std::memset(this, ' ', sizeof *this);
    setPageNumber(0);
    setPageTotal(0);
    titleDigit[0] = '0';
    pageOpen[0] = '0';
  }

 private:
  static std::int32_t readInt(const char* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
};
static_assert(sizeof(PageHeading) == 113);
static_assert(offsetof(PageHeading, pageNumberBytes) == 50);
static_assert(offsetof(PageHeading, section) == 58);
static_assert(offsetof(PageHeading, checkCode) == 85);
static_assert(offsetof(PageHeading, mode) == 110);
static_assert(offsetof(PageHeading, pageOpen) == 112);

}  // namespace engine
