#pragma once
// Reading the supply's text files: single-byte Windows-1252 lines and the rules for
// slicing columns and taking '|'-separated fields.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

// One line at a time from a file or a buffer. A line ends at a carriage return (a line
// feed right after it belongs to the line end); a Ctrl-Z ends the text; a text that ends
// with a line end has no empty last line. In the CR mode a lone line feed stays inside
// the line; in the CR-or-LF mode it ends the line too.
class TextLineReader {
 public:
  enum class LineEnds { CarriageReturn, CarriageReturnOrLineFeed };

  explicit TextLineReader(LineEnds ends);
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  bool openFile(const QString& path);  // false when the file cannot be opened (see error())
  void openBuffer(const QByteArray& bytes);

  // The next line without its line end; false at the end of the text or on a read
  // error (see failed()).
  bool next(std::string& line);
  bool failed() const { return failed_; }
  // The system's error of the open or the read that failed; 0 when none did.
  int error() const { return error_; }

 private:
  bool fill();
  void close();

  LineEnds ends_;
  int fd_ = -1;
  int error_ = 0;
  QByteArray memory_;
  bool fromMemory_ = false;
  bool ended_ = false;
  bool failed_ = false;
  std::string buffer_;
  size_t pos_ = 0;
  bool skipLineFeed_ = false;  // the last line ended with a CR: a following LF is its end
};

// Characters `first` to `last` (counted from 1) of a line; past the end gives a shorter,
// possibly empty, text.
std::string_view columns(std::string_view line, int first, int last);

// Blanks off both ends.
std::string_view trimBlanks(std::string_view text);

// Never a null string: an empty text stays an empty text.
QString fromCp1252(std::string_view bytes);

// An integer: optional leading blanks, an optional sign and decimal digits, nothing
// else; nothing when the text is not such an integer or does not fit 32 bits.
std::optional<int> parseInteger(std::string_view text);

// A decimal number: optional blanks around it, an optional sign, digits with an
// optional decimal part after a ',' or a '.' (never a thousands separator), an optional
// exponent. The system's locale plays no part.
std::optional<double> parseDecimal(std::string_view text);

// ddmmyyyy: day in characters 1-2, month in 3-4, year in 5-8; nothing when a part is
// not an integer or the parts make no calendar date.
std::optional<QDate> parseDateDMY(std::string_view text);

// The field before the first '|' (the whole line when there is none); the line keeps
// what follows that '|'.
std::string_view nextField(std::string_view& line);
// Empty or not an integer gives 0.
int nextFieldInt(std::string_view& line);
// Empty or not a number gives 0.
double nextFieldFloat(std::string_view& line);

}  // namespace pelorin
