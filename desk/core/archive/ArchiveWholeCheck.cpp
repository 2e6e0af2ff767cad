/*
 * Decides whether the archive file as a whole can be used, and words what the clerk is told when
 * it cannot. wholeArchiveProblem gives a sentence naming the problem (an empty file, a file that
 * cannot be read or is not an archive, no tables, tables missing), or nothing. keepDamagedCopy
 * keeps one copy of the damaged file, and latestBackup picks the newest backup that opens as a zip
 * with entries. The two text builders put these results into lines joined by '\r': one asks the
 * clerk to repair, and one asks whether to open the restore now.
 */
#include "desk/core/archive/ArchiveWholeCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <zip.h>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/zip/SafeUnzip.h"

namespace pelorin {

// Checks run from cheapest to dearest: the file's size, then its table list, then each expected
// table. A read failure that isArchiveDamage does not count as damage gives an empty result, the
// same as a sound file.
QString wholeArchiveProblem(Archive& archive) {
  const ArchiveDamageWatch::Expected expected;
  if (QFileInfo(archive.file()).size() == 0) return QStringLiteral("il file è vuoto (0 byte)");
  QSqlQuery q(archive.database());
  q.setForwardOnly(true);
  QStringList names;
  if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
    while (q.next()) names << q.value(0).toString();
  }
  // Checked after the loop rather than on exec's result, so an error met while stepping with
  // next() lands here too.
  if (q.lastError().isValid()) {
    const int code = archiveErrorCode(q.lastError());
    if (!isArchiveDamage(code)) return {};
    // Code 26 gets the not-an-archive sentence; every other damage code gets the unreadable one.
    return code == 26 ? QStringLiteral("il file non è un archivio di dati")
                      : QStringLiteral("il file è danneggiato e non si può leggere");
  }
  // SQLite can open a file that has no schema at all; that case is told apart from a file that
  // merely lacks some tables.
  if (names.isEmpty()) return QStringLiteral("il file non contiene alcuna tabella");
  QStringList missing;
  // Every expected name that is absent is listed, in archiveTableNames' order. For example, two
  // missing tables A and B give "mancano le tabelle A, B".
  for (const QString& table : archiveTableNames())
    if (!names.contains(table)) missing << table;
  if (!missing.isEmpty())
    return QStringLiteral("mancano le tabelle %1").arg(missing.join(QStringLiteral(", ")));
  return {};
}

QString keepDamagedCopy(const QString& archiveFile, const QDateTime& now, QString& why) {
  // The same damage found again at the next start keeps its first copy.
  const QString earlier = identicalKeptCopy(archiveFile, kDamagedLabel);
  // An empty result from identicalKeptCopy means no matching copy exists. Only then is a new copy
  // made, and copyArchive fills `why` if it fails.
  return earlier.isEmpty() ? copyArchive(archiveFile, kDamagedLabel, now, why) : earlier;
}

// The entries come newest first (QDir::Time). The first zip that is not empty, opens, and has at
// least one entry wins. Any reason it failed to open is dropped, and an empty result means none
// qualified.
QString latestBackup(const QString& backupFolder) {
  // A backup cut short (empty after a power cut, or not a zip) is never the one offered.
  for (const QFileInfo& zip :
       QDir(backupFolder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Time)) {
    if (zip.size() == 0) continue;
    QString why;
    const ZipReading opened = SafeUnzip::open(zip.filePath(), why);
    if (opened && zip_get_num_entries(opened.get(), 0) > 0) return zip.filePath();
  }
  return {};
}

QString wholeDamageRepairText(const QString& archiveFile, const QString& problem) {
  // The lines are joined with '\r', which is the separator the message box shows as line breaks
  // here.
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
  // Only the first letter is raised. An empty copyError stays empty, and a failed copy without a
  // reason then leaves a lone '.'.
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
