#pragma once
// The start and the end that the test children's desks share: the folder locked or the
// refusal told, and, once up, a word on the standard output, then the end as the program
// does when the standard input closes. The tests read the boxes told between them.
// Between the two a desk may run the clerk's actions its standard input gives, one a line
// (sayThenActUntilInputCloses), each answered by its boxes and "fatto":
//   importa <folder>         imports every supply of <folder>
//   importa-ferma <seam> <folder>
//                            as importa, held once at <seam>: "lettura", the first row
//                            read (the supply claimed, its row added, its packages
//                            unpacking aside), or "registrazione", just before the commit
//                            (its folder in place, marked unfinished); says "fermo" there
//                            and waits for a line
//   ripristina <zip>         restores the backup <zip>
//   salva <zip>              backs the archive up into <zip>
//   salva-ferma <zip>        as salva, held once as the archive's copy is zipped (the copy in
//                            its work folder); says "fermo" there and waits for a line
//   trasmetti                "Crea nuova trasmissione" as the window does, its description
//                            the one proposed
//   trasmetti-ferma          as trasmetti, held once as its file is written (the transmission
//                            recorded); says "fermo" there and waits for a line
//   riscrivi <ID_TRASM>      "Crea file XML": the transmission's file written again
//   esito <ID_ORVEL> <ESITO> opens the document's outcome, says "aperto", waits for a line,
//                            then saves it with that ESITOCONTROLLO as the outcome window does
//   esito-cambia <ID_ORVEL> <ESITO>
//                            as esito, the clerk's first change made before "aperto" (the
//                            document held from then on); a refused change is told, no wait
//   mostra <ID_ORVEL>        the document's supply shown in the packages' list, as the window shows
//                            it; says "mostra <DA_INVIARE>", the document's mark as shown
//   invia <ID_ORVEL>         "Invia/Non inviare" on the document, as the packages window does, on
//                            the list "mostra" showed (read now when none was); says "mostra"
//                            as well, the list as it shows the document afterwards
//   rispondi <si|no> ...     the answers to the next questions, in order (none given: no)
//   sessione                 says "sessione <n>", the archive server's process serving it
//   collegamento             says "collegamento <options>", the options its archive's server
//                            connection hands to libpq

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskStart.h"
#include "desk/core/import/SupplyImport.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/core/transmissions/Transmissions.h"
#include "support/ChildBoxes.h"
#include "support/ImportProgressStub.h"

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

// Says "fermo" and waits for a line, the first time only.
inline void holdOnce(bool& held) {
  if (held) return;
  held = true;
  say(QStringLiteral("fermo"));
  std::string line;
  std::getline(std::cin, line);
}

// `seam` empty: not held.
inline void import(DataModule& dm, const QString& folder, const QString& seam = {}) {
  SupplyImport supplies(dm.context());
  ImportProgressStub progress;
  bool held = false;
  if (seam == QLatin1String("lettura")) {
    progress.at = 1;
    progress.then = [&held] { holdOnce(held); };
  }
  if (seam == QLatin1String("registrazione")) supplies.setBeforeCommit([&held] { holdOnce(held); });
  QList<SupplyItem> items;
  for (const QString& name : supplies.listSupplies(folder)) items.append({name, true});
  supplies.importSupplies(folder, items, seam.isEmpty() ? nullptr : &progress);
}

inline void transmit(DataModule& dm, bool hold = false) {
  Transmissions transmissions(dm.context());
  bool held = false;
  if (hold) transmissions.setProgress([&held](int, int, const QString&) { holdOnce(held); });
  transmissions.createNew([](const QString& proposed) { return std::optional<QString>(proposed); });
}

// As the outcome window: a save that cannot be kept is told, nothing asked. `changed`: the
// clerk's first change made at once, as the window holds the document at it.
inline void saveOutcome(DataModule& dm, qint64 id, const QString& esito, bool changed = false) {
  Messages& told = *dm.context().messages;
  OutcomeSession session(dm.context().db);
  if (!session.begin(id) || (changed && !session.hold())) {
    told.error(session.lastError());
    return;
  }
  say(QStringLiteral("aperto"));
  std::string line;
  std::getline(std::cin, line);
  session.outcome().esito = esito;
  if (!session.canSave())
    told.error(session.lastError());
  else if (session.commit() != ArchiveWrite::Done)
    told.error(session.lastError());
}

// The packages' list "mostra" showed, kept until the next one or the desk's end.
inline std::unique_ptr<PackagesModel>& shownList() {
  static std::unique_ptr<PackagesModel> shown;
  return shown;
}

// The packages' list showing the document's supply, kept as shownList().
inline PackagesModel* show(DataModule& dm, qint64 id) {
  std::unique_ptr<PackagesModel>& shown = shownList();
  ArchiveQuery query(dm.context().db);
  query.prepare(QStringLiteral("SELECT ID_PACCHETTO FROM ORVEL WHERE ID_ORVEL = ?"));
  query.addBindValue(id);
  if (!query.exec() || !query.next()) return nullptr;
  shown = std::make_unique<PackagesModel>(dm.context());
  shown->setCurrentSupply(query.value(0).toLongLong());
  return shown.get();
}

inline void sayShown(PackagesModel& packages, qint64 id) {
  const int row = packages.documentRow(id);
  say(QStringLiteral("mostra %1")
          .arg(row < 0 ? QStringLiteral("-")
                       : packages.documents()->record(row).value(QStringLiteral("DA_INVIARE")).toString()));
}

inline void showAndSay(DataModule& dm, qint64 id) {
  if (PackagesModel* packages = show(dm, id)) sayShown(*packages, id);
}

inline void toggleSend(DataModule& dm, qint64 id) {
  PackagesModel* packages = shownList() ? shownList().get() : show(dm, id);
  if (!packages) return;
  packages->toggleSend(packages->documentRow(id));
  sayShown(*packages, id);
}

inline void restore(DataModule& dm, const QString& zip) {
  BackupSettings settings = BackupSettings::forRestore(dm.context().paths, dm.settings().ente.belfiore);
  settings.archive = dm.archive().database();
  runRestore(settings, zip, *dm.context().messages);
}

inline void rewriteTransmission(DataModule& dm, qint64 idTrasm) {
  Transmissions(dm.context()).writeResponseFile(idTrasm);
}

inline void backup(DataModule& dm, const QString& zip, bool hold = false) {
  BackupSettings settings = BackupSettings::forBackup(dm.context().paths);
  settings.archive = dm.archive().database();
  bool held = false;
  BackupReport report;
  if (hold)
    report.log = [&held](const QString& line) {
      if (line.startsWith(QLatin1String("Inserimento file"))) holdOnce(held);
    };
  runBackup(settings, zip, *dm.context().messages, report);
}

inline void connection(DataModule& dm) {
  say(QStringLiteral("collegamento ") + dm.context().db.connectOptions());
}

inline void session(DataModule& dm) {
  ArchiveQuery query(dm.context().db);
  const bool read = query.exec(QStringLiteral("SELECT pg_backend_pid()")) && query.next();
  say(QStringLiteral("sessione %1").arg(read ? query.value(0).toString() : QStringLiteral("nessuna")));
}

}  // namespace child

// As sayThenEndWhenInputCloses, running the actions the standard input gives meanwhile.
// False when an action ended the program (DataModule::endsProgram()): its boxes and
// "fatto" said, the desk ends there as the program does, writing nothing more.
inline bool sayThenActUntilInputCloses(DeskStart& desk, RecordingMessages& messages, const char* word) {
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
    else if (action == QLatin1String("importa-ferma"))
      child::import(dm, argument.section(u' ', 1), argument.section(u' ', 0, 0));
    else if (action == QLatin1String("trasmetti") || action == QLatin1String("trasmetti-ferma"))
      child::transmit(dm, action == QLatin1String("trasmetti-ferma"));
    else if (action == QLatin1String("esito") || action == QLatin1String("esito-cambia"))
      child::saveOutcome(dm, argument.section(u' ', 0, 0).toLongLong(), argument.section(u' ', 1),
                         action == QLatin1String("esito-cambia"));
    else if (action == QLatin1String("mostra"))
      child::showAndSay(dm, argument.toLongLong());
    else if (action == QLatin1String("invia"))
      child::toggleSend(dm, argument.toLongLong());
    else if (action == QLatin1String("ripristina"))
      child::restore(dm, argument);
    else if (action == QLatin1String("salva") || action == QLatin1String("salva-ferma"))
      child::backup(dm, argument, action == QLatin1String("salva-ferma"));
    else if (action == QLatin1String("riscrivi"))
      child::rewriteTransmission(dm, argument.toLongLong());
    else if (action == QLatin1String("rispondi")) {
      // Kept for the next action's questions: no boxes told (that would forget them).
      for (const QString& answer : argument.split(u' ', Qt::SkipEmptyParts))
        messages.answer(answer == QLatin1String("si"));
      child::say(QStringLiteral("fatto"));
      continue;
    } else if (action == QLatin1String("sessione"))
      child::session(dm);
    else if (action == QLatin1String("collegamento"))
      child::connection(dm);
    else
      continue;
    printBoxes(messages);
    child::say(QStringLiteral("fatto"));
    if (dm.endsProgram()) {
      child::shownList().reset();
      return false;
    }
  }
  child::shownList().reset();
  dm.end();
  printBoxes(messages);
  return true;
}

}  // namespace pelorin::test
