#pragma once
// The start and the end that the test children's desks share: the folder locked or the
// refusal told, and, once up, a word on the standard output, then the end as the program
// does when the standard input closes. The tests read the boxes told between them.
// Between the two a desk may run the clerk's actions its standard input gives, one a line
// (sayThenActUntilInputCloses), each answered by its boxes and "fatto":
//   importa <folder>         imports every supply of <folder>
//   ferma-lettura <STUN>     stands for an import stopped before its commit: in its
//                            transaction the supply claimed, its row added, its folder in
//                            FORNITURE moved into place marked unfinished and another one
//                            unpacking; says "fermo", waits for a line, then commits as the
//                            import does (killed there, it leaves both folders)
//   ripristina <zip>         restores the backup <zip>
//   sessione                 says "sessione <n>", the archive server's process serving it

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <cstdio>
#include <iostream>
#include <string>

#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskStart.h"
#include "desk/core/import/SupplyFolders.h"
#include "desk/core/import/SupplyImport.h"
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

namespace child {

inline void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

inline void import(DataModule& dm, const QString& folder) {
  SupplyImport supplies(dm.context());
  QList<SupplyItem> items;
  for (const QString& name : supplies.listSupplies(folder)) items.append({name, true});
  supplies.importSupplies(folder, items, nullptr);
}

inline void stoppedImport(DataModule& dm, const QString& stun) {
  const DeskContext& context = dm.context();
  const QString folder = context.paths.supplyFolder(stun);
  ArchiveTransaction transaction(context.db);
  ArchiveLocks locks(context.db);
  ArchiveQuery row(context.db);
  int error = 0;
  QString moved, unpacking;
  const bool stopped = transaction.begin() && locks.claimSupply(stun) &&
                       disk::makeFolders(context.paths.forniture()) == 0 &&
                       !(moved = makeUnpackingFolder(context.paths.forniture(), stun, error)).isEmpty() &&
                       !(unpacking = makeUnpackingFolder(context.paths.forniture(), stun, error)).isEmpty() &&
                       moveIntoPlace(context.db, moved, folder) &&
                       row.prepare(QStringLiteral("INSERT INTO PACCHETTI (STUN, PATH) VALUES (?, ?)"));
  row.addBindValue(stun);
  row.addBindValue(folder);
  if (!stopped || !row.exec()) {
    say(QStringLiteral("non fermo"));
    return;
  }
  say(QStringLiteral("fermo"));
  std::string line;
  std::getline(std::cin, line);
  removeFolder(unpacking);
  if (transaction.commit() != ArchiveWrite::NotDone) clearUnfinished(folder);
}

inline void restore(DataModule& dm, const QString& zip) {
  BackupSettings settings = BackupSettings::forRestore(dm.context().paths, dm.settings().ente.belfiore);
  settings.archive = dm.archive().database();
  runRestore(settings, zip, *dm.context().messages);
}

inline void session(DataModule& dm) {
  ArchiveQuery query(dm.context().db);
  const bool read = query.exec(QStringLiteral("SELECT pg_backend_pid()")) && query.next();
  say(QStringLiteral("sessione %1").arg(read ? query.value(0).toString() : QStringLiteral("nessuna")));
}

}  // namespace child

// As sayThenEndWhenInputCloses, running the actions the standard input gives meanwhile.
inline void sayThenActUntilInputCloses(DeskStart& desk, RecordingMessages& messages, const char* word) {
  printBoxes(messages);
  std::printf("%s\n", word);
  std::fflush(stdout);
  DataModule& dm = desk.dataModule();
  std::string read;
  while (std::getline(std::cin, read)) {
    const QString line = QString::fromStdString(read);
    const QString action = line.section(u' ', 0, 0);
    const QString argument = line.section(u' ', 1);
    if (action == QLatin1String("importa"))
      child::import(dm, argument);
    else if (action == QLatin1String("ferma-lettura"))
      child::stoppedImport(dm, argument);
    else if (action == QLatin1String("ripristina"))
      child::restore(dm, argument);
    else if (action == QLatin1String("sessione"))
      child::session(dm);
    else
      continue;
    printBoxes(messages);
    child::say(QStringLiteral("fatto"));
  }
  dm.end();
  printBoxes(messages);
}

}  // namespace pelorin::test
