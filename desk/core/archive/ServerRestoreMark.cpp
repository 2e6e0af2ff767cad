#include "desk/core/archive/ServerRestoreMark.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include "desk/core/archive/ArchiveQuery.h"

namespace pelorin {

namespace {

QMutex marksLock;
QHash<QString, QSet<QString>> knownMarks;

}  // namespace

QSqlError readRestoreMark(const QSqlDatabase& db, QString* mark) {
  ArchiveQuery q(db);
  if (!q.exec(QStringLiteral("SELECT coalesce(obj_description(to_regclass('pacchetti'), 'pg_class'), '')")))
    return q.lastError();
  *mark = q.next() ? q.value(0).toString() : QString();
  return q.lastError();
}

// COMMENT takes no parameters: the server makes the text itself.
QSqlError changeRestoreMark(const QSqlDatabase& db) {
  ArchiveQuery q(db);
  if (q.exec(QStringLiteral("DO $$BEGIN EXECUTE format('COMMENT ON TABLE pacchetti IS %L', "
                            "'Ripristino dei dati del ' || to_char(now(), 'YYYY-MM-DD HH24:MI:SS') || "
                            "' (' || gen_random_uuid() || ')'); END$$")))
    return {};
  return q.lastError();
}

void knowRestoreMark(const QSqlDatabase& db, const QString& mark) {
  const QMutexLocker locked(&marksLock);
  knownMarks.insert(db.connectionName(), {mark});
}

void alsoKnowRestoreMark(const QSqlDatabase& db, const QString& mark) {
  const QMutexLocker locked(&marksLock);
  knownMarks[db.connectionName()].insert(mark);
}

bool restoreMarkKnown(const QSqlDatabase& db, const QString& mark) {
  const QMutexLocker locked(&marksLock);
  return knownMarks.value(db.connectionName()).contains(mark);
}

void forgetRestoreMarks(const QSqlDatabase& db) {
  const QMutexLocker locked(&marksLock);
  knownMarks.remove(db.connectionName());
}

}  // namespace pelorin
