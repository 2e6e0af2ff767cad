#pragma once
// A note beside the archive (archivio.db.controllo) of the tables last found sound and
// of the archive file as it was then: device and file number, size, modification and
// status-change times to the nanosecond, and SQLite's own change counter. While the
// file is still that one, its tables need no new check on open: any write through the
// file system, a replacement (restore, repair, copy) or a change of its times moves one
// of them, and the status-change time cannot be put back. What it cannot see is damage
// that bypasses the file system (a disk that reads a sector back differently, a raw
// write to the device), or a write by another program within the same tick of the file
// system's clock as the last change noted that keeps the size: such damage is found by
// the check after the next change of the file, by the drop of the note when the
// database meets it (ArchiveDamageWatch), or by the full check that runs once the
// note's first check is kFullCheckDays old.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "common/FileStamp.h"

namespace pelorin {

// The file's stamp and SQLite's change counter (header bytes 24..27).
struct ArchiveFileState : common::FileStamp {
  std::uint32_t changeCounter = 0;

  bool operator==(const ArchiveFileState&) const = default;
};

// The archive file as it is now; nothing when it cannot be read, when it is no SQLite
// database, or when a journal beside it shows a write under way or interrupted.
std::optional<ArchiveFileState> archiveFileState(const QString& archiveFile);

class ArchiveCheckMark {
 public:
  // A note that could not be written is dropped, with a line in `logFile` (none when
  // empty): a note not surely on the disk vouches for nothing, so the next check is full.
  explicit ArchiveCheckMark(const QString& archiveFile, QString logFile = QString());

  static constexpr int kFullCheckDays = 7;

  // When `table` was found sound with the file as `now` is, the time of the note's
  // oldest check; nothing from a missing or unreadable note, or one whose oldest
  // check is kFullCheckDays old at `at` (or lies in the future).
  std::optional<QDateTime> vouchesFor(const QString& table, const ArchiveFileState& now,
                                      const QDateTime& at) const;
  // `table` was found sound at `checkedAt` with the file as `state`: added to the note
  // of that state, or a new note when the file has changed since.
  void noteSound(const QString& table, const ArchiveFileState& state, const QDateTime& checkedAt);
  // The program closed the archive with `tables` sound (the oldest of their checks at
  // `checkedAt`) and every change since made by the database engine: the note takes
  // the file as it is now. The note goes when `tables` is empty or the file cannot be read.
  void noteClosed(const QStringList& tables, const QDateTime& checkedAt);
  // The note vouches for nothing any more.
  void drop();

  static QString markFile(const QString& archiveFile);

 private:
  struct Note {
    ArchiveFileState state;
    QStringList tables;
    qint64 checkedAtMs = 0;  // the oldest check the note stands on, UTC
  };
  std::optional<Note> read() const;
  void write(const Note& note) const;

  QString archive_;
  QString mark_;
  QString logFile_;
};

}  // namespace pelorin
