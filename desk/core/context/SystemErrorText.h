#pragma once
// The system's error numbers (errno) in Italian: every message line that shows why a
// file or folder could not be read or written takes its text from here.

#include <QString>

namespace pelorin {

// The reason a disk or folder gave ("permesso negato", "spazio su disco esaurito"); one
// the program has no words for is told as unexpected, with its number for support.
QString systemErrorText(int code);

// Who chose where a file is written: the program (its own folders, the settings, a
// restored archive, a supply unpacked, an update, a transmission) or the clerk (the
// folder of a backup, a PDF saved under a name they gave). Only a clerk who chose the
// disk can save elsewhere.
enum class WrittenTo { ProgramFolder, ChosenPlace };

// The same for a write or a create, where a full disk says what to do about it; a file
// too large for its disk is sent to another disk only where the clerk chose the place.
QString fileWriteErrorText(int code, WrittenTo where = WrittenTo::ProgramFolder);

// The error of the system call that just failed: errno, or EIO where the call failed
// without setting one (a short write, a library that checked before calling).
int lastSystemError();

}  // namespace pelorin
