#pragma once
// The system's error numbers (errno) in Italian: every message line that shows why a
// file or folder could not be read or written takes its text from here.

#include <QString>

namespace pelorin {

// The reason a disk or folder gave ("permesso negato", "spazio su disco esaurito").
QString systemErrorText(int code);

// The same for a write, where a full disk says what to do about it.
QString fileWriteErrorText(int code);

}  // namespace pelorin
