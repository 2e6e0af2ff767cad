/*
 * Holds the desk's settings, archive and open tables, and a context whose fields point at them.
 * The constructor fills that context; start() reads the settings file, reopens the archive and
 * opens the main tables, stopping at the first error. end() closes everything and writes the
 * settings back, but only when the file was read.
 */
#include "desk/core/DataModule.h"

#include <QDir>

namespace pelorin {

DataModule::DataModule(const QString& programFolder, Messages& messages, Shell& shell) {
  context_.paths.programFolder = QDir::cleanPath(programFolder);
  context_.messages = &messages;
  context_.shell = &shell;
  context_.ente = &settings_.ente;
  // The archive's file path comes from the program folder, so the folder must be stored in the
  // context first.
  archive_ = std::make_unique<Archive>(context_.paths.archiveFile());
  tables_ = std::make_unique<ArchiveTables>(*archive_, messages);
  context_.db = archive_->database();
  context_.tables = tables_.get();
}

DataModule::~DataModule() {
  // The context drops its copy of the connection and its tables pointer before the objects they
  // refer to are destroyed.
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

  // Closed first, so that each start opens a fresh connection.
  archive_->close();
  if (const Outcome connected = archive_->open(); !connected) {
    messages.error(connected.message);
    return false;
  }
  if (const Outcome opened = tables_->openMainTables(); !opened) {
    messages.error(opened.message);
    return false;
  }
  return true;
}

void DataModule::end() {
  const bool opened = archive_->isOpen();
  archive_->close();
  // The tables are told of a sound close only when the archive was actually open.
  if (opened) tables_->noteSoundOnClose();
  tables_->closeTables();
  if (!iniRead_) return;
  saveSettings(ini_, settings_);
  if (const Outcome saved = ini_.save(context_.paths.iniFile()); !saved) context_.messages->error(saved.message);
}

}  // namespace pelorin
