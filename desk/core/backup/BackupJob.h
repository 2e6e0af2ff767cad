#pragma once
// What a backup and a restore share, whichever way they carry the archive (its files or a
// server's rows, CarriedArchive.h): their settings, what they tell while they run, and the
// words and bounds both ways use.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "desk/core/context/Messages.h"

namespace pelorin {

struct AppPaths;

struct BackupSettings {
  QString baseName;       // "PELORIN"
  QString backupFolder;   // with a trailing slash
  QString archiveFolder;  // with a trailing slash
  QString extension;      // "ZIP" (the restore's file chooser: "zip")
  QStringList files;      // the archive's files, by name (masks allowed)
  QString belfiore;       // restore: the desk's own municipality (Belfiore code), empty when not set
  // The archive's connection. On a server the backup copies the rows through it and the
  // restore replaces them; for an archive file (or none given) the jobs work on its files.
  QSqlDatabase archive;
  QString workFolder;  // the program folder, with a trailing slash: a server job's work files
  QString logFile;     // pelorin.log: a server's own error texts

  static BackupSettings forBackup(const AppPaths& paths);
  // `belfiore`: the desk's own municipality, asked about before a backup of another.
  static BackupSettings forRestore(const AppPaths& paths, const QString& belfiore = QString());
};

// What the dialog shows while the work runs: log lines and the total percentage.
struct BackupReport {
  std::function<void(const QString&)> log;
  std::function<void(int)> progress;
};
// The same report with each empty part made one that does nothing.
BackupReport silentWhereEmpty(BackupReport report);

// How many archives a restore replaced stay: kept beside the archive file, or as zips of a
// server's rows in the backup folder.
constexpr int kReplacedArchivesKept = 5;

// The first line of a restore that stopped with the archive as it was.
QString restoreNotDoneLine();

// The clerk told that the backup `target` holds `files` files, and the dialog's lines.
void tellBackupSaved(const QString& target, qsizetype files, Messages& messages, const BackupReport& said);

}  // namespace pelorin
