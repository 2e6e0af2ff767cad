#include "desk/core/archive/ArchiveCheckMark.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// The header of an SQLite file: its magic text, then the change counter at 24..27,
// big-endian, moved by every transaction that writes.
constexpr char kMagic[] = "SQLite format 3";
constexpr int kHeaderBytes = 28;

// The note: one line of the file's figures, one of the table names, one of the time
// of the oldest check (milliseconds since 1970, UTC).
QByteArray stateLine(const ArchiveFileState& s) {
  return QByteArray::number(quint64(s.device)) + ' ' + QByteArray::number(quint64(s.fileNumber)) + ' ' +
         QByteArray::number(qint64(s.size)) + ' ' + QByteArray::number(qint64(s.modifiedNs)) + ' ' +
         QByteArray::number(qint64(s.changedNs)) + ' ' + QByteArray::number(quint32(s.changeCounter));
}

std::optional<ArchiveFileState> parseState(const QByteArray& line) {
  const QList<QByteArray> f = line.split(' ');
  if (f.size() != 6) return std::nullopt;
  bool ok[6] = {};
  ArchiveFileState s;
  s.device = f[0].toULongLong(&ok[0]);
  s.fileNumber = f[1].toULongLong(&ok[1]);
  s.size = f[2].toLongLong(&ok[2]);
  s.modifiedNs = f[3].toLongLong(&ok[3]);
  s.changedNs = f[4].toLongLong(&ok[4]);
  s.changeCounter = f[5].toUInt(&ok[5]);
  for (bool b : ok)
    if (!b) return std::nullopt;
  return s;
}

}  // namespace

std::optional<ArchiveFileState> archiveFileState(const QString& archiveFile) {
#if defined(Q_OS_UNIX)
  for (const char* side : {"-journal", "-wal"})
    if (QFile::exists(archiveFile + QLatin1String(side))) return std::nullopt;
  QFile file(archiveFile);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  struct stat st {};
  if (fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const QByteArray header = file.read(kHeaderBytes);
  if (header.size() != kHeaderBytes || !header.startsWith(QByteArray(kMagic, sizeof kMagic)))
    return std::nullopt;
  const auto byte = [&](int i) { return std::uint32_t(static_cast<unsigned char>(header[i])); };
  ArchiveFileState s;
  static_cast<common::FileStamp&>(s) = common::fileStampOf(st);
  s.changeCounter = byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
  return s;
#else
  // Without a status-change time and a file number the file cannot be proved the same.
  Q_UNUSED(archiveFile);
  return std::nullopt;
#endif
}

ArchiveCheckMark::ArchiveCheckMark(const QString& archiveFile, QString logFile)
    : archive_(archiveFile), mark_(markFile(archiveFile)), logFile_(std::move(logFile)) {}

QString ArchiveCheckMark::markFile(const QString& archiveFile) {
  return archiveFile + QStringLiteral(".controllo");
}

std::optional<ArchiveCheckMark::Note> ArchiveCheckMark::read() const {
  QFile f(mark_);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QList<QByteArray> lines = f.read(4096).split('\n');
  if (lines.size() != 4 || !lines[3].isEmpty()) return std::nullopt;
  const auto state = parseState(lines[0]);
  bool timeOk = false;
  const qint64 checkedAt = lines[2].toLongLong(&timeOk);
  if (!state || !timeOk) return std::nullopt;
  return Note{*state, QString::fromLatin1(lines[1]).split(u' ', Qt::SkipEmptyParts), checkedAt};
}

void ArchiveCheckMark::write(const Note& note) const {
  // Whole or not at all: a note cut short vouches for nothing.
  int error = disk::saveWhole(mark_, stateLine(note.state) + '\n' + note.tables.join(u' ').toLatin1() + '\n' +
                                         QByteArray::number(note.checkedAtMs) + '\n');
  if (error == 0) error = disk::syncFolder(QFileInfo(mark_).absolutePath());
  if (error == 0) return;
  // The earlier note goes too: the disk that failed here may have failed it as well.
  QFile::remove(mark_);
  ProgramLog(logFile_).append(
      {QStringLiteral("Nota dei controlli dell'archivio non registrata sul disco (%1): alla prossima "
                      "apertura dell'archivio tutte le tabelle saranno controllate.")
           .arg(systemErrorText(error))});
}

std::optional<QDateTime> ArchiveCheckMark::vouchesFor(const QString& table, const ArchiveFileState& now,
                                                      const QDateTime& at) const {
  const auto note = read();
  if (!note || !(note->state == now) || !note->tables.contains(table)) return std::nullopt;
  const QDateTime checkedAt = QDateTime::fromMSecsSinceEpoch(note->checkedAtMs, Qt::UTC);
  // A clock put back counts as a note too old as well.
  if (checkedAt > at || checkedAt.addDays(kFullCheckDays) <= at) return std::nullopt;
  return checkedAt;
}

void ArchiveCheckMark::noteSound(const QString& table, const ArchiveFileState& state,
                                 const QDateTime& checkedAt) {
  auto note = read();
  const qint64 ms = checkedAt.toMSecsSinceEpoch();
  // A note that no longer vouches (another file, too old, from a clock put back)
  // starts again with this table alone.
  const auto stale = [&] {
    const QDateTime noted = QDateTime::fromMSecsSinceEpoch(note->checkedAtMs, Qt::UTC);
    return !(note->state == state) || noted > checkedAt || noted.addDays(kFullCheckDays) <= checkedAt;
  };
  if (!note || stale()) note = Note{state, {}, ms};
  if (note->tables.contains(table) && note->checkedAtMs <= ms) return;
  if (!note->tables.contains(table)) note->tables << table;
  note->checkedAtMs = std::min(note->checkedAtMs, ms);
  write(*note);
}

void ArchiveCheckMark::noteClosed(const QStringList& tables, const QDateTime& checkedAt) {
  const auto now = archiveFileState(archive_);
  if (tables.isEmpty() || !now) {
    drop();
    return;
  }
  const Note wanted{*now, tables, checkedAt.toMSecsSinceEpoch()};
  const auto note = read();
  if (note && note->state == wanted.state && note->tables == wanted.tables &&
      note->checkedAtMs == wanted.checkedAtMs)
    return;
  write(wanted);
}

void ArchiveCheckMark::drop() { QFile::remove(mark_); }

}  // namespace pelorin
