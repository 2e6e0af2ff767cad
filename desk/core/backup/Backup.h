#pragma once
// "Salvataggio dati": the archive saved into one zip, by default
// Salvataggi/PELORIN_ddmmyy.ZIP. An archive file is saved as it is; the caller
// disconnects it first (ArchiveOffline), so the file is closed and consistent. An archive on
// a server stays connected: its rows are copied in one snapshot into an archive file of the
// same name, and that is zipped (ServerBackup.h), so that either backup restores into either
// archive. The zip is written under a temporary name and takes the target's name only when
// complete: an earlier backup of that name survives a failing disk.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "desk/core/archive/ArchiveOffline.h"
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

// "PELORIN_131226.ZIP", or "PELORIN.ZIP" without the date.
QString backupFileName(const BackupSettings& settings, const QDate& today, bool withDate);
// The backup folder followed by that name.
QString backupTarget(const BackupSettings& settings, const QDate& today, bool withDate);

// Why `job` may not run on the archive's files of `settings` (ArchiveOffline's refusal:
// a stranded archive); empty when it may. The backup and the restore ask it themselves,
// whoever called them.
QString archiveJobRefusal(ArchiveJob job, const BackupSettings& settings);

// Writes the backup to `target`, asking before creating a missing folder and before
// replacing an existing file. True when the zip was written. A stranded archive file is
// never saved: refused with its words.
bool runBackup(const BackupSettings& settings, const QString& target, Messages& messages,
               const BackupReport& report = {});

}  // namespace pelorin
