#pragma once
// What the desk program holds for its whole run: program folder, settings, the
// archive and its open tables. start() and end() are the run's first and last steps.

#include <QString>
#include <memory>

#include "desk/core/Archive.h"
#include "desk/core/ArchiveTables.h"
#include "desk/core/DeskContext.h"
#include "desk/core/DeskSettings.h"
#include "desk/core/IniFile.h"

namespace pelorin {

class DataModule {
 public:
  DataModule(const QString& programFolder, Messages& messages, Shell& shell);
  ~DataModule();
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;

  // Reads the settings, connects the archive and opens the main tables. The first
  // error is shown in the error box and the rest skipped (the program goes on);
  // returns false then. Settings values that cannot be read are reported and
  // replaced by their defaults.
  bool start();
  // Closes the tables and the archive, then writes the settings file. Called once,
  // at a normal end only.
  void end();

  DeskContext& context() { return context_; }
  DeskSettings& settings() { return settings_; }
  Archive& archive() { return *archive_; }
  ArchiveTables& tables() { return *tables_; }

 private:
  DeskSettings settings_;
  IniFile ini_;
  bool iniRead_ = false;  // a file that could not be read is never overwritten
  std::unique_ptr<Archive> archive_;
  std::unique_ptr<ArchiveTables> tables_;
  DeskContext context_;
};

}  // namespace pelorin
