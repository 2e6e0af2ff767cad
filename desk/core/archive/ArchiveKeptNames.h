#pragma once
// The kept names of an archive: <base>-<label>-<yyyyMMddhhmmss>.db, then -02, -03...
// within one second; the stamp is the program's clock, which each caller hands in. Each
// goes with the names of the files SQLite keeps beside an archive. A name is free only
// when its side files' names are free too: an orphan journal beside a kept name would be
// played into it. What a kept name holds is the keeping's business (ArchiveKeeping.h).

#include <QDateTime>
#include <QDir>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

namespace pelorin {

// The labels of kept names: the archive a restore replaced, the damaged archive a
// repair or the start kept.
inline constexpr QLatin1String kReplacedLabel{"sostituito"};
inline constexpr QLatin1String kDamagedLabel{"danneggiato"};

// The suffixes of the files SQLite keeps beside an archive.
const QStringList& archiveSideSuffixes();

// The clerk's one sentence for a kept copy: "L'archivio <label> è stato conservato come
// <full path>."
QString keptAsText(QLatin1String label, const QString& kept);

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

// The names of the kept family of `archiveFile` in its folder, for `label` (any label
// when empty).
QList<KeptName> keptFamily(const QString& archiveFile, QLatin1String label = QLatin1String());

// The kept names of one archive for one label and second, in the order they are tried:
// after the highest number any file of that second holds, a leftover side file
// included, so that a newer name never sorts before an older one.
class KeptNames {
 public:
  KeptNames(const QString& archiveFile, QLatin1String label, const QDateTime& now);
  // The next name whose side files' names are free too; empty when none is left.
  QString next();
  // Why no name was left, in the clerk's words.
  QString noneLeftText() const;

 private:
  QString archive_;
  QDir dir_;
  QString stem_;
  int next_ = 1;
};

// Whether `name` (a file name in the archive's folder) is one of the archive's kept
// names, for any label, and not one of their side files.
bool isKeptName(const QString& archiveFile, const QString& name);

// Whether two names hold the same file; a missing one holds nothing like the other.
bool holdSameFile(const QString& a, const QString& b);
// Whether two names hold the same file, or files of the same bytes.
bool holdSameBytes(const QString& a, const QString& b);

}  // namespace pelorin
