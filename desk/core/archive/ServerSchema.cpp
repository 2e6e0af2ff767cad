#include "desk/core/archive/ServerSchema.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "desk/core/archive/ArchiveWaits.h"
#include "desk/core/archive/SchemaScript.h"

namespace pelorin {

namespace {

// Every text names the server in full before it: its administrator in short.
const QString kWhoLooksAfter = QStringLiteral("rivolgersi a chi gestisce il server");

// At most a few names, in the order found.
QString someNames(const QStringList& names) {
  constexpr qsizetype kShown = 8;
  QString text = names.mid(0, kShown).join(QStringLiteral(", "));
  if (names.size() > kShown) text += QStringLiteral(" e altre %1").arg(names.size() - kShown);
  return text;
}

}  // namespace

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
  for (const QString& table : archiveTableNames()) ours << table.toLower();
  const QString mark = restoreMarkTableName().toLower();
  while (q.next()) {
    const QString name = q.value(0).toString();
    if (name != mark) (ours.contains(name) ? found->archive : found->others) << name;
  }
  for (const QString& table : ours)
    if (!found->archive.contains(table)) found->missing << table;
  found->missing.sort();
  return QSqlError();
}

QString notWholeArchiveText(const ServerTables& found, const ServerPlace& place) {
  if (found.wholeArchive()) return {};
  const QString where =
      QStringLiteral("Il database %1 del server dell'archivio (%2)").arg(place.database, place.named());
  if (found.empty())
    return QStringLiteral(
               "%1 è vuoto: non contiene le tabelle dell'archivio.\rPer far preparare l'archivio (con "
               "il comando PelorinMakeArchive --servizio %2 e l'elenco dei comuni), rivolgersi a chi "
               "gestisce il server, poi riavviare il programma.")
        .arg(where, place.service);
  if (found.archive.isEmpty())
    return QStringLiteral(
               "%1 non contiene le tabelle dell'archivio ma altre tabelle (%2): non è un "
               "archivio di PELORIN.\rVerificare il servizio scritto in PELORIN.INI "
               "(sezione ARCHIVIO, voce SERVIZIO); se è giusto, %3.")
        .arg(where, someNames(found.others), kWhoLooksAfter);
  if (!found.missing.isEmpty())
    return QStringLiteral(
               "%1 contiene solo una parte delle tabelle dell'archivio: mancano %2.\rL'archivio "
               "non è utilizzabile: %3.")
        .arg(where, someNames(found.missing), kWhoLooksAfter);
  return QStringLiteral(
             "%1 contiene, oltre alle tabelle dell'archivio, altre tabelle (%2).\rL'archivio "
             "deve stare in un database suo: %3.")
      .arg(where, someNames(found.others), kWhoLooksAfter);
}

QSqlError findUnchangeableTables(const QSqlDatabase& db, QStringList* tables, QString* role) {
  tables->clear();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT current_user")) || !q.next()) return q.lastError();
  *role = q.value(0).toString();
  QStringList ours;
  for (const QString& table : archiveTableNames()) ours << table.toLower();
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

QSqlError findRestoreMarkTable(const QSqlDatabase& db, bool* found) {
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
  q.addBindValue(restoreMarkTableName().toLower());
  if (!q.exec() || !q.next()) return q.lastError();
  *found = q.value(0).toBool();
  return QSqlError();
}

QSqlError addRestoreMarkTable(const QSqlDatabase& db, bool* made) {
  *made = false;
  bool found = false;
  if (const QSqlError error = findRestoreMarkTable(db, &found); error.isValid() || found) return error;
  static const QRegularExpression create(
      QStringLiteral(R"(^CREATE\s+TABLE\s+%1\s*\()").arg(restoreMarkTableName()),
      QRegularExpression::CaseInsensitiveOption);
  QSqlQuery q(db);
  for (const QString& statement : splitSqlStatements(archiveServerSchema())) {
    if (!create.match(statement).hasMatch()) continue;
    if (!q.exec(statement)) return q.lastError();
    *made = true;
  }
  return QSqlError();
}

QSqlError updateServerIndexes(const QSqlDatabase& db, QStringList* made) {
  made->clear();
  static const QRegularExpression index(
      QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+(\w+)\s+ON\s+\w+\s*\((.*)\)$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // Compared as the server writes an index back: lower case, single spaces.
  const auto columns = [](const QString& list) { return list.simplified().toLower(); };
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT set_config('lock_timeout', ?, true)"));
  q.addBindValue(QStringLiteral("%1ms").arg(kSchemaWait.count()));
  if (!q.exec()) return q.lastError();
  for (const QString& statement : splitSqlStatements(archiveServerSchema())) {
    const QRegularExpressionMatch m = index.match(statement);
    if (!m.hasMatch()) continue;
    if (!q.prepare(
            QStringLiteral("SELECT pg_get_indexdef(c.oid) FROM pg_catalog.pg_class c "
                           "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = current_schema() AND c.relkind = 'i' AND c.relname = ?")))
      return q.lastError();
    q.addBindValue(m.captured(2).toLower());
    if (!q.exec()) return q.lastError();
    if (q.next()) {
      const QString held = q.value(0).toString();
      const qsizetype open = held.indexOf(u'(');
      const bool unique = held.startsWith(QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive);
      if (open > 0 && held.endsWith(u')') && unique == !m.captured(1).isEmpty() &&
          columns(held.mid(open + 1).chopped(1)) == columns(m.captured(3)))
        continue;
      // The name comes from the program's own script, never from outside.
      if (!q.exec(QStringLiteral("DROP INDEX %1").arg(m.captured(2)))) return q.lastError();
    }
    if (!q.exec(statement)) return q.lastError();
    *made << m.captured(2);
  }
  return QSqlError();
}

}  // namespace pelorin
