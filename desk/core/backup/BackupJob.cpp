/*
 * Builds the settings that backup and restore share from the program's paths, fills a report's
 * missing callbacks with ones that do nothing, and holds words both jobs show. forRestore starts
 * from forBackup and changes only the extension and the municipality, so both jobs agree on
 * folders and files.
 */
#include "desk/core/backup/BackupJob.h"

#include <QFileInfo>

#include "desk/core/context/AppPaths.h"
#include "desk/core/context/ProgramLog.h"

namespace pelorin {

namespace {

// A trailing slash lets callers append a file name directly: "C:/dati" becomes "C:/dati/", and
// "C:/dati/" stays as it is.
QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

}  // namespace

BackupSettings BackupSettings::forBackup(const AppPaths& paths) {
  BackupSettings settings;
  settings.baseName = QStringLiteral("PELORIN");
  settings.backupFolder = withSlash(paths.salvataggi());
  settings.archiveFolder = withSlash(paths.dati());
  settings.extension = QStringLiteral("ZIP");
  // Only the archive file's bare name is stored; its folder is archiveFolder, joined by the
  // callers.
  settings.files = QStringList{QFileInfo(paths.archiveFile()).fileName()};
  settings.workFolder = withSlash(paths.programFolder);
  settings.logFile = ProgramLog::fileIn(paths.programFolder);
  return settings;
}

// The backup folder and name serve the server's rows a restore keeps as a backup.
BackupSettings BackupSettings::forRestore(const AppPaths& paths, const QString& belfiore) {
  BackupSettings settings = forBackup(paths);
  settings.extension = QStringLiteral("zip");
  settings.belfiore = belfiore;
  return settings;
}

BackupReport silentWhereEmpty(BackupReport report) {
  // Calling an empty std::function throws, so filling the gaps lets every step call log and
  // progress without checking.
  if (!report.log) report.log = [](const QString&) {};
  if (!report.progress) report.progress = [](int) {};
  return report;
}

QString restoreNotDoneLine() {
  return QStringLiteral("Ripristino non eseguito: l'archivio corrente non è stato modificato.\r");
}

void tellBackupSaved(const QString& target, qsizetype files, Messages& messages, const BackupReport& said) {
  // The bar is set full before the notice is shown.
  said.progress(100);
  messages.notice(QStringLiteral("Salvataggio archivio eseguito con successo.\rTotale files archiviati: ") +
                      QString::number(files) + QStringLiteral("\r\rArchivio di salvataggio scaricato in:\r") +
                      target,
                  QStringLiteral("Salvataggio Archivio"));
  said.log(QStringLiteral("Archivio di salvataggio salvato in:"));
  said.log(target);
  said.log(QStringLiteral("Salvataggio terminato con successo."));
}

}  // namespace pelorin
