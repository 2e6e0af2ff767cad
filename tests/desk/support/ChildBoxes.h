#pragma once
// How the test children tell their message boxes: on the standard output, one a line,
// each box's lines joined by blanks; the boxes told are forgotten.

#include <cstdio>

#include "support/RecordingMessages.h"

namespace pelorin::test {

inline void printBoxes(RecordingMessages& messages) {
  for (QString text : messages.texts())
    std::printf("box: %s\n", qPrintable(text.replace(QLatin1Char('\r'), u' ')));
  std::fflush(stdout);
  messages.clear();
}

}  // namespace pelorin::test
