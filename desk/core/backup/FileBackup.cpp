#include "desk/core/backup/FileBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include "desk/core/context/Wait.h"
#include "desk/core/zip/ZipWriter.h"

namespace pelorin {

namespace {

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

bool saveArchiveFiles(const BackupSettings& settings, const QString& target, Messages& messages,
                      const BackupReport& said) {
  const QString errorCaption = QStringLiteral("Errore");
  const QStringList names = archiveFilesToSave(settings);
  const QDir archive(settings.archiveFolder);
  // The zip must never take the place of the file it saves.
  const QString targetPath = QFileInfo(target).absoluteFilePath();
  for (const QString& file : names) {
    if (QFileInfo(archive.filePath(file)).absoluteFilePath() == targetPath) {
      messages.error(QStringLiteral("Il salvataggio non può sostituire l'archivio dei dati:\r%1").arg(target),
                     errorCaption);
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
  tellBackupSaved(target, names.size(), messages, said);
  return true;
}

}  // namespace pelorin
