#pragma once
// The system's error numbers (errno) in Italian: every message line that shows why a
// file or folder could not be read or written takes its text from here.

#include <QString>

namespace pelorin {

// The reason a disk or folder gave ("permesso negato", "spazio su disco esaurito").
QString systemErrorText(int code);

// The same for a write or a create, where a full disk says what to do about it.
QString fileWriteErrorText(int code);

// The error of the system call that just failed: errno, or EIO where the call failed
// without setting one (a short write, a library that checked before calling).
int lastSystemError();

}  // namespace pelorin
