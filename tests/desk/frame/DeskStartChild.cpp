// A desk without windows that starts as the program does (lock, settings, archive,
// the leftovers of killed work), says "pronto", waits for its standard input to
// close, then ends as the program does (settings written). Its message boxes go to
// the standard output, one a line.
//
//   desk_start_child <program folder>
// Exit code 3: refused at start.

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/LeftoverCleanup.h"
#include "desk/core/frame/ProgramFolderLock.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"

namespace {

void printBoxes(const pelorin::test::RecordingMessages& messages) {
  for (QString text : messages.texts())
    std::printf("box: %s\n", qPrintable(text.replace(QLatin1Char('\r'), u' ')));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s <cartella del programma>\n", argv[0]);
    return 2;
  }
  const QString folder = QFile::decodeName(argv[1]);
  pelorin::test::RecordingMessages messages;
  pelorin::test::RecordingShell shell;
  pelorin::ProgramFolderLock lock(folder);
  if (!pelorin::lockProgramFolder(lock, messages)) {
    printBoxes(messages);
    return 3;
  }
  pelorin::DataModule dm(folder, messages, shell);
  dm.start();
  pelorin::removeKilledWork(lock, dm.context());
  printBoxes(messages);
  messages.clear();
  std::printf("pronto\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  dm.end();
  printBoxes(messages);
  return 0;
}
