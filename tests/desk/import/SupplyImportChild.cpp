// A desk that imports the supplies of a folder into an existing program folder and
// nothing else: the import tests kill it midway. Its message boxes go to the standard
// output, one a line.
//
//   supply_import_child <program folder> <supplies folder> [--uccidi-prima-del-commit]

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "desk/core/archive/Archive.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/import/SupplyImport.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool killBeforeCommit = argc == 4 && std::strcmp(argv[3], "--uccidi-prima-del-commit") == 0;
  if (argc != 3 && !killBeforeCommit) {
    std::fprintf(stderr,
                 "uso: %s <cartella del programma> <cartella delle forniture> [--uccidi-prima-del-commit]\n",
                 argv[0]);
    return 2;
  }
  pelorin::EnteSettings ente;
  ente.belfiore = QStringLiteral("H501");
  pelorin::test::RecordingMessages messages;
  pelorin::test::RecordingShell shell;
  pelorin::DeskContext context;
  context.paths.programFolder = QString::fromLocal8Bit(argv[1]);
  context.ente = &ente;
  context.messages = &messages;
  context.shell = &shell;
  pelorin::Archive archive(context.paths.archiveFile());
  if (const pelorin::Outcome opened = archive.open(); !opened) {
    std::fprintf(stderr, "archivio: %s\n", qPrintable(opened.message));
    return 1;
  }
  context.db = archive.database();
  pelorin::SupplyImport supplyImport(context);
  if (killBeforeCommit) supplyImport.setBeforeCommit([] { std::raise(SIGKILL); });
  const QString folder = QString::fromLocal8Bit(argv[2]);
  QList<pelorin::SupplyItem> items;
  for (const QString& name : supplyImport.listSupplies(folder)) items.append({name, true});
  supplyImport.importSupplies(folder, items, nullptr);
  for (QString text : messages.texts())
    std::printf("box: %s\n", qPrintable(text.replace(QLatin1Char('\r'), u' ')));
  return 0;
}
