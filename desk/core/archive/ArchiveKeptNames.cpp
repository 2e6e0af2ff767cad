/*
 * Builds, lists and recognises the dated kept names of an archive, and compares two names by file
 * identity or by content. One anchored regular expression, built from the archive's base name, the
 * labels and SQLite's side suffixes, serves both for listing a folder's kept family and for
 * testing a single name. KeptNames numbers on from the highest number any file of the current
 * second already holds. It tries names in order until one is free together with its side names, up
 * to 99. Identity comes from stat's device and inode; content is compared in 1 MiB blocks once the
 * sizes match.
 */
#include "desk/core/archive/ArchiveKeptNames.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// Past two digits the names would no longer sort by age.
constexpr int kLastNumber = 99;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Converted to local time before formatting, so the stem and the constructor's comparison use the
// same text for one instant.
QString stampOf(const QDateTime& now) { return now.toLocalTime().toString(QStringLiteral("yyyyMMddhhmmss")); }

// A name of the kept family of `archiveFile`, for `label` (any label when empty):
// captures the label, the stamp, the number and the side suffix.
QRegularExpression keptNameExpression(const QString& archiveFile, QLatin1String label = QLatin1String()) {
  QStringList sides;
  for (const QString& side : archiveSideSuffixes()) sides << QRegularExpression::escape(side);
  const QString labels = label.isEmpty() ? QRegularExpression::escape(kReplacedLabel) + u'|' +
                                               QRegularExpression::escape(kDamagedLabel)
                                         : QRegularExpression::escape(label);
  // Captures 1 the label, 2 the stamp, 3 the number with its dash, 4 the side suffix:
  // "<base>-danneggiato-<stamp>-03.db-wal" gives "-03" and "-wal".
  return QRegularExpression(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(QFileInfo(archiveFile).completeBaseName()) +
      QStringLiteral("-(%1)-([0-9]{14})(-[0-9]{2})?\\.db(%2)?").arg(labels, sides.join(u'|'))));
}

bool statOf(const QString& path, struct stat& st) {
  return ::stat(disk::nativeName(path).constData(), &st) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

QList<KeptName> keptFamily(const QString& archiveFile, QLatin1String label) {
  const QFileInfo info(archiveFile);
  const QRegularExpression name = keptNameExpression(archiveFile, label);
  QList<KeptName> found;
  // Hidden and system entries are listed too, so that no leftover side file is missed.
  for (const QString& entry : info.absoluteDir().entryList(QDir::Files | QDir::System | QDir::Hidden)) {
    const QRegularExpressionMatch m = name.match(entry);
    if (!m.hasMatch()) continue;
    const QString side = m.captured(4);
    // The copy's name is the entry without its side suffix; "-03" minus its dash reads 3, and no
    // number reads 1.
    found.append({entry.chopped(side.size()), m.captured(2),
                  m.captured(3).isEmpty() ? 1 : m.captured(3).mid(1).toInt(), side});
  }
  return found;
}

KeptNames::KeptNames(const QString& archiveFile, QLatin1String label, const QDateTime& now)
    : archive_(archiveFile),
      dir_(QFileInfo(archiveFile).absoluteDir()),
      stem_(QFileInfo(archiveFile).completeBaseName() + u'-' + label + u'-' + stampOf(now)) {
  const QString stamp = stampOf(now);
  // Files numbered 1 and 3 in this second make next_ 4, even though 2 is free, so that a newer
  // name never sorts before an older one.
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
    // Advanced before the test, so that a taken name is never tried twice by this object.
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
  // An empty fourth capture means the name is a copy itself, not one of its side files.
  return m.hasMatch() && m.captured(4).isEmpty();
}

bool holdSameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  // A missing name fails stat, so it never holds the same file as the other.
  return statOf(a, sa) && statOf(b, sb) && sameFile(sa, sb);
}

bool holdSameBytes(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  if (!statOf(a, sa) || !statOf(b, sb)) return false;
  if (sameFile(sa, sb)) return true;
  // Equal sizes are needed before any reading: files of different sizes cannot hold the same
  // bytes.
  if (sa.st_size != sb.st_size) return false;
  QFile fa(a);
  QFile fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  while (!fa.atEnd()) {
    const QByteArray block = fa.read(1 << 20);
    // An empty block means a read failed before the end. The other file must then give back
    // exactly as many bytes.
    if (block.isEmpty() || fb.read(block.size()) != block) return false;
  }
  // The second file must end where the first did.
  return fb.atEnd();
}

}  // namespace pelorin
