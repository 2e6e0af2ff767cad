#include "desk/core/archive/ArchiveKeeping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// Past two digits the names would no longer sort by age.
constexpr int kLastNumber = 99;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString stampOf(const QDateTime& now) { return now.toLocalTime().toString(QStringLiteral("yyyyMMddhhmmss")); }

// One name of the kept family of an archive: a kept copy, or one of its side files.
struct KeptName {
  QString copy;   // the kept copy's file name
  QString stamp;  // yyyyMMddhhmmss
  int number;     // 1 for the first of its second, then 2, 3...
  QString side;   // empty for the copy itself
  bool before(const KeptName& other) const {
    return stamp != other.stamp ? stamp < other.stamp : number < other.number;
  }
};

// A name of the kept family of `archiveFile`, for `label` (any label when empty):
// captures the label, the stamp, the number and the side suffix.
QRegularExpression keptNameExpression(const QString& archiveFile, QLatin1String label = QLatin1String()) {
  QStringList sides;
  for (const QString& side : archiveSideSuffixes()) sides << QRegularExpression::escape(side);
  const QString labels = label.isEmpty() ? QRegularExpression::escape(kReplacedLabel) + u'|' +
                                               QRegularExpression::escape(kDamagedLabel)
                                         : QRegularExpression::escape(label);
  return QRegularExpression(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(QFileInfo(archiveFile).completeBaseName()) +
      QStringLiteral("-(%1)-([0-9]{14})(-[0-9]{2})?\\.db(%2)?").arg(labels, sides.join(u'|'))));
}

// The names of the kept family of `archiveFile` in its folder, for `label` (any label
// when empty).
QList<KeptName> keptFamily(const QString& archiveFile, QLatin1String label = QLatin1String()) {
  const QFileInfo info(archiveFile);
  const QRegularExpression name = keptNameExpression(archiveFile, label);
  QList<KeptName> found;
  for (const QString& entry : info.absoluteDir().entryList(QDir::Files | QDir::System | QDir::Hidden)) {
    const QRegularExpressionMatch m = name.match(entry);
    if (!m.hasMatch()) continue;
    const QString side = m.captured(4);
    found.append({entry.chopped(side.size()), m.captured(2),
                  m.captured(3).isEmpty() ? 1 : m.captured(3).mid(1).toInt(), side});
  }
  return found;
}

// The kept names of one archive for one label and second, in the order they are tried.
class KeptNames {
 public:
  KeptNames(const QString& archiveFile, QLatin1String label, const QDateTime& now)
      : dir_(QFileInfo(archiveFile).absoluteDir()),
        stem_(QFileInfo(archiveFile).completeBaseName() + u'-' + label + u'-' + stampOf(now)) {
    // After the highest number any file of this second holds, a leftover side file
    // included: a newer name never sorts before an older one.
    const QString stamp = stampOf(now);
    for (const KeptName& kept : keptFamily(archiveFile, label))
      if (kept.stamp == stamp) next_ = std::max(next_, kept.number + 1);
  }

  // The next name whose side files' names are free too; empty when none is left.
  QString next() {
    while (next_ <= kLastNumber) {
      const int n = next_++;
      const QString name =
          dir_.filePath(n == 1 ? stem_ + QStringLiteral(".db")
                               : stem_ + QStringLiteral("-%1.db").arg(n, 2, 10, QLatin1Char('0')));
      if (isFree(name)) return name;
    }
    return {};
  }

  QString folder() const { return dir_.path(); }

 private:
  static bool isFree(const QString& name) {
    if (disk::nameTaken(name)) return false;
    for (const QString& side : archiveSideSuffixes())
      if (disk::nameTaken(name + side)) return false;
    return true;
  }

  QDir dir_;
  QString stem_;
  int next_ = 1;
};

QString noFreeName(const QString& archiveFile, const QString& folder) {
  return QStringLiteral("impossibile conservare una copia di %1 nella cartella %2: %3")
      .arg(shown(archiveFile), shown(folder), systemErrorText(EEXIST));
}

bool statOf(const QString& path, struct stat& st) {
  return ::stat(disk::nativeName(path).constData(), &st) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether two names hold the same file; a missing one holds nothing like the other.
bool sameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  return statOf(a, sa) && statOf(b, sb) && sameFile(sa, sb);
}

// Whether two names hold the same file, or files of the same bytes.
bool sameBytes(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  if (!statOf(a, sa) || !statOf(b, sb)) return false;
  if (sameFile(sa, sb)) return true;
  if (sa.st_size != sb.st_size) return false;
  QFile fa(a);
  QFile fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  while (!fa.atEnd()) {
    const QByteArray block = fa.read(1 << 20);
    if (block.isEmpty() || fb.read(block.size()) != block) return false;
  }
  return fb.atEnd();
}

// A side file that could not go back beside its archive, where it lies and why.
struct Stuck {
  QString path;
  int error;
};

QString strandedWords(const QString& archiveFile, const QList<Stuck>& stuck) {
  QStringList where;
  for (const Stuck& s : stuck)
    where << QStringLiteral("%1 (%2)").arg(shown(s.path), systemErrorText(s.error));
  const bool one = stuck.size() == 1;
  return QStringList{
      (one ? QStringLiteral("Non è stato possibile rimettere accanto all'archivio %1 il suo file di lavoro, "
                            "rimasto come %2.")
           : QStringLiteral("Non è stato possibile rimettere accanto all'archivio %1 i suoi file di lavoro, "
                            "rimasti come %2."))
          .arg(shown(archiveFile), where.join(QStringLiteral(", "))),
      one ? QStringLiteral("Senza di esso l'archivio non è integro: il programma non lo aprirà finché quel "
                           "file non sarà tornato al suo posto.")
          : QStringLiteral("Senza di essi l'archivio non è integro: il programma non lo aprirà finché quei "
                           "file non saranno tornati al loro posto."),
      QStringLiteral("Chiudere il programma e chiamare l'assistenza, senza spostare né cancellare i file "
                     "della cartella %1: a ogni avvio il programma prova a %2.")
          .arg(shown(QFileInfo(archiveFile).absolutePath()),
               one ? QStringLiteral("rimetterlo al suo posto") : QStringLiteral("rimetterli al loro posto"))}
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

// The note a replace leaves beside its archive while side files lie beside the kept
// name: one line each for the kept name (in the archive's folder), whether it is a link
// of the archive or a copy, then the side suffixes.
QString noteOf(const QString& archiveFile) { return archiveFile + QStringLiteral(".spostati"); }

constexpr QLatin1String kLinked{"collegamento"};
constexpr QLatin1String kCopied{"copia"};
// Far more than any note holds: a larger file is not one.
constexpr qsizetype kNoteMost = 4096;

struct Note {
  QString kept;
  bool linked = false;
  QStringList sides;
};

QByteArray noteBytes(const Note& note) {
  QStringList lines{note.kept, note.linked ? kLinked : kCopied};
  lines << note.sides;
  return (lines.join(u'\n') + u'\n').toUtf8();
}

// The note of `archiveFile` read back: empty when it is whole, otherwise why it cannot
// be followed. Its kept name must be one of the archive's kept names: a note never
// makes the put-back remove any other file.
QString readNote(const QString& archiveFile, Note& note) {
  const int fd = ::open(disk::nativeName(noteOf(archiveFile)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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
  const QRegularExpressionMatch kept = keptNameExpression(archiveFile).match(lines.value(0));
  const QStringList sides = lines.mid(2, lines.size() - 3);
  const bool whole = got <= kNoteMost && lines.size() >= 4 && lines.last().isEmpty() && kept.hasMatch() &&
                     kept.captured(4).isEmpty() && (lines[1] == kLinked || lines[1] == kCopied) &&
                     std::all_of(sides.cbegin(), sides.cend(),
                                 [](const QString& side) { return archiveSideSuffixes().contains(side); });
  if (!whole) return QStringLiteral("contenuto non valido");
  note = {lines[0], lines[1] == kLinked, sides};
  return {};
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
          .arg(shown(QFileInfo(archiveFile).absolutePath()))}
      .join(u'\r');
}

}  // namespace

const QStringList& archiveSideSuffixes() {
  static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                    QStringLiteral("-shm")};
  return suffixes;
}

QDateTime nowBy(const ProgramClock& clock) { return clock ? clock() : QDateTime::currentDateTime(); }

QString keptAsText(QLatin1String label, const QString& kept) {
  return QStringLiteral("L'archivio %1 è stato conservato come %2.").arg(label, shown(kept));
}

QString copyArchive(const QString& archiveFile, QLatin1String label, const QDateTime& now, QString& why) {
  KeptNames names(archiveFile, label, now);
  for (QString kept = names.next(); !kept.isEmpty(); kept = names.next()) {
    QStringList made;
    QString from = archiveFile;
    QString to = kept;
    int error = disk::copyFile(from, to);
    if (error == 0) made << to;
    for (const QString& side : archiveSideSuffixes()) {
      if (error != 0) break;
      from = archiveFile + side;
      to = kept + side;
      if (!disk::nameTaken(from)) continue;
      error = disk::copyFile(from, to);
      if (error == ENOENT && !disk::nameTaken(from))
        error = 0;  // gone meanwhile: the archive's own doing
      else if (error == 0)
        made << to;
    }
    if (error == 0) return kept;
    for (const QString& file : made) ::unlink(disk::nativeName(file).constData());
    if (error == EEXIST) continue;  // taken meanwhile
    // The side files are the archive's own business: the clerk knows the archive and its copy.
    why =
        (from == archiveFile ? QStringLiteral("impossibile copiare %1 in %2: %3")
                             : QStringLiteral("impossibile copiare i file di lavoro dell'archivio %1 accanto "
                                              "alla copia %2: %3"))
            .arg(shown(archiveFile), shown(kept), fileWriteErrorText(error));
    return {};
  }
  why = noFreeName(archiveFile, names.folder());
  return {};
}

QString identicalKeptCopy(const QString& archiveFile, QLatin1String label) {
  if (!QFileInfo(archiveFile).isFile()) return {};
  QList<KeptName> copies = keptFamily(archiveFile, label);
  std::sort(copies.begin(), copies.end(), [](const KeptName& a, const KeptName& b) { return a.before(b); });
  const QDir dir = QFileInfo(archiveFile).absoluteDir();
  for (const KeptName& copy : copies) {
    if (!copy.side.isEmpty()) continue;
    const QString kept = dir.filePath(copy.copy);
    if (!sameBytes(kept, archiveFile)) continue;
    const bool sidesAlike =
        std::all_of(archiveSideSuffixes().cbegin(), archiveSideSuffixes().cend(), [&](const QString& side) {
          const bool here = disk::nameTaken(archiveFile + side);
          return here == disk::nameTaken(kept + side) &&
                 (!here || sameBytes(kept + side, archiveFile + side));
        });
    if (sidesAlike) return kept;
  }
  return {};
}

void pruneKeptCopies(const QString& archiveFile, QLatin1String label, int keep, const QString& spare) {
  QList<KeptName> copies = keptFamily(archiveFile, label);
  copies.removeIf([](const KeptName& k) { return !k.side.isEmpty(); });
  std::sort(copies.begin(), copies.end(), [](const KeptName& a, const KeptName& b) { return a.before(b); });
  const QDir dir = QFileInfo(archiveFile).absoluteDir();
  const QString spared = QFileInfo(spare).fileName();
  qsizetype over = copies.size() - keep;
  for (const KeptName& copy : copies) {
    if (over <= 0) break;
    if (copy.copy == spared) continue;
    const QString kept = dir.filePath(copy.copy);
    ::unlink(disk::nativeName(kept).constData());
    for (const QString& side : archiveSideSuffixes()) ::unlink(disk::nativeName(kept + side).constData());
    --over;
  }
}

ArchiveReplacement::ArchiveReplacement(QString archiveFile, QLatin1String label, const QDateTime& now)
    : archive_(std::move(archiveFile)), label_(label), now_(now) {}

bool ArchiveReplacement::keep() {
  if (!disk::nameTaken(archive_)) return true;  // no archive yet: nothing to keep
  KeptNames names(archive_, label_, now_);
  bool linking = true;
  for (QString name = names.next(); !name.isEmpty(); name = names.next()) {
    int error = linking ? disk::linkFile(archive_, name) : disk::copyFile(archive_, name);
    if (linking && disk::linksRefused(error)) {
      linking = false;
      error = disk::copyFile(archive_, name);
    }
    if (error == 0) {
      kept_ = name;
      linked_ = linking;
      return true;
    }
    if (error == EEXIST) continue;  // taken meanwhile
    why_ = QStringLiteral("impossibile conservare %1 come %2: %3")
               .arg(shown(archive_), shown(name), fileWriteErrorText(error));
    return false;
  }
  why_ = noFreeName(archive_, names.folder());
  return false;
}

// Where there is no archive, side files left without it would be played into `fresh`:
// they go, and the folder records it before `fresh` takes the name.
bool ArchiveReplacement::clearOrphans() {
  bool removed = false;
  for (const QString& side : archiveSideSuffixes()) {
    const QString orphan = archive_ + side;
    if (!disk::nameTaken(orphan)) continue;
    if (::unlink(disk::nativeName(orphan).constData()) != 0) {
      why_ = QStringLiteral("impossibile eliminare i file di lavoro rimasti senza l'archivio %1: %2")
                 .arg(shown(archive_), fileWriteErrorText(lastSystemError()));
      return false;
    }
    removed = true;
  }
  if (!removed) return true;
  if (const int error = disk::syncFolder(QFileInfo(archive_).absolutePath())) {
    why_ = QStringLiteral("impossibile registrare sul disco la cartella %1: %2")
               .arg(shown(QFileInfo(archive_).absolutePath()), fileWriteErrorText(error));
    return false;
  }
  return true;
}

// Before the first side file moves, the note that lets the next start put it back
// should the replace be cut short.
bool ArchiveReplacement::writeNote(const QStringList& sides) {
  const QString folder = QFileInfo(archive_).absolutePath();
  int error = disk::saveWhole(noteOf(archive_), noteBytes({QFileInfo(kept_).fileName(), linked_, sides}));
  if (error == 0) {
    noted_ = true;
    error = disk::syncFolder(folder);
  }
  if (error == 0) return true;
  why_ = QStringLiteral("impossibile annotare accanto a %1 i file di lavoro da spostare: %2")
             .arg(shown(archive_), fileWriteErrorText(error));
  return false;
}

// Once the note has nothing left to say. A note left on the disk is harmless: the next
// start finds its kept name no longer holding the archive, or holding it whole.
void ArchiveReplacement::dropNote() {
  if (!noted_) return;
  ::unlink(disk::nativeName(noteOf(archive_)).constData());
  noted_ = false;
}

ArchiveReplacement::Result ArchiveReplacement::replaceBy(const QString& fresh) {
  moved_.clear();
  const bool none = kept_.isEmpty();
  if (none && !clearOrphans()) return Result::Unchanged;
  QStringList sides;
  for (const QString& side : none ? QStringList() : archiveSideSuffixes())
    if (disk::nameTaken(archive_ + side)) sides << side;
  if (!sides.isEmpty() && !writeNote(sides)) return putBack();  // nothing moved
  for (const QString& side : sides) {
    const QString from = archive_ + side;
    if (const int error = disk::renameUnsynced(from, kept_ + side)) {
      why_ = QStringLiteral("impossibile mettere da parte i file di lavoro dell'archivio %1: %2")
                 .arg(shown(archive_), fileWriteErrorText(error));
      return putBack();
    }
    moved_ << side;
  }
  if (const int error = disk::replaceFile(fresh, archive_)) {
    if (!disk::nameTaken(fresh)) {  // renamed: only its folder's sync failed
      dropNote();
      why_ = fileWriteErrorText(error);
      return Result::NotRecorded;
    }
    why_ =
        (none ? QStringLiteral("impossibile creare %1: %2") : QStringLiteral("impossibile sostituire %1: %2"))
            .arg(shown(archive_), fileWriteErrorText(error));
    return none ? Result::Unchanged : putBack();
  }
  dropNote();
  return Result::Replaced;
}

// The side files go back beside the archive, the folder records them there, then the
// kept name and the note go; a side file that cannot go back keeps the kept name and
// the note, and the archive is stranded.
ArchiveReplacement::Result ArchiveReplacement::putBack() {
  QList<Stuck> stuck;
  for (auto side = moved_.crbegin(); side != moved_.crend(); ++side) {
    if (const int error = disk::renameUnsynced(kept_ + *side, archive_ + *side))
      stuck.append({kept_ + *side, error});
  }
  const bool anyMoved = !moved_.isEmpty();
  moved_.clear();
  if (!stuck.isEmpty()) {
    markStranded(archive_, strandedWords(archive_, stuck));
    return Result::Stranded;
  }
  const QString folder = QFileInfo(archive_).absolutePath();
  int error = anyMoved ? disk::syncFolder(folder) : 0;
  ::unlink(disk::nativeName(kept_).constData());  // made by keep(): the archive still holds its own name
  kept_.clear();
  dropNote();
  if (error == 0) error = disk::syncFolder(folder);
  if (error != 0)
    why_ += QStringLiteral(
                ".\rL'archivio è stato rimesso com'era, ma il disco non ha confermato di aver registrato la "
                "cartella %1: %2")
                .arg(shown(folder), fileWriteErrorText(error));
  return Result::Unchanged;
}

void ArchiveReplacement::forget() {
  if (kept_.isEmpty()) return;
  ::unlink(disk::nativeName(kept_).constData());  // made by keep()
  kept_.clear();
}

bool archiveStranded(const QString& archiveFile) {
  std::lock_guard<std::mutex> hold(strandedLock);
  return stranded().contains(strandedKey(archiveFile));
}

QString strandedText(const QString& archiveFile) {
  std::lock_guard<std::mutex> hold(strandedLock);
  return stranded().value(strandedKey(archiveFile));
}

bool putBackStrandedSideFiles(const QString& archiveFile, QStringList& done) {
  const QString note = noteOf(archiveFile);
  if (!disk::nameTaken(note)) return true;  // without a note, no kept copy is taken for a stranded replace
  Note said;
  if (const QString cause = readNote(archiveFile, said); !cause.isEmpty()) {
    markStranded(archiveFile, unreadNoteWords(archiveFile, cause));
    return false;
  }
  const QString folder = QFileInfo(archiveFile).absolutePath();
  const QString kept = QDir(folder).filePath(said.kept);
  int error = 0;
  // Where the kept name no longer holds the archive the replace was done: nothing goes back.
  if (said.linked ? sameFile(kept, archiveFile) : sameBytes(kept, archiveFile)) {
    QList<Stuck> stuck;
    bool moved = false;
    for (const QString& side : said.sides) {
      if (!disk::nameTaken(kept + side) || disk::nameTaken(archiveFile + side)) continue;
      if (const int failed = disk::renameUnsynced(kept + side, archiveFile + side)) {
        stuck.append({kept + side, failed});
        continue;
      }
      moved = true;
      done << QStringLiteral("Rimesso accanto all'archivio %1 il suo file di lavoro, rimasto come %2")
                  .arg(shown(archiveFile), shown(kept + side));
    }
    if (!stuck.isEmpty()) {
      markStranded(archiveFile, strandedWords(archiveFile, stuck));
      return false;
    }
    // The side files are recorded beside the archive before its second name goes; made
    // by the replace, that name holds nothing the archive does not, unless a side file
    // still lies beside it.
    if (moved) error = disk::syncFolder(folder);
    const bool bare = std::none_of(archiveSideSuffixes().cbegin(), archiveSideSuffixes().cend(),
                                   [&](const QString& side) { return disk::nameTaken(kept + side); });
    if (bare) ::unlink(disk::nativeName(kept).constData());
  }
  ::unlink(disk::nativeName(note).constData());
  if (error == 0) error = disk::syncFolder(folder);
  if (error != 0)
    done << QStringLiteral("Il disco non ha confermato di aver registrato la cartella %1: %2")
                .arg(shown(folder), systemErrorText(error));
  return true;
}

}  // namespace pelorin
