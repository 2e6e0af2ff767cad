#include "desk/core/archive/ArchiveKeeping.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/context/DiskSync.h"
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

bool statOf(const QString& path, struct stat& st) {
  return ::stat(disk::nativeName(path).constData(), &st) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void unlinkFile(const QString& path) { ::unlink(disk::nativeName(path).constData()); }

// The copy of the archive and of its side files under `kept`: 0, or the error that
// stopped it, with `sideFailed` set when a side file's copy failed. What it made of the
// copy is gone then.
int copyWithSides(const QString& archiveFile, const QString& kept, bool& sideFailed) {
  QStringList made;
  int error = disk::copyFile(archiveFile, kept);
  if (error == 0) made << kept;
  sideFailed = false;
  for (const QString& side : archiveSideSuffixes()) {
    if (error != 0) break;
    if (!disk::nameTaken(archiveFile + side)) continue;
    error = disk::copyFile(archiveFile + side, kept + side);
    if (error == ENOENT && !disk::nameTaken(archiveFile + side))
      error = 0;  // gone meanwhile: the archive's own doing
    else if (error == 0)
      made << kept + side;
    else
      sideFailed = true;
  }
  if (error != 0)
    for (const QString& file : made) unlinkFile(file);
  return error;
}

}  // namespace

const QStringList& archiveSideSuffixes() {
  static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                    QStringLiteral("-shm")};
  return suffixes;
}

QString keptAsText(QLatin1String label, const QString& kept) {
  return QStringLiteral("L'archivio %1 è stato conservato come %2.").arg(label, shown(kept));
}

KeptNames::KeptNames(const QString& archiveFile, QLatin1String label, const QDateTime& now)
    : archive_(archiveFile),
      dir_(QFileInfo(archiveFile).absoluteDir()),
      stem_(QFileInfo(archiveFile).completeBaseName() + u'-' + label + u'-' + stampOf(now)) {
  const QString stamp = stampOf(now);
  for (const KeptName& kept : keptFamily(archiveFile, label))
    if (kept.stamp == stamp) next_ = std::max(next_, kept.number + 1);
}

QString KeptNames::next() {
  const auto free = [](const QString& name) {
    if (disk::nameTaken(name)) return false;
    return std::none_of(archiveSideSuffixes().cbegin(), archiveSideSuffixes().cend(),
                        [&](const QString& side) { return disk::nameTaken(name + side); });
  };
  while (next_ <= kLastNumber) {
    const int n = next_++;
    const QString name =
        dir_.filePath(n == 1 ? stem_ + QStringLiteral(".db")
                             : stem_ + QStringLiteral("-%1.db").arg(n, 2, 10, QLatin1Char('0')));
    if (free(name)) return name;
  }
  return {};
}

QString KeptNames::noneLeftText() const {
  return QStringLiteral("impossibile conservare una copia di %1 nella cartella %2: %3")
      .arg(shown(archive_), shown(dir_.path()), systemErrorText(EEXIST));
}

bool isKeptName(const QString& archiveFile, const QString& name) {
  const QRegularExpressionMatch m = keptNameExpression(archiveFile).match(name);
  return m.hasMatch() && m.captured(4).isEmpty();
}

bool holdSameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  return statOf(a, sa) && statOf(b, sb) && sameFile(sa, sb);
}

bool holdSameBytes(const QString& a, const QString& b) {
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

QString copyArchive(const QString& archiveFile, QLatin1String label, const QDateTime& now, QString& why) {
  // A note this run left behind is followed first: a new one would lose what it records.
  if (const QString left = settleLeftoverNote(archiveFile); !left.isEmpty()) {
    why = QStringLiteral("impossibile conservare una copia di %1: %2").arg(shown(archiveFile), left);
    return {};
  }
  KeptNames names(archiveFile, label, now);
  for (QString kept = names.next(); !kept.isEmpty(); kept = names.next()) {
    // Recorded before it is made: a copy cut short by a power cut is taken back at the
    // next start, never counted as a copy kept.
    int error = writeKeepingNote(archiveFile, {QFileInfo(kept).fileName(), false, false, {}});
    bool sideFailed = false;
    if (error == 0) error = copyWithSides(archiveFile, kept, sideFailed);
    dropKeepingNote(archiveFile);
    // The note's going is on the disk before the copy is told: brought back, it would
    // take the copy back.
    if (error == 0) error = disk::syncFolder(QFileInfo(archiveFile).absolutePath());
    if (error == 0) return kept;
    if (error == EEXIST) continue;  // taken meanwhile
    unlinkFile(kept);
    for (const QString& side : archiveSideSuffixes()) unlinkFile(kept + side);
    // The side files are the archive's own business: the clerk knows the archive and its copy.
    // No advice: the caller's question says what to do.
    why = (sideFailed ? QStringLiteral("impossibile copiare i file di lavoro dell'archivio %1 accanto "
                                       "alla copia %2: %3")
                      : QStringLiteral("impossibile copiare %1 in %2: %3"))
              .arg(shown(archiveFile), shown(kept), systemErrorText(error));
    return {};
  }
  why = names.noneLeftText();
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
    if (!holdSameBytes(kept, archiveFile)) continue;
    const bool sidesAlike =
        std::all_of(archiveSideSuffixes().cbegin(), archiveSideSuffixes().cend(), [&](const QString& side) {
          const bool here = disk::nameTaken(archiveFile + side);
          return here == disk::nameTaken(kept + side) &&
                 (!here || holdSameBytes(kept + side, archiveFile + side));
        });
    if (sidesAlike) return kept;
  }
  return {};
}

QStringList keptPastTheLimit(QList<KeptStamp> kept, int keep, const QString& spare) {
  std::sort(kept.begin(), kept.end(), [](const KeptStamp& a, const KeptStamp& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
  });
  const QString spared = QFileInfo(spare).fileName();
  QStringList going;
  for (qsizetype over = kept.size() - keep, i = 0; over > 0 && i < kept.size(); ++i) {
    if (kept[i].name == spared) continue;
    going << kept[i].name;
    --over;
  }
  return going;
}

void pruneKeptCopies(const QString& archiveFile, QLatin1String label, int keep, const QString& spare) {
  QList<KeptStamp> copies;
  for (const KeptName& k : keptFamily(archiveFile, label))
    if (k.side.isEmpty()) copies.append({k.copy, k.stamp, k.number});
  const QDir dir = QFileInfo(archiveFile).absoluteDir();
  for (const QString& name : keptPastTheLimit(copies, keep, spare)) {
    const QString kept = dir.filePath(name);
    unlinkFile(kept);
    for (const QString& side : archiveSideSuffixes()) unlinkFile(kept + side);
  }
}

}  // namespace pelorin
