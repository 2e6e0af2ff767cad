#include "desk/core/frame/DataModule.h"

#include <QDir>
#include <QObject>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/archive/ArchiveWholeCheck.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/ProgramLog.h"

namespace pelorin {

DataModule::DataModule(const QString& programFolder, Messages& messages, Shell& shell) {
  context_.paths.programFolder = QDir::cleanPath(programFolder);
  context_.messages = &messages;
  context_.shell = &shell;
  context_.ente = &settings_.ente;
  // Where the archive is comes first: the settings file names a server's service.
  const QString service = readArchiveService(context_.paths.iniFile());
  archive_ = service.isEmpty() ? std::make_unique<Archive>(context_.paths.archiveFile())
                               : std::make_unique<Archive>(Archive::Service{service});
  tables_ = std::make_unique<ArchiveTables>(*archive_, messages);
  context_.db = archive_->database();
  context_.tables = tables_.get();
  tables_->setLogFile(ProgramLog::fileIn(context_.paths.programFolder));
  disk::setLogFile(ProgramLog::fileIn(context_.paths.programFolder));
  setArchiveLogFile(ProgramLog::fileIn(context_.paths.programFolder));
  damageListener_ = std::make_unique<QObject>();
  ArchiveDamageWatch::listen(damageListener_.get(), [this] { tellDamage(); });
}

void DataModule::setClock(ProgramClock clock) {
  clock_ = clock;
  tables_->setClock(std::move(clock));
}

void DataModule::tellDamage() {
  if (damageTold_) return;
  damageTold_ = true;
  context_.messages->error(QStringLiteral("L'archivio dei dati risulta danneggiato.\r") +
                           archiveDamageWayOut());
}

bool DataModule::archiveIsWhole() {
  const QString problem = wholeArchiveProblem(*archive_);
  if (problem.isEmpty()) return true;
  QString why;
  const QString kept = keepDamagedCopy(archive_->file(), clock_.now(), why);
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder))
      .append({QStringLiteral("Archivio danneggiato all'avvio: %1").arg(problem),
               kept.isEmpty() ? QStringLiteral("Copia non conservata: %1").arg(why)
                              : QStringLiteral("Copia conservata come %1").arg(kept)});
  const QString backup = latestBackup(BackupSettings::forBackup(context_.paths).backupFolder);
  restoreWanted_ = context_.messages->question(
      wholeDamageQuestion(archive_->file(), problem, kept, why, backup),
      QStringLiteral("Archivio danneggiato"), Messages::Default::Yes, Messages::Icon::Warning);
  return false;
}

void DataModule::finishLeftKeeping() {
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder)).append(putBackLeftover(archive_->file()).done);
}

DataModule::~DataModule() {
  ArchiveDamageWatch::stopListening(damageListener_.get());
  context_.db = QSqlDatabase();
  context_.tables = nullptr;
  tables_.reset();
  archive_.reset();
}

bool DataModule::start() {
  Messages& messages = *context_.messages;
  if (const Outcome read = ini_.load(context_.paths.iniFile()); !read) {
    messages.error(read.message);
    return false;
  }
  iniRead_ = true;
  const QStringList warnings = loadSettings(ini_, settings_);
  if (!warnings.isEmpty()) messages.warning(warnings.join(u'\r'));
  return archive_->kind() == ArchiveKind::Server ? startServer() : startFile();
}

bool DataModule::startFile() {
  Messages& messages = *context_.messages;
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder))
      .append({QStringLiteral("Avvio del programma, archivio: %1").arg(archive_->description())});
  archive_->close();
  finishLeftKeeping();
  // An archive left stranded refuses, and says why.
  if (const Outcome connected = archive_->open(); !connected) {
    messages.error(connected.message);
    return false;
  }
  if (!archiveIsWhole()) return false;
  if (const Outcome opened = tables_->openMainTables(); !opened) {
    messages.error(opened.message);
    return false;
  }
  return true;
}

// Nothing of the file's own work: no put-back, no checks of the whole file.
bool DataModule::startServer() {
  Outcome started = archive_->open();
  if (started) started = holdArchive();
  if (started) started = tables_->openMainTables();
  if (!started) {
    archive_->close();
    endsProgram_ = true;
    context_.messages->error(QStringLiteral("Impossibile avviare il programma.\r") + started.message);
    return false;
  }
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder))
      .append({QStringLiteral("Avvio del programma, archivio: %1").arg(archive_->description())});
  return true;
}

// Held by this desk's session for its whole run, and taken again by each session that
// replaces a lost one: refused, that session is not used (the statement fails, told as the
// archive in use by another user, and the next action tries again).
Outcome DataModule::holdArchive() {
  const ArchiveLocks::Answer held = ArchiveLocks(archive_->database()).holdArchive();
  if (!held) {
    ProgramLog(ProgramLog::fileIn(context_.paths.programFolder))
        .append({QStringLiteral("Avvio del programma rifiutato (%1): %2")
                     .arg(archive_->description(), held.cause)});
    return Outcome::failure(held.message);
  }
  archive_->setAfterReconnect([](const QSqlDatabase& db) {
    const ArchiveLocks::Answer again = ArchiveLocks(db).holdArchive();
    if (again) return QSqlError();
    // Another desk has the archive alone, or the new session went too.
    return again.result == ArchiveLocks::Answer::Result::Held
               ? QSqlError(again.message, again.cause, QSqlError::StatementError, QStringLiteral("55P03"))
               : QSqlError(again.message, again.cause, QSqlError::ConnectionError, QStringLiteral("08006"));
  });
  return Outcome::success();
}

void DataModule::end() {
  const bool opened = archive_->isOpen();
  archive_->close();
  if (opened) tables_->noteSoundOnClose();
  tables_->closeTables();
  writeSettings();
}

bool DataModule::writeSettings() {
  if (!iniRead_ || endsProgram_) return false;
  saveSettings(ini_, settings_);
  const IniFile::Saved saved = ini_.save(context_.paths.iniFile());
  saved.tell(*context_.messages);
  return saved.written();
}

}  // namespace pelorin
