#pragma once
// Which archive tables the program holds open, and opening a table with repair:
// a table found damaged on open is repaired at once behind the wait window, then
// opened again. A table found sound is not checked again while the archive file
// stays the same (ArchiveCheckMark), for ArchiveCheckMark::kFullCheckDays at most.
// A repair that loses rows says so; one that loses nothing goes into the log, as does
// one that failed. An archive stranded in this run is never opened (Archive::open).
//
// On a server the server keeps its tables whole: opening a table is a probe that it
// answers, told as an archive failure when it does not; no check, note or repair.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/whole/ArchiveRepair.h"
#include "desk/core/context/Messages.h"
#include "desk/core/context/Outcome.h"
#include "desk/core/context/ProgramClock.h"

namespace pelorin {

class ArchiveTables {
 public:
  // Makes the wait window of one repair; it is freed when the repair ends.
  using WaitWindowFactory = std::function<std::unique_ptr<RepairProgress>()>;

  ArchiveTables(Archive& archive, Messages& messages) : archive_(archive), messages_(messages) {}

  void setWaitWindowFactory(WaitWindowFactory factory) { waitWindow_ = std::move(factory); }
  // "Now", for the age of the check note.
  void setClock(ProgramClock clock) { clock_ = std::move(clock); }
  // Where repairs that told no one are written down; none by default.
  void setLogFile(const QString& file) { logFile_ = file; }

  // Opens one table. A damaged table is repaired first; a repair that fails shows
  // the "irreversibile" message. Any other error of the database leaves the table
  // closed without a word. A disconnected archive is connected first. Fails (for the
  // caller to report) when the table cannot be opened after its repair, when the
  // archive cannot be connected (a stranded one says why), or when the repair left it
  // stranded (the repair's failure and what to do, the archive not opened again).
  Outcome openTableWithRepair(const QString& table);
  // COMUNI, PACCHETTI, ORVEL and UIU, in this order; stops at the first failure.
  Outcome openMainTables();
  // Closes every table the program keeps; closed ones are skipped.
  void closeTables();

  bool isOpen(const QString& table) const { return open_.contains(table); }
  // After the archive is closed at the program's end: the tables that were open, and
  // met no damage since they were checked or vouched for, are noted sound with the
  // file as the program leaves it, so the next start need not check them again while
  // the file stays the same (see ArchiveCheckMark.h).
  void noteSoundOnClose();
  // `tables` were just written through the database in a transaction that committed:
  // those open that met no damage since they were found sound are noted sound with the
  // file as it is now, keeping when they were last checked in full (so the full check
  // still falls due after ArchiveCheckMark::kFullCheckDays).
  void noteSoundAfterCommit(const QStringList& tables);

  static const QStringList& mainTables();
  static QString damagedText(const QString& table);

 private:
  struct Sound {
    QDateTime checkedAt;     // when it was last checked in full
    quint64 damageSeen = 0;  // ArchiveDamageWatch::reports() when it was found sound
  };
  // The full check, or only the open when the check mark vouches for the table;
  // `sound` says when the table was last checked in full.
  TableCheck checkOrProbe(const QString& table, Sound& sound);
  // openTableWithRepair; `atStart`, a server's failure is told with the start as the step.
  Outcome openTable(const QString& table, bool atStart);
  // The server's table answers a read.
  Outcome probeServerTable(const QString& table, bool atStart);
  // Tells a loss of rows, or a rebuilt archive the disk did not confirm; every repair
  // goes into the log.
  void tellRepair(const QString& table, const RepairReport& report);
  QDateTime now() const { return clock_.now(); }

  Archive& archive_;
  Messages& messages_;
  WaitWindowFactory waitWindow_;
  ProgramClock clock_;
  QString logFile_;
  QHash<QString, Sound> open_;
};

}  // namespace pelorin
