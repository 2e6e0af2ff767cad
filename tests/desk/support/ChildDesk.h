#pragma once
// The start and the end that the test children's desks share: the folder locked or the
// refusal told, and, once up, a word on the standard output, then the end as the program
// does when the standard input closes. The tests read the boxes told between them.

#include <cstdio>
#include <iostream>
#include <string>

#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskStart.h"
#include "support/ChildBoxes.h"

namespace pelorin::test {

// False, with the refusal's boxes told, when another desk holds the folder; the child
// then ends with exit code 3.
inline bool lockOrTell(DeskStart& desk, RecordingMessages& messages) {
  if (desk.lockFolder()) return true;
  printBoxes(messages);
  return false;
}

// Says `word` once the desk is up, waits for the standard input to close, then ends the
// desk as the program does.
inline void sayThenEndWhenInputCloses(DeskStart& desk, RecordingMessages& messages, const char* word) {
  printBoxes(messages);
  std::printf("%s\n", word);
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  desk.dataModule().end();
  printBoxes(messages);
}

}  // namespace pelorin::test
