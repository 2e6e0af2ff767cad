/*
 * Cuts supply text into lines from a file, read in 64 KiB chunks through a descriptor, or from a
 * buffer taken whole, and holds the helpers that slice fixed columns, split '|' fields and parse
 * integers, decimals and ddmmyyyy dates with no help from the locale. openFile() and openBuffer()
 * reset every piece of state; next() calls fill() whenever buffer_ is used up, and skipLineFeed_
 * carries a carriage return across a chunk boundary so that a CR LF split between two reads still
 * ends a single line.
 */
#include "desk/core/import/SupplyTextReader.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "common/Cp1252.h"

namespace pelorin {

namespace {
constexpr qint64 kChunk = 64 * 1024;
constexpr char kCtrlZ = '\x1a';

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

TextLineReader::TextLineReader(LineEnds ends) : ends_(ends) {}

TextLineReader::~TextLineReader() { close(); }

void TextLineReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Every flag is reset first, so a reader reused after an end or a failure starts clean; a failed
// open keeps errno in error_.
bool TextLineReader::openFile(const QString& path) {
  close();
  fromMemory_ = false;
  ended_ = failed_ = skipLineFeed_ = false;
  error_ = 0;
  buffer_.clear();
  pos_ = 0;
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    failed_ = true;
    return false;
  }
  return true;
}

void TextLineReader::openBuffer(const QByteArray& bytes) {
  close();
  error_ = 0;
  memory_ = bytes;
  fromMemory_ = true;
  ended_ = failed_ = skipLineFeed_ = false;
  buffer_.clear();
  pos_ = 0;
}

bool TextLineReader::fill() {
  if (fromMemory_) {
    // memory_ is emptied after the one fill, so the next fill returns false and the text ends.
    if (memory_.isEmpty()) return false;
    buffer_.assign(memory_.constData(), size_t(memory_.size()));
    memory_.clear();
    pos_ = 0;
    return true;
  }
  if (fd_ < 0) return false;
  buffer_.resize(size_t(kChunk));
  ssize_t got = 0;
  do {
    got = ::read(fd_, buffer_.data(), size_t(kChunk));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    failed_ = true;
    error_ = errno;
  }
  buffer_.resize(got > 0 ? size_t(got) : 0);
  pos_ = 0;
  return got > 0;
}

bool TextLineReader::next(std::string& line) {
  line.clear();
  if (ended_) return false;
  const bool lineFeedEnds = ends_ == LineEnds::CarriageReturnOrLineFeed;
  for (;;) {
    // At the end of the input an unterminated last line is still returned: "A\rB" gives "A" and
    // then "B", while "A\r" gives only "A".
    if (pos_ >= buffer_.size() && !fill()) {
      ended_ = true;
      return !failed_ && !line.empty();
    }
    // Checked after a refill, so a CR at the end of one chunk and an LF at the start of the next
    // make one line end.
    if (skipLineFeed_) {
      skipLineFeed_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    // Take the plain run of characters up to the next one that matters.
    size_t end = pos_;
    while (end < buffer_.size()) {
      const char c = buffer_[end];
      if (c == '\r' || c == kCtrlZ || (c == '\n' && lineFeedEnds)) break;
      ++end;
    }
    line.append(buffer_, pos_, end - pos_);
    pos_ = end;
    // No line end before the end of the chunk: the loop refills and goes on appending, so a line
    // may span chunks.
    if (pos_ >= buffer_.size()) continue;
    const char c = buffer_[pos_++];
    // Nothing after a Ctrl-Z is read: "A\x1aB" gives "A" only.
    if (c == kCtrlZ) {
      ended_ = true;
      return !line.empty();
    }
    if (c == '\r') skipLineFeed_ = true;
    return true;
  }
}

std::string_view columns(std::string_view line, int first, int last) {
  if (first < 1) first = 1;
  // substr clamps the count: columns("12345", 4, 8) gives "45", and a first column past the end
  // gives an empty text.
  if (last < first || size_t(first) > line.size()) return {};
  const size_t from = size_t(first - 1);
  return line.substr(from, size_t(last - first + 1));
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

QString fromCp1252(std::string_view bytes) {
  // A field missing at the end of a line is an empty text like an empty field, not a
  // null string (which the archive would store as no value).
  if (bytes.empty()) return QString(QLatin1StringView(""));
  bool ascii = true;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // A text of ASCII bytes reads the same as Latin-1, so the conversion through UTF-8 is needed
  // only for bytes of 0x80 and above.
  if (ascii) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  const std::string utf8 = common::cp1252ToUtf8(bytes);
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::optional<int> parseInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // A sign with no digits after it, or an empty text, is not an integer; a trailing blank fails at
  // the digit test below.
  if (i >= text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // The limit is 2147483648 and not INT_MAX so that "-2147483648" still fits; the check inside
    // the loop stops long digit runs before the long long can overflow.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return std::nullopt;
  return int(value);
}

// The text is rewritten into the plain form from_chars reads: "-,5" becomes "-0.5" and "1,5E3"
// becomes "1.5e3", which is 1500.
std::optional<double> parseDecimal(std::string_view text) {
  text = trimBlanks(text);
  std::string normal;
  normal.reserve(text.size() + 2);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal.push_back('-');
    ++i;
  }
  std::string whole, fraction;
  while (i < text.size() && isDigit(text[i])) whole.push_back(text[i++]);
  // The agency writes a comma; a point is taken too, whatever the system's locale.
  if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
    ++i;
    while (i < text.size() && isDigit(text[i])) fraction.push_back(text[i++]);
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  normal += whole.empty() ? std::string("0") : whole;
  if (!fraction.empty()) normal += '.' + fraction;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    normal.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal.push_back(text[i++]);
    const size_t digitsFrom = i;
    while (i < text.size() && isDigit(text[i])) normal.push_back(text[i++]);
    // An 'e' with no digits after it, as in "12e", is refused.
    if (i == digitsFrom) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (ec != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
  return value;
}

std::optional<QDate> parseDateDMY(std::string_view text) {
  const auto day = parseInteger(columns(text, 1, 2));
  const auto month = parseInteger(columns(text, 3, 4));
  const auto year = parseInteger(columns(text, 5, 8));
  if (!day || !month || !year || *year < 1) return std::nullopt;
  // parseInteger takes leading blanks and a sign, so " 1" in the day columns is read as 1; QDate
  // refuses a day or month out of range, as in "31022020".
  const QDate date(*year, *month, *day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

// Successive calls on "a||b" give "a", "" and "b"; once the line is used up, every further call
// gives an empty field.
std::string_view nextField(std::string_view& line) {
  const size_t bar = line.find('|');
  std::string_view field;
  if (bar == std::string_view::npos) {
    field = line;
    line = {};
  } else {
    field = line.substr(0, bar);
    line.remove_prefix(bar + 1);
  }
  return field;
}

int nextFieldInt(std::string_view& line) { return parseInteger(nextField(line)).value_or(0); }

double nextFieldFloat(std::string_view& line) { return parseDecimal(nextField(line)).value_or(0.0); }

}  // namespace pelorin
