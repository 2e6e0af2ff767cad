#pragma once
// The lists of buildings that lost their rural status: '|'-separated files of parcels
// (.TER), rights of subjects on them (.TIT) and subjects (.SOG), each read whole into
// its table (TER, TIT, SOG) in one transaction. Lines of another municipality are
// skipped; a file whose name was read before into the same table is refused.

#include <QDate>
#include <QString>

#include <optional>
#include <string_view>

#include "desk/core/context/DeskContext.h"
#include "desk/core/import/SupplyReaders.h"

namespace pelorin {

enum class RuralKind { Ter, Tit, Sog };

enum class RuralReadResult { Read, WrongType, WrongEnte, AlreadyRead, Failed };

// "TER", "TIT", "SOG": the table and the file's extension.
QString ruralTableName(RuralKind kind);

// The values of the files' fields.
namespace rural {
// The text before the first '|' (the whole line when there is none); the line keeps
// at most the first 1000 characters of what follows.
std::string_view nextField(std::string_view& line);
// Empty or all blanks gives 0; otherwise a 32-bit integer after optional blanks, and
// anything else (a trailing blank too) gives 0.
int toInt(std::string_view field);
// ddmmyyyy; no date when empty, blank, not numeric or impossible.
std::optional<QDate> toDate(std::string_view field);
}  // namespace rural

// What a window hears while a file is read: the reading starts (after the checks) and
// ends (before any message), and each line read.
class RuralReadProgress : public ReadProgress {
 public:
  virtual void started() {}
  virtual void ended() {}
};

class RuralFiles {
 public:
  explicit RuralFiles(DeskContext& context) : context_(context) {}

  // Reads the chosen file into the table of `kind`. Every refusal and failure is told
  // to the user; a failure leaves nothing of the file in the table. `progress` hears
  // of the lines read, so a window stays painted.
  RuralReadResult readFile(RuralKind kind, const QString& path, RuralReadProgress* progress = nullptr);

  // Why the last failed read failed: the second line of its message, below the fixed
  // first one, and written with the file's path to the program's log.
  const QString& lastError() const { return lastError_; }

 private:
  RuralReadResult failed(const QString& path, const QString& reason);
  Outcome alreadyRead(const QString& table, const QString& fileName, bool& known);
  Outcome readInTransaction(RuralKind kind, const QString& path, const QString& fileName,
                            ReadProgress* progress);

  DeskContext& context_;
  QString lastError_;
};

}  // namespace pelorin
