/*
 * Chooses, from the archive's connection, one of two ways to carry the archive: its files, or its
 * rows through a server connection. Both hold a reference to the settings, so the settings must
 * outlive the returned object. The files way checks each listed file for any job. The rows way
 * refuses only restores. A restore unpacks beside the archive for files and in the program folder
 * for rows.
 */
#include "desk/core/backup/CarriedArchive.h"

#include <QDir>

#include "desk/core/backup/FileBackup.h"
#include "desk/core/backup/FileRestore.h"
#include "desk/core/backup/ServerBackup.h"
#include "desk/core/backup/ServerRestore.h"

namespace pelorin {

namespace {

// cleanPath drops the trailing slash and toNativeSeparators adapts the separators, so "C:/dati/"
// is shown as "C:\dati" on Windows.
QString shownFolder(const QString& folder) { return QDir::toNativeSeparators(QDir::cleanPath(folder)); }

// The archive file's own files, in the archive folder, the archive disconnected.
class CarriedFiles final : public CarriedArchive {
 public:
  explicit CarriedFiles(const BackupSettings& settings) : settings_(settings) {}

  // The files are checked in list order and the first refusal is returned; with no files listed,
  // nothing is refused.
  QString refusal(ArchiveJob job) const override {
    for (const QString& own : settings_.files) {
      if (const QString refused = ArchiveOffline::refusalOf(job, settings_.archiveFolder + own);
          !refused.isEmpty())
        return refused;
    }
    return {};
  }
  bool save(const QString& target, Messages& messages, const BackupReport& said) const override {
    return saveArchiveFiles(settings_, target, messages, said);
  }
  // Beside the archive: each file's replace is a rename within one folder.
  QString workParent() const override { return settings_.archiveFolder; }
  QString workPlace() const override {
    return QStringLiteral("cartella dei dati %1").arg(shownFolder(settings_.archiveFolder));
  }
  // Unpacking takes the bar to 90; the renames of putBack take the last 10.
  int unpackedShare() const override { return 90; }
  bool putBack(const QString& source, const WorkFolder& work, const QStringList& files, Messages& messages,
               const BackupReport& said, const QDateTime& now) const override {
    return replaceArchiveFiles(settings_, source, work, files, messages, said, now);
  }

 private:
  // A reference, not a copy: the settings passed to of must outlive this object.
  const BackupSettings& settings_;
};

// A server's rows, through the archive's connection that stays up.
class CarriedRows final : public CarriedArchive {
 public:
  explicit CarriedRows(const BackupSettings& settings) : settings_(settings) {}

  QString refusal(ArchiveJob job) const override {
    // A server backup is never refused here; only a restore is checked against the connection.
    return job == ArchiveJob::Restore ? serverRestoreRefusal(settings_.archive) : QString();
  }
  bool save(const QString& target, Messages& messages, const BackupReport& said) const override {
    return saveServerRows(settings_, target, messages, said);
  }
  // No archive folder of ours: the program folder.
  QString workParent() const override { return settings_.workFolder; }
  QString workPlace() const override {
    return QStringLiteral("cartella del programma %1").arg(shownFolder(settings_.workFolder));
  }
  // Keeping the rows replaced and the replace follow the unpacking.
  int unpackedShare() const override { return 30; }
  bool putBack(const QString& source, const WorkFolder& work, const QStringList& files, Messages& messages,
               const BackupReport& said, const QDateTime& now) const override {
    // Only the first name's unpacked path is passed on, together with the 30 share from which the
    // server step carries the bar.
    return restoreOntoServer(settings_, source, work.filePath(files.value(0)), messages, said,
                             unpackedShare(), now);
  }

 private:
  const BackupSettings& settings_;
};

}  // namespace

std::unique_ptr<const CarriedArchive> CarriedArchive::of(const BackupSettings& settings) {
  // Files breaks out of the switch, so any answer other than Rows ends in the files way.
  switch (carriedBy(settings.archive)) {
    case ArchiveCarried::Rows: return std::make_unique<CarriedRows>(settings);
    case ArchiveCarried::Files: break;
  }
  return std::make_unique<CarriedFiles>(settings);
}

}  // namespace pelorin
