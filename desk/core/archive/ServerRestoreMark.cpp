/*
 * Reads and replaces the restore mark, and words the step that gives an archive the mark's table.
 * readRestoreMark returns the text of the single row once the table is found. changeRestoreMark
 * makes the table where it is missing, then writes a text the server builds itself.
 * restoredByAnother only asks the connection's state.
 */
#include "desk/core/archive/ServerRestoreMark.h"

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerSchema.h"

namespace pelorin {

QSqlError readRestoreMark(const QSqlDatabase& db, QString* mark) {
  mark->clear();
  bool found = false;
  // A failed lookup returns its error, and a missing table returns no error, so the mark stays
  // empty as for an archive never restored.
  if (const QSqlError error = findRestoreMarkTable(db, &found); error.isValid() || !found) return error;
  ArchiveQuery q(db);
  if (!q.exec(QStringLiteral("SELECT SEGNO FROM %1").arg(restoreMarkTableName()))) return q.lastError();
  // With no row the mark stays empty, and only the first row is read.
  if (q.next()) *mark = q.value(0).toString();
  return q.lastError();
}

// The server makes the mark itself: the moment, and a number no other restore has.
QSqlError changeRestoreMark(const QSqlDatabase& db, QString* mark) {
  bool made = false;
  if (const QSqlError error = addRestoreMarkTable(db, &made); error.isValid()) return error;
  ArchiveQuery q(db);
  // RIGA is fixed at 1 and ON CONFLICT updates that row, so the table keeps one row; RETURNING
  // hands back the text the server made.
  if (!q.exec(QStringLiteral("INSERT INTO %1 (RIGA, SEGNO) VALUES (1, 'Ripristino dei dati del ' || "
                             "to_char(now(), 'YYYY-MM-DD HH24:MI:SS') || ' (' || gen_random_uuid() || ')') "
                             "ON CONFLICT (RIGA) DO UPDATE SET SEGNO = EXCLUDED.SEGNO RETURNING SEGNO")
                  .arg(restoreMarkTableName())) ||
      !q.next())
    return q.lastError();
  *mark = q.value(0).toString();
  return {};
}

bool restoredByAnother(const QSqlDatabase& db) {
  const ConnectionState* state = connectionState(db);
  // A connection with no state reads as not restored by another desk.
  return state && state->otherRestoreHeard();
}

QString restoreMarkToolStep(const QSqlDatabase& db, const QString& owner) {
  return QStringLiteral(
             "Chiedere a chi gestisce il server di eseguire una volta il passo d'installazione "
             "PelorinMakeArchive --servizio %1 con %2, che aggiunge la tabella %3 e dà a ogni utente "
             "dell'archivio i permessi su di essa, poi ripetere il ripristino.")
      .arg(placeOf(db).service,
           owner.isEmpty()
               ? QStringLiteral("l'utente proprietario delle tabelle dell'archivio")
               : QStringLiteral("l'utente \"%1\", proprietario delle tabelle dell'archivio").arg(owner),
           restoreMarkTableName());
}

}  // namespace pelorin
