#include "desk/core/archive/ServerSchema.h"

#include <QSqlQuery>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/SchemaScript.h"

namespace pelorin {

QSqlError findServerTables(const QSqlDatabase& db, ServerTables* found) {
  *found = ServerTables();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // Tables, partitioned tables, views, materialized views and foreign tables.
  if (!q.exec(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
                             "ORDER BY c.relname")))
    return q.lastError();
  QStringList ours;
  for (const QString& table : Archive::tableNames()) ours << table.toLower();
  while (q.next()) {
    const QString name = q.value(0).toString();
    (ours.contains(name) ? found->archive : found->others) << name;
  }
  for (const QString& table : ours)
    if (!found->archive.contains(table)) found->missing << table;
  found->missing.sort();
  return QSqlError();
}

QSqlError findUnchangeableTables(const QSqlDatabase& db, QStringList* tables, QString* role) {
  tables->clear();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT current_user")) || !q.next()) return q.lastError();
  *role = q.value(0).toString();
  QStringList ours;
  for (const QString& table : Archive::tableNames()) ours << table.toLower();
  if (!q.prepare(QStringLiteral(
          "SELECT c.relname FROM pg_catalog.pg_class c "
          "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
          "WHERE n.nspname = current_schema() AND c.relname = ANY (string_to_array(?, ' ')) "
          "AND NOT (has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE') "
          "AND has_table_privilege(c.oid, 'DELETE')) ORDER BY c.relname")))
    return q.lastError();
  q.addBindValue(ours.join(u' '));
  if (!q.exec()) return q.lastError();
  while (q.next()) *tables << q.value(0).toString();
  return QSqlError();
}

QSqlError createServerTables(const QSqlDatabase& db) {
  QSqlQuery q(db);
  for (const QString& statement : splitSqlStatements(archiveServerSchema())) {
    if (!q.exec(statement)) return q.lastError();
  }
  return QSqlError();
}

}  // namespace pelorin
