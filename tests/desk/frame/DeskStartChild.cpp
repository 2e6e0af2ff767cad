// A desk without windows that starts as the program does (lock, settings, archive,
// the leftovers of killed work), says "pronto", runs the actions its standard input
// gives (ChildDesk.h) until it closes, then ends as the program does (settings
// written). Its message boxes go to the standard output, one a line.
//
//   desk_start_child <program folder>
// Exit code 3: refused at start; 1: the start or an action ended the program (its archive
// server, the archive restored by another desk).

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "desk/core/frame/DeskStart.h"
#include "support/ChildDesk.h"
#include "support/RecordingShell.h"

using pelorin::test::lockOrTell;
using pelorin::test::sayThenActUntilInputCloses;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s <cartella del programma>\n", argv[0]);
    return 2;
  }
  const QString folder = QFile::decodeName(argv[1]);
  pelorin::test::RecordingMessages messages;
  pelorin::test::RecordingShell shell;
  pelorin::DeskStart desk(folder, messages, shell);
  if (!lockOrTell(desk, messages)) return 3;
  desk.start();
  // As the program: a start whose archive server cannot serve ends at once.
  if (desk.dataModule().endsProgram()) {
    pelorin::test::printBoxes(messages);
    return 1;
  }
  return sayThenActUntilInputCloses(desk, messages, "pronto") ? 0 : 1;
}
