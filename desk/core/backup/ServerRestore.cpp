/*
 * Replaces a server archive's rows with those of a restored file. serverRestoreRefusal decides
 * beforehand whether the restore mark table lets it happen. restoreOntoServer then makes sure the
 * backup folder exists and zips the current rows under a free timestamped name. It prunes older
 * kept zips, sparing this one, then replaces the rows in one server transaction. The bar runs from
 * `from` to the midpoint while keeping and from there to 100 while replacing. The outcome of the
 * replace (done, unknown, not done) chooses which message the clerk gets, and every message names
 * the kept zip.
 */
#include "desk/core/backup/ServerRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerRestoreMark.h"
#include "desk/core/archive/ServerSchema.h"
#include "desk/core/archive/whole/ServerSnapshot.h"
#include "desk/core/backup/ServerBackup.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/context/Wait.h"

namespace pelorin {

namespace {

// Paths as the clerk sees them, with native separators.
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The kept zips' names: base, label, stamp, and a number within one second.
QRegularExpression keptZipName(const BackupSettings& settings) {
  // Matches base, label and a 14-digit stamp with an optional "-NN" number. Capture 1 is the stamp
  // and capture 2 is "-NN". Case-insensitive, so the ".ZIP" that keptServerZip writes matches too.
  return QRegularExpression(QRegularExpression::anchoredPattern(
                                QRegularExpression::escape(settings.baseName + u'_' + kReplacedLabel + u'_') +
                                QStringLiteral("([0-9]{14})(-[0-9]{2})?\\.zip")),
                            QRegularExpression::CaseInsensitiveOption);
}

// `why` names what failed: a sentence of its own.
QString notKeptText(const QString& why) {
  // The refusal when the current rows could not be kept: nothing has been replaced yet.
  return restoreNotDoneLine() +
         QStringLiteral(
             "Prima del ripristino i dati correnti dell'archivio sul server si conservano in un salvataggio, "
             "ma non è stato possibile farlo.\r") +
         ownSentence(why);
}

// Always true, so the caller can return its result directly.
bool tellReplaced(const QString& source, const QString& kept, Messages& messages, const BackupReport& said) {
  said.progress(100);
  messages.notice(
      QStringLiteral("Riristino archivio eseguito con successo.\rTotale files ripristinati: 1\r") +
          keptAsText(kReplacedLabel, kept),
      QStringLiteral("Ripristino Archivio"));
  said.log(QStringLiteral("Archivio ripristinato :") + source);
  said.log(QStringLiteral("Archivio sostituito conservato come ") + shown(kept));
  said.log(QStringLiteral("Ripristino avvenuto con successo."));
  return true;
}

// The commit went out and its connection dropped: the server did it or not, nobody here
// knows which.
void tellUnknown(const QString& source, const QString& kept, const RowTransfer& replaced,
                 Messages& messages) {
  messages.warning(
      QStringLiteral(
          "Il ripristino dal salvataggio %1 è stato inviato al server, ma la conferma non è arrivata: "
          "non è certo che l'archivio sul server sia stato sostituito.\r%2\r"
          "I dati che c'erano prima sono conservati nel salvataggio %3.\r"
          "Riaprire il programma e controllare i dati: se non sono quelli del salvataggio, ripetere "
          "il ripristino.")
          .arg(source, ownSentence(replaced.cause), shown(kept)));
}

void tellNotReplaced(const QString& kept, const RowTransfer& replaced, Messages& messages) {
  // When the cause is neither the server's nor comes with advice, the local extracted file failed
  // to read, and the text says so.
  const QString cause =
      replaced.atServer || !replaced.advice.isEmpty()
          ? replaced.cause
          : QStringLiteral("impossibile leggere l'archivio estratto dal salvataggio: %1").arg(replaced.cause);
  const QString advice = !replaced.advice.isEmpty()
                             ? replaced.advice
                             : QStringLiteral(
                                   "Ripetere il ripristino; se il problema si ripete, scegliere un altro "
                                   "salvataggio o rivolgersi a chi gestisce il server dell'archivio.");
  // One heading says it was not done: the cause follows as a sentence of its own.
  messages.error(restoreNotDoneLine() +
                 QStringLiteral("%1\rI dati correnti sono conservati anche nel salvataggio %2.\r%3")
                     .arg(ownSentence(cause), shown(kept), advice));
}

}  // namespace

// First looks for the mark table; only when it is absent asks whether the connected role may make
// it, returning owner and role. An error from either query refuses with its cause. Table found or
// makeable gives an empty text, meaning go ahead. Otherwise the refusal names the role and gives
// the install tool's step for the owner.
QString serverRestoreRefusal(const QSqlDatabase& server) {
  bool found = false;
  bool may = false;
  QString owner;
  QString role;
  QSqlError error = findRestoreMarkTable(server, &found);
  if (!error.isValid() && !found) error = mayMakeRestoreMarkTable(server, &may, &owner, &role);
  if (error.isValid()) return restoreNotDoneLine() + ownSentence(archiveFailureCause(error));
  if (found || may) return {};
  return restoreNotDoneLine() +
         QStringLiteral(
             "L'archivio sul server (%1) è stato creato da una versione precedente del programma e non ha "
             "la tabella %2, da cui le altre postazioni vengono a sapere di un ripristino; l'utente \"%3\" "
             "con cui il programma si collega non può aggiungerla, perché non è il proprietario delle "
             "tabelle dell'archivio.\r")
             .arg(placeOf(server).named(), restoreMarkTableName(), role) +
         restoreMarkToolStep(server, owner);
}

// Tries the bare stamp first, then "-02" to "-99", so up to 99 kept zips can share one second.
// Empty when every name is taken.
QString keptServerZip(const BackupSettings& settings, const QDateTime& now) {
  const QString stem = settings.backupFolder + settings.baseName + u'_' + kReplacedLabel + u'_' +
                       now.toString(QStringLiteral("yyyyMMddhhmmss"));
  for (int n = 1; n < 100; ++n) {
    const QString name = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n, 2, 10, QLatin1Char('0'))) +
                         QStringLiteral(".ZIP");
    if (!disk::nameTaken(name)) return name;
  }
  return {};
}

// Collects the matching names with their stamp and number: no suffix counts as 1, "-07" as 7. It
// removes the ones keptPastTheLimit returns, ignoring any that fail to go.
void pruneKeptServerZips(const BackupSettings& settings, int keep, const QString& spare) {
  const QRegularExpression keptName = keptZipName(settings);
  const QDir folder(settings.backupFolder);
  QList<KeptStamp> kept;
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = keptName.match(name);
    if (m.hasMatch())
      kept.append({name, m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).mid(1).toInt()});
  }
  for (const QString& name : keptPastTheLimit(kept, keep, spare)) QFile::remove(folder.filePath(name));
}

bool restoreOntoServer(const BackupSettings& settings, const QString& source, const QString& restored,
                       Messages& messages, const BackupReport& report, int from, const QDateTime& now) {
  const BackupReport said = silentWhereEmpty(report);
  // The program's own folder: made without asking.
  if (const int error = disk::makeFolders(settings.backupFolder)) {
    messages.error(
        notKeptText(QStringLiteral("impossibile creare la cartella dei salvataggi %1: %2.")
                        .arg(shown(QDir::cleanPath(settings.backupFolder)), fileWriteErrorText(error))));
    return false;
  }
  const QString kept = keptServerZip(settings, now);
  // Splits the rest of the bar: from 20 gives middle 20 + 80/2 = 60.
  const int middle = from + (100 - from) / 2;
  // Preset for the case where no name is free. zipServerArchive overwrites it with its own text
  // when it fails.
  QString why = QStringLiteral(
                    "nella cartella dei salvataggi %1 i nomi per i dati sostituiti in questo secondo "
                    "sono esauriti: ripetere il ripristino.")
                    .arg(shown(QDir::cleanPath(settings.backupFolder)));
  if (kept.isEmpty() ||
      !zipServerArchive(settings, kept, WrittenTo::ProgramFolder, said, {from, middle}, why)) {
    messages.error(notKeptText(why));
    return false;
  }
  // Pruned only once the new kept zip exists, which is passed as the one to spare.
  pruneKeptServerZips(settings, kReplacedArchivesKept, kept);

  EventPump pump;
  const RowTransfer replaced =
      replaceServerRows(settings.archive, restored,
                        {[&](qint64 done, qint64 total) {
                           // qMax keeps an empty total from dividing by zero. With middle 60, 50
                           // of 100 rows gives 60 + 40*50/100 = 80.
                           said.progress(middle + int((100 - middle) * done / qMax(total, 1)));
                           pump();
                         },
                         {}});
  if (!replaced)
    ProgramLog(settings.logFile)
        .append({QStringLiteral("Ripristino sul server dal salvataggio %1: ").arg(source) + replaced.logged});
  switch (replaced.write) {
    // A server's commit is on its disk once it answers: never DiskUnconfirmed.
    case ArchiveWrite::Done:
    case ArchiveWrite::DiskUnconfirmed: return tellReplaced(source, kept, messages, said);
    case ArchiveWrite::Unknown: tellUnknown(source, kept, replaced, messages); return false;
    case ArchiveWrite::NotDone: tellNotReplaced(kept, replaced, messages); return false;
  }
  // Reached only by a value outside the enum's four cases.
  return false;
}

}  // namespace pelorin
