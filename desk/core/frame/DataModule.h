#pragma once
// What the desk program holds for its whole run: program folder, settings, the
// archive and its open tables. start() and end() are the run's first and last steps.

#include <QString>
#include <memory>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/whole/ArchiveTables.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/context/ProgramClock.h"
#include "desk/core/frame/DeskSettings.h"
#include "desk/core/frame/IniFile.h"
#include "desk/core/frame/RunMessages.h"

namespace pelorin {

class DataModule {
 public:
  // The settings file is read here, once (`read`: as the start read it already), and
  // names the archive this data module makes: the one place that knows its kind.
  DataModule(const QString& programFolder, Messages& messages, Shell& shell);
  DataModule(const QString& programFolder, Messages& messages, Shell& shell, SettingsRead read);
  ~DataModule();
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;

  // Tells what the settings file's reading met, connects the archive and opens the main
  // tables. The first error is shown in the error box and the rest skipped (the program
  // goes on); returns false then. Settings values that cannot be read are reported and
  // replaced by their defaults. What a kept name or a replace cut short left is taken
  // back before the archive is opened (ArchiveStranded.h): side files go back beside the
  // archive; where they cannot, the archive is not opened in this run. An archive
  // damaged or empty as a whole is told in one question that offers the restore
  // (restoreWanted()).
  // The archive on a server (ARCHIVIO\SERVIZIO): a server that cannot be reached or
  // refuses, or whose database does not hold the archive, is told and the program ends
  // (endsProgram()): nothing is written but the fault's line in the log. The log's first
  // line of a start names the archive in use. Several desks share the server's archive:
  // each holds it shared for its run, and a start while another desk has it alone (a
  // restore) is told and ends the program the same way.
  // A desk whose session ended while another desk restored the archive learns it at its
  // next statement (Archive::open): told, the program ends (endsProgram(), the
  // application's loop asked to end), writing nothing more. What it showed is no longer
  // the archive, and a desk that went on would act on it. The notice is the last box of the
  // run: the job that met it ends without a word more (RunMessages.h).
  bool start();
  // The run ends here, writing nothing more (no end()): the start failed in a way that
  // ends the program, or another desk restored the archive beneath this one.
  bool endsProgram() const { return endsProgram_; }
  // Several desks share the program folder: the archive is on a server, whose locks keep
  // their jobs apart, and the folder is not locked.
  bool sharesProgramFolder() const { return archive_->kind() == ArchiveKind::Server; }
  // The clerk asked at start to open "Ripristino dati" for a damaged archive.
  bool restoreWanted() const { return restoreWanted_; }
  // Closes the tables and the archive, then writes the settings file. Called once,
  // at a normal end only.
  void end();
  // Writes the settings file whole or not at all (a temporary file renamed over it):
  // at "Salva" and at the end. A failure is shown in the error box, a file the disk did
  // not confirm in a warning box (it counts as written); a file that could not be read
  // at start is never overwritten. True when written.
  bool writeSettings();

  DeskContext& context() { return context_; }
  // "Now", for the age of the archive's check note and the name of a kept copy.
  void setClock(ProgramClock clock);
  const ProgramClock& clock() const { return clock_; }
  DeskSettings& settings() { return settings_; }
  Archive& archive() { return *archive_; }
  ArchiveTables& tables() { return *tables_; }

 private:
  // False when the archive cannot serve as a whole; the clerk has been asked then.
  bool archiveIsWhole();
  // Follows the note a kept name or a replace cut short left; the log says what it did.
  void finishLeftKeeping();
  // Damage met while the program runs is told once, with the way out.
  void tellDamage();
  // The start's archive steps on the file, and on a server.
  bool startFile();
  bool startServer();
  // Another desk restored the archive while this one held nothing.
  void tellReplaced();

  DeskSettings settings_;
  ProgramClock clock_;
  bool restoreWanted_ = false;
  bool endsProgram_ = false;
  bool damageTold_ = false;
  std::unique_ptr<QObject> damageListener_;
  IniFile ini_;
  Outcome iniRead_;  // a file that could not be read is never overwritten
  QStringList settingsWarnings_;
  RunMessages messages_;  // the context's boxes
  std::unique_ptr<Archive> archive_;
  std::unique_ptr<ArchiveTables> tables_;
  DeskContext context_;
};

}  // namespace pelorin
