/*
 * Holds the program folder, settings, archive and tables for one run and drives its start and end.
 * The constructor wires the context to the run messages, the settings already read, and an archive
 * on file or on a server; it also listens for damage reports. start() reports how the settings
 * reading went, then either starts on the file (put back leftovers, open, check the whole file,
 * open tables) or on a server (open, open tables). endsProgram_ blocks settings writes and
 * repeated notices once a server start failed or another desk replaced the archive, and
 * damageTold_ limits runtime damage to one message.
 */
#include "desk/core/frame/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/archive/whole/ArchiveWholeCheck.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/ProgramLog.h"

namespace pelorin {

DataModule::DataModule(const QString& programFolder, Messages& messages, Shell& shell)
    : DataModule(programFolder, messages, shell,
                 readSettings(AppPaths{QDir::cleanPath(programFolder)}.iniFile())) {}

DataModule::DataModule(const QString& programFolder, Messages& messages, Shell& shell, SettingsRead read)
    : settings_(std::move(read.settings)),
      ini_(std::move(read.ini)),
      iniRead_(std::move(read.read)),
      settingsWarnings_(std::move(read.warnings)),
      messages_(messages, ProgramLog::fileIn(QDir::cleanPath(programFolder))) {
  // The cleaned folder is set first, because context_.paths.archiveFile() and every log path below
  // are derived from it.
  context_.paths.programFolder = QDir::cleanPath(programFolder);
  context_.messages = &messages_;
  context_.shell = &shell;
  // context_.ente points into settings_. settings_ is declared before context_, so it outlives the
  // pointer.
  context_.ente = &settings_.ente;
  // Where the archive is comes first: the settings file names a server's service.
  archive_ = settings_.archiveService.isEmpty()
                 ? std::make_unique<Archive>(context_.paths.archiveFile())
                 : std::make_unique<Archive>(Archive::Service{settings_.archiveService});
  // The callback captures this; archive_ is owned here and released in the destructor, so it
  // cannot call back into a destroyed module.
  archive_->setWhenReplaced([this] { tellReplaced(); });
  tables_ = std::make_unique<ArchiveTables>(*archive_, messages_);
  // The context shares the archive's database handle, which the destructor blanks before the
  // archive is released.
  context_.db = archive_->database();
  context_.tables = tables_.get();
  tables_->setLogFile(ProgramLog::fileIn(context_.paths.programFolder));
  disk::setLogFile(ProgramLog::fileIn(context_.paths.programFolder));
  setArchiveLogFile(ProgramLog::fileIn(context_.paths.programFolder));
  damageListener_ = std::make_unique<QObject>();
  // damageListener_ is only the key to listen and stop listening with, so the destructor can
  // detach before the members go.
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
  // A copy of the damaged file is tried before asking, and `why` explains a copy that could not be
  // kept. The log records either result, and the question repeats it.
  const QString kept = keepDamagedCopy(archive_->file(), clock_.now(), why);
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder))
      .append({QStringLiteral("Archivio danneggiato all'avvio: %1").arg(problem),
               kept.isEmpty() ? QStringLiteral("Copia non conservata: %1").arg(why)
                              : QStringLiteral("Copia conservata come %1").arg(kept)});
  // The newest backup is looked up so the question can name it. The clerk's answer, with Yes as
  // the default, becomes restoreWanted_.
  const QString backup = latestBackup(BackupSettings::forBackup(context_.paths).backupFolder);
  restoreWanted_ = context_.messages->question(
      wholeDamageQuestion(archive_->file(), problem, kept, why, backup),
      QStringLiteral("Archivio danneggiato"), Messages::Default::Yes, Messages::Icon::Warning);
  // Returns false whatever the answer, so start() stops before the tables are opened.
  return false;
}

void DataModule::finishLeftKeeping() {
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder)).append(putBackLeftover(archive_->file()).done);
}

DataModule::~DataModule() {
  // Teardown order: stop listening, blank the context's handle and pointer, then release the
  // tables before the archive they were built on.
  ArchiveDamageWatch::stopListening(damageListener_.get());
  context_.db = QSqlDatabase();
  context_.tables = nullptr;
  tables_.reset();
  archive_.reset();
}

bool DataModule::start() {
  Messages& messages = *context_.messages;
  // An unreadable settings file stops the start before the archive is touched.
  if (!iniRead_) {
    messages.error(iniRead_.message);
    return false;
  }
  if (!settingsWarnings_.isEmpty()) messages.warning(settingsWarnings_.join(u'\r'));
  return archive_->kind() == ArchiveKind::Server ? startServer() : startFile();
}

bool DataModule::startFile() {
  Messages& messages = *context_.messages;
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder))
      .append({QStringLiteral("Avvio del programma, archivio: %1").arg(archive_->description())});
  // The archive is closed before the leftover put-back, which works on its file, and reopened just
  // after.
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
  // The archive held shared for the run, or refused while another desk has it alone.
  Outcome started = archive_->open();
  // The tables are opened only after a successful open, so `started` holds whichever failed first.
  if (started) started = tables_->openMainTables();
  if (!started) {
    // Closing releases the shared hold. endsProgram_ then keeps writeSettings from writing and
    // tellReplaced from speaking.
    archive_->close();
    endsProgram_ = true;
    context_.messages->error(QStringLiteral("Impossibile avviare il programma.\r") + started.message);
    return false;
  }
  // Logged only after a successful start, whereas startFile logs before opening.
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder))
      .append({QStringLiteral("Avvio del programma, archivio: %1").arg(archive_->description())});
  return true;
}

void DataModule::tellReplaced() {
  // Set once, so a second report of the same replacement is silent.
  if (endsProgram_) return;
  endsProgram_ = true;
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder))
      .append({QStringLiteral("Archivio ripristinato da un altro utente mentre il collegamento era "
                              "interrotto (%1): il programma viene chiuso")
                   .arg(archive_->description())});
  context_.messages->error(
      QStringLiteral("Un altro utente ha ripristinato l'archivio dei dati mentre questo programma era "
                     "scollegato dal server dell'archivio: i dati mostrati non sono più quelli "
                     "dell'archivio, e l'operazione non è stata eseguita.\rIl programma viene chiuso: "
                     "avviarlo di nuovo per lavorare sui dati ripristinati."));
  // The job that met it, and any other still on its way, ends without a word more.
  messages_.endRun();
  // Asks the application's loop to end with code 1; it does not return from here at once.
  QCoreApplication::exit(1);
}

void DataModule::end() {
  // Whether the archive was open is taken before closing, because noteSoundOnClose applies only to
  // an archive this run held open.
  const bool opened = archive_->isOpen();
  archive_->close();
  if (opened) tables_->noteSoundOnClose();
  tables_->closeTables();
  writeSettings();
}

bool DataModule::writeSettings() {
  // Returns false without touching the file when it could not be read at start or the program is
  // ending.
  if (!iniRead_ || endsProgram_) return false;
  saveSettings(ini_, settings_);
  const IniFile::Saved saved = ini_.save(context_.paths.iniFile());
  saved.tell(*context_.messages);
  return saved.written();
}

}  // namespace pelorin
