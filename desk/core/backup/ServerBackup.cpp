/*
 * Copies the server archive's rows into a file in a fresh work folder, then zips that file into
 * the target. Progress for both steps is reported within the caller's span of the bar. On every
 * failure the clerk's text goes into `why`, and the server's own text goes to the log. The work
 * folder and the copy inside it are removed when `work` leaves scope at any return. saveServerRows
 * is the clerk's own backup: it gives this the whole bar and adds the message.
 */
#include "desk/core/backup/ServerBackup.h"

#include <QDir>
#include <QFileInfo>

#include "desk/core/archive/whole/ServerSnapshot.h"
#include "desk/core/backup/WorkFolder.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/Wait.h"
#include "desk/core/zip/ZipWriter.h"

namespace pelorin {

namespace {

// The rows' copy takes this share of the span, the zip the rest.
constexpr int kCopyShare = 60;

// The work folder's path in native separators, named in messages as the program folder.
QString programFolder(const BackupSettings& settings) {
  return QDir::toNativeSeparators(QDir::cleanPath(settings.workFolder));
}

// `atServer` means the server could not be read. Otherwise the local copy could not be written, so
// the program folder is named and the fix is disk space or rights.
QString copyFailureText(const BackupSettings& settings, const RowTransfer& copied) {
  if (copied.atServer)
    return QStringLiteral(
               "Impossibile leggere l'archivio: %1.\r"
               "Ripetere l'operazione; se il problema si ripete, rivolgersi a chi gestisce il server.")
        .arg(copied.cause);
  return QStringLiteral(
             "Impossibile scrivere la copia dell'archivio nella cartella del programma %1: %2.\r"
             "Liberare spazio sul disco o verificare di poter scrivere nella cartella, poi ripetere "
             "l'operazione.")
      .arg(programFolder(settings), copied.cause);
}

}  // namespace

bool zipServerArchive(const BackupSettings& settings, const QString& target, WrittenTo where,
                      const BackupReport& report, ProgressSpan span, QString& why) {
  const BackupReport said = silentWhereEmpty(report);
  // Maps a step's own percent onto the span with integer division: span {40,70} at 50% gives 40 +
  // 30*50/100 = 55.
  const auto within = [&](int percent) { said.progress(span.from + (span.to - span.from) * percent / 100); };
  // The zip entry takes the base name of the first configured file, or archivio.db when the list
  // is empty.
  const QString entry = QFileInfo(settings.files.value(0, QStringLiteral("archivio.db"))).fileName();
  const WorkFolder work(settings.workFolder, kServerBackupWork);
  if (!work.made()) {
    why = QStringLiteral(
              "Impossibile preparare la copia dell'archivio nella cartella del programma %1: %2.\r"
              "Liberare spazio sul disco o verificare di poter scrivere nella cartella, poi ripetere "
              "l'operazione.")
              .arg(programFolder(settings), fileWriteErrorText(work.error()));
    return false;
  }
  const QString copy = work.filePath(entry);
  said.log(QStringLiteral("Lettura dell'archivio sul server..."));
  // The connection belongs to this thread: the copy runs here, the window kept alive.
  EventPump pump;
  const RowTransfer copied =
      copyServerToFile(settings.archive, copy,
                       {[&](qint64 done, qint64 total) {
                          // The copy fills the first 60% of the span: 500 of 1000 rows gives 30.
                          // An unknown total (0) jumps straight to 60.
                          within(total > 0 ? int(done * kCopyShare / total) : kCopyShare);
                          pump();
                        },
                        {}});
  if (!copied) {
    ProgramLog(settings.logFile)
        .append({QStringLiteral("Copia dell'archivio sul server non riuscita: ") + copied.logged});
    why = copyFailureText(settings, copied);
    return false;
  }
  said.log(QStringLiteral("Inserimento file...") + entry);
  ZipWriter zip(target, where);
  zip.addFile(copy, entry);
  bool written = false;
  // The zip fills the remaining 40%: the writer's 50% gives 60 + 40*50/100 = 80. On failure
  // zip.write fills `why`.
  runAside([&](const ProgressSink& reached) { written = zip.write(&why, reached); },
           [&](int percent) { within(kCopyShare + (100 - kCopyShare) * percent / 100); });
  return written;
}

bool saveServerRows(const BackupSettings& settings, const QString& target, Messages& messages,
                    const BackupReport& said) {
  said.progress(0);
  QString why;
  // The whole bar belongs to this backup.
  if (!zipServerArchive(settings, target, WrittenTo::ChosenPlace, said, {0, 100}, why)) {
    messages.error(QStringLiteral("Salvataggio non eseguito.\r") + why);
    return false;
  }
  tellBackupSaved(target, 1, messages, said);
  return true;
}

}  // namespace pelorin
