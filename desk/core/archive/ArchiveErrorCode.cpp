/*
 * Tells server errors from SQLite ones by the length of the native code, and reads codes out of
 * errors and texts.
 */
#include "desk/core/archive/ArchiveErrorCode.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace pelorin {

bool isServerError(const QSqlError& error) { return error.nativeErrorCode().size() == 5; }

int archiveErrorCode(const QSqlError& error) {
  if (isServerError(error)) return -1;
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  // Masks an extended code to its primary: 266 (SQLITE_IOERR_READ) gives 10.
  return ok ? code & 0xFF : -1;
}

bool isArchiveDamage(int sqliteCode) {
  const int primary = sqliteCode & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString serverCodeInText(const QString& text) {
  static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
  QString last;
  // Only the last match is kept.
  for (auto it = code.globalMatch(text); it.hasNext();) last = it.next().captured(1);
  return last;
}

}  // namespace pelorin
