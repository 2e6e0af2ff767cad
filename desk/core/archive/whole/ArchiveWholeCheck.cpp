/*
 * Looks at an archive file as a whole and words what it found for the clerk. lookAtWhole sorts the
 * file by its size, an optional check of every page, and its table list compared with
 * archiveTableNames(). wholeArchiveProblem turns that finding into an Italian cause, which
 * wholeDamageRepairText and wholeDamageQuestion place in their messages. keepDamagedCopy and
 * latestBackup supply the kept copy and the backup that the question names.
 */
#include "desk/core/archive/whole/ArchiveWholeCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>
#include <zip.h>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/zip/SafeUnzip.h"

namespace pelorin {

WholeLook WholeLook::ofError(const QSqlError& error) {
  const int code = archiveErrorCode(error);
  // Only codes that isArchiveDamage accepts count as damage; any other error leaves the file
  // NotRead, for the tables' own open to meet.
  if (!isArchiveDamage(code)) return {Found::NotRead, error, {}};
  return {code == SQLITE_NOTADB ? Found::NotAnArchive : Found::Damaged, error, {}};
}

WholeLook lookAtWhole(const QSqlDatabase& db, const QString& file, bool everyPage) {
  using Found = WholeLook::Found;
  // Damage met here is told by the look: not the archive's damage found in use.
  const ArchiveDamageWatch::Expected expected;
  // A zero-byte file is caught before any statement runs, and every table of the structure is
  // reported missing.
  if (QFileInfo(file).size() == 0) return {Found::Empty, {}, archiveTableNames()};
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (everyPage) {
    QStringList lines;
    if (q.exec(QStringLiteral("PRAGMA integrity_check")))
      while (q.next()) lines << q.value(0).toString();
    // An error from the check itself is sorted like any other, so a file that is not a database
    // ends as NotAnArchive rather than Damaged.
    if (q.lastError().isValid()) return WholeLook::ofError(q.lastError());
    // The check's own lines are for the engine's people.
    if (lines != QStringList{QStringLiteral("ok")}) return {Found::Damaged, {}, {}};
    // Releases the check's statement before the same query lists the tables.
    q.finish();
  }
  QStringList names;
  if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
    while (q.next()) names << q.value(0).toString();
  if (q.lastError().isValid()) return WholeLook::ofError(q.lastError());
  QStringList missing;
  for (const QString& table : archiveTableNames())
    if (!names.contains(table)) missing << table;
  // Tested before the missing list: a file with no tables also lacks every table, and is told as
  // NoTables.
  if (names.isEmpty()) return {Found::NoTables, {}, missing};
  if (!missing.isEmpty()) return {Found::MissingTables, {}, missing};
  return {};
}

QString wholeArchiveProblem(Archive& archive) {
  const WholeLook look = lookAtWhole(archive.database(), archive.file(), false);
  switch (look.found) {
    case WholeLook::Found::Whole:
    // An error that is not damage gives no problem here; the tables' own open meets it and tells
    // it.
    case WholeLook::Found::NotRead: return {};
    case WholeLook::Found::Empty: return QStringLiteral("il file è vuoto (0 byte)");
    case WholeLook::Found::NotAnArchive: return QStringLiteral("il file non è un archivio di dati");
    case WholeLook::Found::Damaged: return QStringLiteral("il file è danneggiato e non si può leggere");
    case WholeLook::Found::NoTables: return QStringLiteral("il file non contiene alcuna tabella");
    case WholeLook::Found::MissingTables:
      return QStringLiteral("mancano le tabelle %1").arg(look.missing.join(QStringLiteral(", ")));
  }
  // Reached only for a value outside the enum.
  return {};
}

QString keepDamagedCopy(const QString& archiveFile, const QDateTime& now, QString& why) {
  // The same damage found again at the next start keeps its first copy.
  const QString earlier = identicalKeptCopy(archiveFile, kDamagedLabel);
  // An identical copy kept earlier is returned, so no second copy is written.
  return earlier.isEmpty() ? copyArchive(archiveFile, kDamagedLabel, now, why) : earlier;
}

QString latestBackup(const QString& backupFolder) {
  // A backup cut short (empty after a power cut, or not a zip) is never the one offered.
  for (const QFileInfo& zip :
       QDir(backupFolder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Time)) {
    // QDir::Time sorts the newest first, so the first zip that passes these tests is the newest
    // usable one.
    if (zip.size() == 0) continue;
    QString why;
    const ZipReading opened = SafeUnzip::open(zip.filePath(), why);
    // A zip that fails to open, or that opens with no entries, is skipped.
    if (opened && zip_get_num_entries(opened.get(), 0) > 0) return zip.filePath();
  }
  return {};
}

QString wholeDamageRepairText(const QString& archiveFile, const QString& problem) {
  return QStringList{
      QStringLiteral("L'archivio dei dati è danneggiato o vuoto e non può essere riparato:"),
      QDir::toNativeSeparators(archiveFile) + QStringLiteral(": ") + problem + u'.',
      QStringLiteral("I dati si recuperano dall'ultimo salvataggio con \"Ripristino dati\" del menu "
                     "Utilità.")}
      .join(u'\r');
}

QString wholeDamageQuestion(const QString& archiveFile, const QString& problem, const QString& keptCopy,
                            const QString& copyError, const QString& backup) {
  // Why no copy was kept, as a sentence of its own: no chain of failures.
  QString notKept = copyError;
  // Capitalises the cause's first letter so it stands as a sentence of its own, closed by the full
  // stop added below.
  if (!notKept.isEmpty()) notKept[0] = notKept[0].toUpper();
  QStringList lines{QStringLiteral("L'archivio dei dati è danneggiato o vuoto e non può essere usato:"),
                    QDir::toNativeSeparators(archiveFile) + QStringLiteral(": ") + problem + u'.',
                    keptCopy.isEmpty() ? notKept + u'.' : keptAsText(kDamagedLabel, keptCopy)};
  lines << QStringLiteral(
      "I dati si recuperano dall'ultimo salvataggio con \"Ripristino dati\" del menu Utilità.");
  lines << (backup.isEmpty()
                ? QStringLiteral("Nella cartella dei salvataggi non c'è alcun salvataggio: indicare il "
                                 "file di salvataggio nel Ripristino dati.")
                : QStringLiteral("Ultimo salvataggio trovato: %1").arg(QDir::toNativeSeparators(backup)));
  lines << QStringLiteral("Aprire ora il Ripristino dati?");
  return lines.join(u'\r');
}

}  // namespace pelorin
