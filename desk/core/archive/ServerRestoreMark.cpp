#include "desk/core/archive/ServerRestoreMark.h"

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerSchema.h"

namespace pelorin {

QSqlError readRestoreMark(const QSqlDatabase& db, QString* mark) {
  mark->clear();
  bool found = false;
  if (const QSqlError error = findRestoreMarkTable(db, &found); error.isValid() || !found) return error;
  ArchiveQuery q(db);
  if (!q.exec(QStringLiteral("SELECT SEGNO FROM %1").arg(restoreMarkTableName()))) return q.lastError();
  if (q.next()) *mark = q.value(0).toString();
  return q.lastError();
}

// The server makes the mark itself: the moment, and a number no other restore has.
QSqlError changeRestoreMark(const QSqlDatabase& db, QString* mark) {
  bool made = false;
  if (const QSqlError error = addRestoreMarkTable(db, &made); error.isValid()) return error;
  ArchiveQuery q(db);
  if (!q.exec(QStringLiteral("INSERT INTO %1 (RIGA, SEGNO) VALUES (1, 'Ripristino dei dati del ' || "
                             "to_char(now(), 'YYYY-MM-DD HH24:MI:SS') || ' (' || gen_random_uuid() || ')') "
                             "ON CONFLICT (RIGA) DO UPDATE SET SEGNO = EXCLUDED.SEGNO RETURNING SEGNO")
                  .arg(restoreMarkTableName())) ||
      !q.next())
    return q.lastError();
  *mark = q.value(0).toString();
  return {};
}

}  // namespace pelorin
