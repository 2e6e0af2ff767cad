#include "desk/core/archive/ArchiveStranded.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "desk/core/archive/ArchiveKeptNames.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString folderOf(const QString& archiveFile) { return QFileInfo(archiveFile).absolutePath(); }

// The log's line for a sync of `folder` that failed with the system's `error`.
QString folderNotConfirmed(const QString& folder, int error) {
  return QStringLiteral("Il disco non ha confermato di aver registrato la cartella %1: %2")
      .arg(shown(folder), systemErrorText(error));
}

void unlinkFile(const QString& path) { ::unlink(disk::nativeName(path).constData()); }

// The note's lines: the kept name, "collegamento" or "copia", then, once the replace
// has begun, "sostituzione" and the side suffixes. A note of an earlier version names
// side suffixes without the mark: it was written only once they were about to move.
constexpr QLatin1String kLinked{"collegamento"};
constexpr QLatin1String kCopied{"copia"};
constexpr QLatin1String kReplacing{"sostituzione"};
// Far more than any note holds: a larger file is not one.
constexpr qsizetype kNoteMost = 4096;

QByteArray noteBytes(const KeepingNote& note) {
  QStringList lines{note.kept, note.linked ? kLinked : kCopied};
  if (note.replacing) lines << kReplacing << note.sides;
  return (lines.join(u'\n') + u'\n').toUtf8();
}

// The note of `archiveFile` read back: empty when it is whole, otherwise why it cannot
// be followed. Its kept name must be one of the archive's kept names: a note never
// makes the put-back remove any other file.
QString readNote(const QString& archiveFile, KeepingNote& note) {
  const int fd =
      ::open(disk::nativeName(keepingNoteFile(archiveFile)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return systemErrorText(lastSystemError());
  QByteArray bytes(kNoteMost + 1, '\0');
  qsizetype got = 0;
  int error = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = lastSystemError();
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  if (error != 0) return systemErrorText(error);
  const QStringList lines = QString::fromUtf8(bytes.left(got)).split(u'\n');
  QStringList rest = lines.mid(2, lines.size() - 3);
  const bool marked = !rest.isEmpty() && rest.first() == kReplacing;
  if (marked) rest.removeFirst();
  const bool whole = got <= kNoteMost && lines.size() >= 3 && lines.last().isEmpty() &&
                     isKeptName(archiveFile, lines[0]) && (lines[1] == kLinked || lines[1] == kCopied) &&
                     std::all_of(rest.cbegin(), rest.cend(),
                                 [](const QString& side) { return archiveSideSuffixes().contains(side); });
  if (!whole) return QStringLiteral("contenuto non valido");
  note = {lines[0], lines[1] == kLinked, marked || !rest.isEmpty(), rest};
  return {};
}

// A side file that could not go back beside its archive, where it lies and why.
struct Stuck {
  QString path;
  int error;
};

QString strandedWords(const QString& archiveFile, const QList<Stuck>& stuck, const QString& cause) {
  QStringList where;
  for (const Stuck& s : stuck)
    where << QStringLiteral("%1 (%2)").arg(shown(s.path), systemErrorText(s.error));
  const bool one = stuck.size() == 1;
  const QString happened =
      cause.isEmpty()
          ? (one ? QStringLiteral(
                       "Il file di lavoro dell'archivio %1, messo da parte da una sostituzione non "
                       "conclusa, non è potuto tornare accanto all'archivio: è rimasto come %2.")
                 : QStringLiteral(
                       "I file di lavoro dell'archivio %1, messi da parte da una sostituzione non "
                       "conclusa, non sono potuti tornare accanto all'archivio: sono rimasti come %2."))
                .arg(shown(archiveFile), where.join(QStringLiteral(", ")))
          : (one ? QStringLiteral(
                       "La sostituzione dell'archivio %1 non è riuscita (%3) e il suo file di lavoro, "
                       "messo da parte, non è potuto tornare accanto all'archivio: è rimasto come %2.")
                 : QStringLiteral(
                       "La sostituzione dell'archivio %1 non è riuscita (%3) e i suoi file di lavoro, "
                       "messi da parte, non sono potuti tornare accanto all'archivio: sono rimasti "
                       "come %2."))
                .arg(shown(archiveFile), where.join(QStringLiteral(", ")), cause);
  return QStringList{
      happened,
      one ? QStringLiteral("Senza di esso l'archivio non è integro: il programma non lo aprirà finché quel "
                           "file non sarà tornato al suo posto.")
          : QStringLiteral("Senza di essi l'archivio non è integro: il programma non lo aprirà finché quei "
                           "file non saranno tornati al loro posto."),
      QStringLiteral("Chiudere il programma e chiamare l'assistenza, senza spostare né cancellare i file "
                     "della cartella %1: a ogni avvio il programma prova a %2.")
          .arg(shown(folderOf(archiveFile)),
               one ? QStringLiteral("rimetterlo al suo posto") : QStringLiteral("rimetterli al loro posto"))}
      .join(u'\r');
}

QString unreadNoteWords(const QString& archiveFile, const QString& cause) {
  return QStringList{
      QStringLiteral("Non è stato possibile leggere quali file di lavoro dell'archivio %1 sono "
                     "stati spostati da una sostituzione non conclusa (%2).")
          .arg(shown(archiveFile), cause),
      QStringLiteral("Senza di essi l'archivio potrebbe non essere integro: il programma non lo "
                     "aprirà."),
      QStringLiteral("Chiudere il programma e chiamare l'assistenza, senza spostare né cancellare "
                     "i file della cartella %1.")
          .arg(shown(folderOf(archiveFile)))}
      .join(u'\r');
}

// The archives stranded in this run, by their absolute names, with the clerk's words.
std::mutex strandedLock;
QHash<QString, QString>& stranded() {
  static QHash<QString, QString> archives;
  return archives;
}

QString strandedKey(const QString& archiveFile) { return QFileInfo(archiveFile).absoluteFilePath(); }

void markStranded(const QString& archiveFile, const QString& words) {
  std::lock_guard<std::mutex> hold(strandedLock);
  stranded().insert(strandedKey(archiveFile), words);
}

// A kept name still being made, taken back: a link only while it is the archive
// itself; a copy, maybe cut short, with the side files copied beside it, only while
// the archive is there (its names were free when it was chosen: what lies there now was
// made by the copy). True when something went.
bool takeBackUnmade(const QString& archiveFile, const QString& kept, bool linked, QStringList& done) {
  QStringList gone;
  if (linked) {
    if (holdSameFile(kept, archiveFile)) gone << kept;
  } else if (disk::nameTaken(archiveFile)) {
    for (const QString& side : QStringList{QString()} + archiveSideSuffixes())
      if (disk::nameTaken(kept + side)) gone << kept + side;
  }
  for (const QString& file : gone) {
    unlinkFile(file);
    done << QStringLiteral("Eliminato %1, lasciato incompleto mentre si conservava l'archivio %2")
                .arg(shown(file), shown(archiveFile));
  }
  return !gone.isEmpty();
}

}  // namespace

QString keepingNoteFile(const QString& archiveFile) { return archiveFile + QStringLiteral(".spostati"); }

int writeKeepingNote(const QString& archiveFile, const KeepingNote& note) {
  if (const int error = disk::saveWhole(keepingNoteFile(archiveFile), noteBytes(note))) return error;
  return disk::syncFolder(folderOf(archiveFile));
}

void dropKeepingNote(const QString& archiveFile) { unlinkFile(keepingNoteFile(archiveFile)); }

PutBack putBackSideFiles(const QString& archiveFile, const KeepingNote& note, const QString& cause) {
  PutBack result;
  const QString folder = folderOf(archiveFile);
  const QString kept = QDir(folder).filePath(note.kept);
  bool removed = false;
  if (!note.replacing) {
    removed = takeBackUnmade(archiveFile, kept, note.linked, result.done);
  } else if (note.linked ? holdSameFile(kept, archiveFile) : holdSameBytes(kept, archiveFile)) {
    // The replace did not take place: the side files go back where the archive lacks them.
    QList<Stuck> stuck;
    bool moved = false;
    for (const QString& side : note.sides) {
      if (!disk::nameTaken(kept + side) || disk::nameTaken(archiveFile + side)) continue;
      if (const int failed = disk::renameUnsynced(kept + side, archiveFile + side)) {
        stuck.append({kept + side, failed});
        continue;
      }
      moved = true;
      result.done << QStringLiteral("Rimesso accanto all'archivio %1 il suo file di lavoro, rimasto come %2")
                         .arg(shown(archiveFile), shown(kept + side));
    }
    if (!stuck.isEmpty()) {
      markStranded(archiveFile, strandedWords(archiveFile, stuck, cause));
      result.whole = false;
      return result;
    }
    // Recorded beside the archive before its second name goes; until then the kept name
    // and the note stay, for the next start to finish.
    if (moved) result.unconfirmed = disk::syncFolder(folder);
    if (result.unconfirmed != 0) {
      result.done << folderNotConfirmed(folder, result.unconfirmed);
      return result;
    }
    // Made with the replace, the kept name holds nothing the archive does not, unless a
    // side file still lies beside it.
    const bool bare = std::none_of(archiveSideSuffixes().cbegin(), archiveSideSuffixes().cend(),
                                   [&](const QString& side) { return disk::nameTaken(kept + side); });
    if (bare) {
      unlinkFile(kept);
      removed = true;
    }
  }
  // Whatever went is gone on the disk before the note that records it: brought back
  // alone, it would be taken for a kept copy.
  if (removed) {
    if (const int error = disk::syncFolder(folder)) {
      result.done << folderNotConfirmed(folder, error);
      return result;
    }
  }
  dropKeepingNote(archiveFile);
  return result;
}

PutBack putBackLeftover(const QString& archiveFile) {
  if (archiveStranded(archiveFile)) return {false, 0, {}};
  // Without a note, no kept copy is taken for a stranded replace.
  if (!disk::nameTaken(keepingNoteFile(archiveFile))) return {};
  KeepingNote note;
  if (const QString cause = readNote(archiveFile, note); !cause.isEmpty()) {
    markStranded(archiveFile, unreadNoteWords(archiveFile, cause));
    return {false, 0, {}};
  }
  return putBackSideFiles(archiveFile, note);
}

QString settleLeftoverNote(const QString& archiveFile) {
  const QString note = keepingNoteFile(archiveFile);
  if (!disk::nameTaken(note)) return {};
  const PutBack left = putBackLeftover(archiveFile);
  if (left.unconfirmed != 0) return systemErrorText(left.unconfirmed);
  if (!left.whole || disk::nameTaken(note))
    return QStringLiteral("una sostituzione precedente dell'archivio non è conclusa");
  return {};
}

bool archiveStranded(const QString& archiveFile) {
  std::lock_guard<std::mutex> hold(strandedLock);
  return stranded().contains(strandedKey(archiveFile));
}

QString strandedText(const QString& archiveFile) {
  std::lock_guard<std::mutex> hold(strandedLock);
  return stranded().value(strandedKey(archiveFile));
}

}  // namespace pelorin
