/*
 * Checks outside names against the municipality's code, validates the STUN that names a supply's
 * folder, and builds and takes apart unpacking folder names. All unpacking names share the
 * ".part-" mark, so a name built by unpackingFolderName is recognised by isUnpackingName and gives
 * its STUN back through unpackingStun.
 */
#include "desk/core/import/SupplyNames.h"

#include "desk/core/zip/SafeUnzip.h"

namespace pelorin {

namespace {
const QString kUnpackingMark = QStringLiteral(".part-");
}  // namespace

bool matchesSupplyName(const QString& name, const QString& belfiore, QStringView pattern) {
  if (name.size() != belfiore.size() + pattern.size()) return false;
  if (QStringView(name).left(belfiore.size()).compare(belfiore, Qt::CaseInsensitive) != 0) return false;
  const QStringView rest = QStringView(name).mid(belfiore.size());
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == QLatin1Char('?')) continue;
    if (rest[i].toLower() != pattern[i].toLower()) return false;
  }
  return true;
}

namespace {

bool allDigits(QStringView text) {
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return !text.isEmpty();
}

}  // namespace

bool validStun(const QString& stun, const QString& belfiore) {
  // Eleven characters: the four of the code, an underscore at index 4 and six digits at indexes 5
  // to 10.
  return stun.size() == 11 && belfiore.size() == 4 && isPlainFileName(stun) &&
         stun.left(4).compare(belfiore, Qt::CaseInsensitive) == 0 && stun.at(4) == QLatin1Char('_') &&
         allDigits(QStringView(stun).mid(5, 6));
}

QString unpackingFolderName(const QString& stun, const QString& unique) {
  return QLatin1Char('.') + stun + kUnpackingMark + unique;
}

bool isUnpackingName(const QString& name) {
  return name.startsWith(QLatin1Char('.')) && name.contains(kUnpackingMark);
}

// Skips the leading dot and stops at the last mark: ".A123_202401.part-x" gives "A123_202401".
QString unpackingStun(const QString& name) { return name.mid(1, name.lastIndexOf(kUnpackingMark) - 1); }

}  // namespace pelorin
