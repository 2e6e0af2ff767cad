#pragma once
// Transmissions: the documents marked to send are gathered into a numbered
// transmission (TRASM with its TRASM_DETAIL rows) and its response file is written
// and zipped into trasmissioni/. A transmission's file can be written again at any
// time from the archive's current data.

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveWaits.h"
#include "desk/core/context/Outcome.h"
#include "desk/core/context/ProgramClock.h"

namespace pelorin {

struct DeskContext;

class Transmissions {
 public:
  // The clock: "now" for the dates of a transmission and the work folder's name.
  using Clock = ProgramClock;
  // Asks the description of a new transmission, proposing `proposed`; nothing when
  // the user cancels.
  using AskDescription = std::function<std::optional<QString>(const QString& proposed)>;
  // Progress of a write: the bar's value and maximum and the progress text (documents
  // of the transmission's, then the percentage of the zip). The window's events are
  // processed meanwhile; the caller keeps its controls from starting another write.
  using Progress = std::function<void(int value, int maximum, const QString& text)>;

  explicit Transmissions(DeskContext& ctx, Clock clock = {});

  void setProgress(Progress progress) { progress_ = std::move(progress); }
  // How long a new transmission waits for another desk's to be recorded (kTransmissionsTurnWait
  // by default).
  void setTurnWait(std::chrono::milliseconds wait) { turnWait_ = wait; }

  // "Crea nuova trasmissione". Every outcome is told to the user. Returns the
  // ID_TRASM of the transmission added (also when its file could not be written,
  // so that it can be written again), or 0 when none was added, or when another desk's
  // restore took it away before its file was written.
  qint64 createNew(const AskDescription& askDescription);

  // "Crea file XML": writes and zips the file of transmission `idTrasm`, records
  // the zip in ZIPFILE, reports and opens the folder, or shows why it failed.
  bool writeResponseFile(qint64 idTrasm);

  // "Info file": where the transmission's last zip was written.
  void showInfo(qint64 idTrasm);

  // The next transmission serial (1 for the first); nothing when the archive fails, and
  // `why` gets the archive's message.
  std::optional<int> nextSerial(QString* why = nullptr) const;

  // BELFIORE_0001.zip below trasmissioni/ (a serial above 9999 keeps all its digits).
  QString zipPath(int seriale) const;
  static QString serialText(int seriale);

 private:
  struct Written {
    Outcome outcome;
    QString zipPath;
    int seriale = 0;
    bool placeUnconfirmed = false;  // the zip's place recorded, but not confirmed by the disk
  };
  // The transmission recorded with its documents; its key, or 0 when none was (told).
  qint64 record(const QString& description, const QString& todayIso, int& seriale);
  // `advice`: whether an archive cause in the failure ends with its own step (the
  // caller's box gives none) or not (it gives "Crea file XML").
  Written writeFile(qint64 idTrasm, ArchiveAdvice advice);
  void report(const Written& written);

  DeskContext& ctx_;
  Clock clock_;
  Progress progress_;
  bool writing_ = false;
  std::chrono::milliseconds turnWait_{kTransmissionsTurnWait};
};

}  // namespace pelorin
