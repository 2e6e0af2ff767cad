#include "desk/core/backup/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

#include "desk/core/archive/ServerSnapshot.h"
#include "desk/core/backup/ServerBackup.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/context/Wait.h"
#include "desk/core/zip/ZipWriter.h"

namespace pelorin {

namespace {

QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// The second line of a folder the backup could not make.
QString folderNotMadeReason(int error) {
  if (error == ENOENT)
    return QStringLiteral(
        "La cartella che deve contenerla non esiste: scegliere una cartella esistente o crearla prima.");
  QString reason = fileWriteErrorText(error) + u'.';
  reason[0] = reason[0].toUpper();
  return reason;
}

// The archive's files in its folder that the backup saves, each once, by name.
QStringList archiveFilesToSave(const BackupSettings& settings) {
  QStringList names;
  QSet<QString> seen;
  const QDir archive(settings.archiveFolder);
  for (const QString& mask : settings.files) {
    for (const QString& file : archive.entryList({mask}, QDir::Files | QDir::Hidden, QDir::Name)) {
      if (!seen.contains(file)) {
        seen.insert(file);
        names << file;
      }
    }
  }
  return names;
}

}  // namespace

BackupSettings BackupSettings::forBackup(const AppPaths& paths) {
  BackupSettings settings;
  settings.baseName = QStringLiteral("PELORIN");
  settings.backupFolder = withSlash(paths.salvataggi());
  settings.archiveFolder = withSlash(paths.dati());
  settings.extension = QStringLiteral("ZIP");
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

QString backupFileName(const BackupSettings& settings, const QDate& today, bool withDate) {
  if (!withDate) return settings.baseName + u'.' + settings.extension;
  return settings.baseName + u'_' + today.toString(QStringLiteral("ddMMyy")) + u'.' + settings.extension;
}

QString backupTarget(const BackupSettings& settings, const QDate& today, bool withDate) {
  return settings.backupFolder + backupFileName(settings, today, withDate);
}

BackupReport silentWhereEmpty(BackupReport report) {
  if (!report.log) report.log = [](const QString&) {};
  if (!report.progress) report.progress = [](int) {};
  return report;
}

QString archiveJobRefusal(ArchiveJob job, const BackupSettings& settings) {
  for (const QString& own : settings.files) {
    if (const QString refused = ArchiveOffline::refusalOf(job, settings.archiveFolder + own);
        !refused.isEmpty())
      return refused;
  }
  return {};
}

namespace {

const QString kErrorCaption = QStringLiteral("Errore");

// The target as the clerk gave it: a file name in a folder that exists (made, if missing,
// when the clerk agrees), replacing a file of that name only when the clerk agrees.
bool targetAccepted(const QString& target, Messages& messages) {
  const QString askCaption = QStringLiteral("Attenzione");
  const qsizetype slash = target.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QStringLiteral("./") : target.left(slash + 1);
  const QString name = target.mid(slash + 1);
  if (target.trimmed().isEmpty() || name.isEmpty() || QFileInfo(target).isDir()) {
    messages.error(QStringLiteral("Attenzione la directory di destinazione non non è valida."),
                   kErrorCaption);
    return false;
  }
  if (!QFileInfo(folder).isDir()) {
    if (!messages.question(QStringLiteral("Attenzione la directory ") + folder +
                               QStringLiteral(" non esiste. Creare la directory?"),
                           askCaption, Messages::Default::Yes, Messages::Icon::Warning))
      return false;
    // Only the last folder is made: its parent must exist.
    if (const int error = disk::makeFolder(folder)) {
      messages.error(QStringLiteral("Errore durante la creazione della directory ") + folder + u'\r' +
                         folderNotMadeReason(error),
                     kErrorCaption);
      return false;
    }
  }
  // The old file is replaced only once the new one is complete.
  return !QFileInfo::exists(target) ||
         messages.question(QStringLiteral("Attenzione il file ") + target +
                               QStringLiteral(" già esiste. Sovrascrivere il file?"),
                           askCaption, Messages::Default::Yes, Messages::Icon::Warning);
}

void reportSaved(const QString& target, qsizetype files, Messages& messages, const BackupReport& said) {
  said.progress(100);
  messages.notice(QStringLiteral("Salvataggio archivio eseguito con successo.\rTotale files archiviati: ") +
                      QString::number(files) + QStringLiteral("\r\rArchivio di salvataggio scaricato in:\r") +
                      target,
                  QStringLiteral("Salvataggio Archivio"));
  said.log(QStringLiteral("Archivio di salvataggio salvato in:"));
  said.log(target);
  said.log(QStringLiteral("Salvataggio terminato con successo."));
}

// The archive file's own files, zipped as they are.
bool saveFiles(const BackupSettings& settings, const QString& target, Messages& messages,
               const BackupReport& said) {
  const QStringList names = archiveFilesToSave(settings);
  const QDir archive(settings.archiveFolder);
  // The zip must never take the place of the file it saves.
  const QString targetPath = QFileInfo(target).absoluteFilePath();
  for (const QString& file : names) {
    if (QFileInfo(archive.filePath(file)).absoluteFilePath() == targetPath) {
      messages.error(QStringLiteral("Il salvataggio non può sostituire l'archivio dei dati:\r%1").arg(target),
                     kErrorCaption);
      return false;
    }
  }
  if (names.isEmpty()) {
    messages.error(
        QStringLiteral("Nessun file dell'archivio da salvare nella cartella %1").arg(settings.archiveFolder));
    return false;
  }

  said.progress(0);
  ZipWriter zip(target);
  for (const QString& file : names) {
    said.log(QStringLiteral("Inserimento file...") + file);
    zip.addFile(archive.filePath(file), file);
  }
  // The zip is written on a thread of its own: the window goes on painting and the bar
  // moves with the bytes compressed.
  QString error;
  bool written = false;
  runAside([&](const ProgressSink& reached) { written = zip.write(&error, reached); }, said.progress);
  if (!written) {
    messages.error(error);
    return false;
  }
  reportSaved(target, names.size(), messages, said);
  return true;
}

// The server's rows, copied into an archive file and zipped.
bool saveServerRows(const BackupSettings& settings, const QString& target, Messages& messages,
                    const BackupReport& said) {
  said.progress(0);
  QString why;
  if (!zipServerArchive(settings, target, WrittenTo::ChosenPlace, said, {0, 100}, why)) {
    messages.error(QStringLiteral("Salvataggio non eseguito.\r") + why);
    return false;
  }
  reportSaved(target, 1, messages, said);
  return true;
}

}  // namespace

bool runBackup(const BackupSettings& settings, const QString& target, Messages& messages,
               const BackupReport& report) {
  const bool server = isServer(settings.archive);
  // Not whole without its side files: no zip of it, whichever window called. A server
  // keeps no side files of ours.
  if (const QString refused = server ? QString() : archiveJobRefusal(ArchiveJob::Backup, settings);
      !refused.isEmpty()) {
    messages.error(refused);
    return false;
  }
  if (!targetAccepted(target, messages)) return false;
  const BackupReport said = silentWhereEmpty(report);
  return server ? saveServerRows(settings, target, messages, said)
                : saveFiles(settings, target, messages, said);
}

}  // namespace pelorin
