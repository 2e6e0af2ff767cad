/*
 * Inspects and shapes the archive's place on a PostgreSQL server through its catalogs. It finds
 * which tables the current schema holds against the archive's list, why no schema takes the
 * archive, which tables the role cannot change, and the restore mark's table with its owner and
 * grants. Each finder resets what it writes to and returns the first server error, or an empty
 * QSqlError. The text builders turn these findings into the clerk's messages. The makers run
 * statements taken from archiveServerSchema() inside the caller's transaction and leave any
 * rollback to it.
 */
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
  // With 11 names the text shows the first 8, followed by " e altre 3".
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
  // The schema is read first; it comes back empty when the search_path names no schema the server
  // can use.
  if (!q.exec(QStringLiteral("SELECT current_schema()")) || !q.next()) return q.lastError();
  found->schema = q.value(0).toString();
  // finish() releases the first result before the same query object runs the catalog listing.
  q.finish();
  // Tables, partitioned tables, views, materialized views and foreign tables.
  if (!q.exec(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
                             "ORDER BY c.relname")))
    return q.lastError();
  // The archive's names are lowered, because they are compared with relname in lower case.
  QStringList ours;
  for (const QString& table : archiveTableNames()) ours << table.toLower();
  const QString mark = restoreMarkTableName().toLower();
  while (q.next()) {
    const QString name = q.value(0).toString();
    // The mark's table goes into neither list; each other name goes to archive or others,
    // depending on whether it is one of the archive's names.
    if (name != mark) (ours.contains(name) ? found->archive : found->others) << name;
  }
  // missing holds each archive name not found, sorted here, while archive and others already come
  // sorted from the query's ORDER BY.
  for (const QString& table : ours)
    if (!found->archive.contains(table)) found->missing << table;
  found->missing.sort();
  return QSqlError();
}

namespace {

// The schemas a search_path names, in its order, as the server reads them: a name in double
// quotes as written, any other in lower case ("$user" stays as it is).
QStringList searchPathNames(const QString& path) {
  QStringList names;
  QString name;
  bool quoted = false;
  bool wasQuoted = false;
  const auto end = [&] {
    const QString plain = wasQuoted ? name : name.toLower();
    // Empty names are skipped, such as those from two commas in a row, a trailing comma or an
    // empty path.
    if (!plain.isEmpty()) names << plain;
    name.clear();
    wasQuoted = false;
  };
  // Example: the path "A""b", Public gives A"b (quoted, so its case and its inner quote are kept)
  // and public (lowered, with the space dropped).
  for (qsizetype i = 0; i < path.size(); ++i) {
    const QChar c = path[i];
    // Inside quotes, a doubled quote stands for one quote character, and the second quote is
    // skipped.
    if (quoted && c == u'"' && i + 1 < path.size() && path[i + 1] == u'"') {
      name += c;
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
      wasQuoted = true;
    } else if (!quoted && c == u',') {
      end();
    } else if (quoted || !c.isSpace()) {
      name += c;
    }
  }
  // The last name has no comma after it, so it is closed here.
  end();
  return names;
}

}  // namespace

QSqlError findSchemaFault(const QSqlDatabase& db, SchemaFault* fault) {
  *fault = SchemaFault();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // One round trip reads the schema, the role, the path, the role's quoted name, where the path
  // was set, and whether the chosen schema takes CREATE; with no schema chosen the last value is
  // true.
  if (!q.exec(QStringLiteral(
          "SELECT current_schema(), current_user, current_setting('search_path'), quote_ident(current_user), "
          "(SELECT source FROM pg_catalog.pg_settings WHERE name = 'search_path'), "
          "current_schema() IS NULL OR has_schema_privilege(current_schema(), 'CREATE')")) ||
      !q.next())
    return q.lastError();
  const QString chosen = q.value(0).toString();
  fault->role = q.value(1).toString();
  const QString path = q.value(2).toString();
  fault->roleSql = q.value(3).toString();
  fault->setBy = q.value(4).toString();
  const bool writable = q.value(5).toBool();
  q.finish();
  // A chosen schema is at fault only when the role cannot create tables in it.
  if (!chosen.isEmpty()) {
    if (writable) return QSqlError();
    fault->kind = SchemaFault::Kind::NotWritable;
    fault->schema = chosen;
  } else {
    // The first schema named: the one the office meant. "$user" is the role's schema, passed
    // over by the server where there is none.
    for (const QString& name : searchPathNames(path)) {
      const bool user = name == QLatin1String("$user");
      if (!q.prepare(
              QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = ?)")))
        return q.lastError();
      q.addBindValue(user ? fault->role : name);
      if (!q.exec() || !q.next()) return q.lastError();
      const bool exists = q.value(0).toBool();
      q.finish();
      // A $user whose schema does not exist is passed over; the first other name decides the kind
      // and ends the loop.
      if (user && !exists) continue;
      fault->schema = user ? fault->role : name;
      // The schema exists but the server did not choose it, so the role may not use it; a schema
      // that does not exist is Missing.
      fault->kind = exists ? SchemaFault::Kind::NotUsable : SchemaFault::Kind::Missing;
      break;
    }
    // No fault is reported for an empty path, or for one naming only a $user without a schema,
    // since kind is still None.
    if (fault->schema.isEmpty()) return QSqlError();
  }
  // The server quotes the schema's name, so a name with upper case or quotes comes out as SQL
  // needs it.
  if (!q.prepare(QStringLiteral("SELECT quote_ident(?)"))) return q.lastError();
  q.addBindValue(fault->schema);
  if (!q.exec() || !q.next()) return q.lastError();
  fault->schemaSql = q.value(0).toString();
  return QSqlError();
}

QString notWholeArchiveText(const ServerTables& found, const ServerPlace& place) {
  if (found.wholeArchive()) return {};
  const QString where =
      QStringLiteral("Il database %1 del server dell'archivio (%2)").arg(place.database, place.named());
  // The cases are checked from the emptiest down: an empty database, then only tables that are not
  // the archive's, then archive tables missing, then extra tables beside a whole set.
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
  // Missing tables are reported even when other tables are also present.
  if (!found.missing.isEmpty())
    return QStringLiteral(
               "%1 contiene solo una parte delle tabelle dell'archivio: mancano %2.\rL'archivio "
               "non è utilizzabile: %3.")
        .arg(where, someNames(found.missing), kWhoLooksAfter);
  // This is reached only when no archive table is missing, so it is the others that kept
  // wholeArchive false.
  return QStringLiteral(
             "%1 contiene, oltre alle tabelle dell'archivio, altre tabelle (%2).\rL'archivio "
             "deve stare in un database suo: %3.")
      .arg(where, someNames(found.others), kWhoLooksAfter);
}

QString schemaFaultText(const SchemaFault& fault, const ServerPlace& place) {
  switch (fault.kind) {
    case SchemaFault::Kind::Missing:
      return QStringLiteral(
                 "Sul server dell'archivio (%1) non esiste lo schema \"%2\" del database %3, dove il "
                 "programma cerca l'archivio.\rPer far creare lo schema e preparare l'archivio, %4, poi "
                 "riavviare il programma.")
          .arg(place.named(), fault.schema, place.database, kWhoLooksAfter);
    case SchemaFault::Kind::NotUsable:
      return QStringLiteral(
                 "Il server dell'archivio (%1) non permette all'utente \"%2\" di usare lo schema \"%3\" del "
                 "database %4, dove il programma cerca l'archivio.\rPer avere il permesso, %5, poi riavviare "
                 "il programma.")
          .arg(place.named(), fault.role, fault.schema, place.database, kWhoLooksAfter);
    // Both None and NotWritable give an empty text.
    case SchemaFault::Kind::None:
    case SchemaFault::Kind::NotWritable: break;
  }
  return {};
}

QSqlError findUnchangeableTables(const QSqlDatabase& db, QStringList* tables, QString* role) {
  tables->clear();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT current_user")) || !q.next()) return q.lastError();
  *role = q.value(0).toString();
  QStringList ours;
  for (const QString& table : archiveTableNames()) ours << table.toLower();
  // A table is listed when the role lacks any one of INSERT, UPDATE and DELETE on it; an archive
  // table absent from the schema is not listed.
  if (!q.prepare(QStringLiteral(
          "SELECT c.relname FROM pg_catalog.pg_class c "
          "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
          "WHERE n.nspname = current_schema() AND c.relname = ANY (string_to_array(?, ' ')) "
          "AND NOT (has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE') "
          "AND has_table_privilege(c.oid, 'DELETE')) ORDER BY c.relname")))
    return q.lastError();
  // All the names go as one space-joined value that string_to_array splits on the server, so a
  // single bound parameter covers the whole list.
  q.addBindValue(ours.join(u' '));
  if (!q.exec()) return q.lastError();
  while (q.next()) *tables << q.value(0).toString();
  return QSqlError();
}

QSqlError createServerTables(const QSqlDatabase& db) {
  QSqlQuery q(db);
  // The statements run in the script's order and stop at the first failure, leaving the rollback
  // to the caller.
  for (const QString& statement : splitSqlStatements(archiveServerSchema())) {
    if (!q.exec(statement)) return q.lastError();
  }
  return QSqlError();
}

QSqlError findRestoreMarkTable(const QSqlDatabase& db, bool* found) {
  QSqlQuery q(db);
  // to_regclass resolves the name through the search path and gives NULL instead of an error when
  // the table is absent.
  q.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
  q.addBindValue(restoreMarkTableName().toLower());
  if (!q.exec() || !q.next()) return q.lastError();
  *found = q.value(0).toBool();
  return QSqlError();
}

namespace {

// The archive's tables, as an array the server reads as regclass[].
QString archiveTablesArray() {
  QStringList names;
  for (const QString& table : archiveTableNames()) names << table.toLower();
  // With the tables A and B this gives {a,b}, a literal the server casts to regclass[].
  return QStringLiteral("{%1}").arg(names.join(u','));
}

// The rows' privileges (grantee's oid, 0 for everyone; privilege) that every one of the
// archive's tables grants, less those the mark's table grants already: a query of the
// server's own catalog, its one value the archive's tables (archiveTablesArray).
QString shortfallQuery(const QString& tables) {
  // aclexplode works on the table's grants, or on the owner's default rights where none were ever
  // granted, and gives one row per grantee and privilege, with grantee 0 for PUBLIC.
  const QString granted = QStringLiteral(
      "SELECT a.grantee, a.privilege_type FROM pg_catalog.pg_class c CROSS JOIN LATERAL "
      "aclexplode(coalesce(c.relacl, acldefault('r', c.relowner))) a WHERE c.oid = %1 AND "
      "a.privilege_type IN ('SELECT', 'INSERT', 'UPDATE', 'DELETE')");
  // Grouping by grantee and privilege, then requiring as many distinct tables as the archive has,
  // keeps only the rights that every archive table grants. EXCEPT then drops the rights the mark's
  // table already has. With 3 tables, SELECT granted on all 3 stays, and SELECT granted on 2
  // drops.
  return QStringLiteral("(%1 GROUP BY 1, 2 HAVING count(DISTINCT c.oid) = %2) EXCEPT (%3)")
      .arg(granted.arg(QStringLiteral("ANY (CAST(%1 AS regclass[]))").arg(tables)))
      .arg(archiveTableNames().size())
      .arg(granted.arg(QStringLiteral("to_regclass('%1')").arg(restoreMarkTableName().toLower())));
}

}  // namespace

QSqlError mayMakeRestoreMarkTable(const QSqlDatabase& db, bool* may, QString* owner, QString* role) {
  QSqlQuery q(db);
  q.prepare(
      QStringLiteral("SELECT pg_get_userbyid(c.relowner), pg_has_role(current_user, c.relowner, 'MEMBER'), "
                     "current_user FROM pg_catalog.pg_class c WHERE c.oid = to_regclass(?)"));
  // Ownership is read from the archive's second listed table.
  q.addBindValue(archiveTableNames().value(1).toLower());
  if (!q.exec()) return q.lastError();
  *may = q.next() && q.value(1).toBool();
  *owner = q.value(0).toString();
  *role = q.value(2).toString();
  return QSqlError();
}

QSqlError addRestoreMarkTable(const QSqlDatabase& db, bool* made) {
  *made = false;
  bool found = false;
  // A failed lookup, or a table already there, returns at once with made still false.
  if (const QSqlError error = findRestoreMarkTable(db, &found); error.isValid() || found) return error;
  static const QRegularExpression create(
      QStringLiteral(R"(^CREATE\s+TABLE\s+%1\s*\()").arg(restoreMarkTableName()),
      QRegularExpression::CaseInsensitiveOption);
  QSqlQuery q(db);
  for (const QString& statement : splitSqlStatements(archiveServerSchema())) {
    // Out of the whole structure, only the script's CREATE TABLE for the mark's table runs; the
    // static pattern is built once.
    if (!create.match(statement).hasMatch()) continue;
    if (!q.exec(statement)) return q.lastError();
    *made = true;
  }
  // made stays false when the script holds no such statement, and then nothing is granted.
  if (!*made) return QSqlError();
  // Made by a member of the owning role, it goes to that role, as the other tables are.
  if (!q.exec(
          QStringLiteral("DO $$ DECLARE o name := (SELECT pg_get_userbyid(relowner) FROM pg_catalog.pg_class "
                         "WHERE oid = to_regclass('%1')); BEGIN IF o <> current_user THEN "
                         "EXECUTE format('ALTER TABLE %2 OWNER TO %I', o); END IF; END $$")
              .arg(archiveTableNames().value(1).toLower(), restoreMarkTableName().toLower())))
    return q.lastError();
  // Once ownership matches the archive's tables, the grants are copied, so every desk's role can
  // read and write the mark.
  return shareRestoreMarkTable(db);
}

// The grantees' names are the server's, quoted by the server itself (format's %I).
QSqlError shareRestoreMarkTable(const QSqlDatabase& db) {
  QSqlQuery q(db);
  // For each right the archive's tables all grant and the mark's table lacks, the block grants it
  // only where current_user holds it with grant option, so a right it may not pass on is skipped
  // rather than failing the loop.
  if (!q.exec(
          QStringLiteral("DO $$ DECLARE g record; BEGIN FOR g IN %1 LOOP "
                         "IF has_table_privilege('%2', g.privilege_type || ' WITH GRANT OPTION') THEN "
                         "EXECUTE format('GRANT %s ON %2 TO %s', g.privilege_type, CASE WHEN g.grantee = 0 "
                         "THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(g.grantee)) END); END IF; "
                         "END LOOP; END $$")
              .arg(shortfallQuery(QStringLiteral("'%1'").arg(archiveTablesArray())),
                   restoreMarkTableName().toLower())))
    return q.lastError();
  return QSqlError();
}

QSqlError findRestoreMarkShortfall(const QSqlDatabase& db, QStringList* lacking, QString* owner) {
  lacking->clear();
  owner->clear();
  QSqlQuery q(db);
  // This gives one line per grantee, with its privileges joined in name order and PUBLIC (grantee
  // 0) turned into an empty name that prints as tutti.
  q.prepare(QStringLiteral("SELECT CASE WHEN s.grantee = 0 THEN '' ELSE pg_get_userbyid(s.grantee) END, "
                           "string_agg(s.privilege_type, ', ' ORDER BY s.privilege_type) FROM (%1) s "
                           "GROUP BY 1 ORDER BY 1")
                .arg(shortfallQuery(QStringLiteral("?"))));
  // Here the tables' array is bound as a parameter, where shareRestoreMarkTable writes it into the
  // statement.
  q.addBindValue(archiveTablesArray());
  if (!q.exec()) return q.lastError();
  while (q.next()) {
    const QString role = q.value(0).toString();
    *lacking << QStringLiteral("%1 (%2)").arg(
        role.isEmpty() ? QStringLiteral("tutti") : QStringLiteral("\"%1\"").arg(role), q.value(1).toString());
  }
  // The owner is read separately, and it stays empty when the mark's table is absent.
  if (!q.exec(QStringLiteral(
                  "SELECT pg_get_userbyid(relowner) FROM pg_catalog.pg_class WHERE oid = to_regclass('%1')")
                  .arg(restoreMarkTableName().toLower())))
    return q.lastError();
  if (q.next()) *owner = q.value(0).toString();
  return QSqlError();
}

QSqlError updateServerIndexes(const QSqlDatabase& db, QStringList* made) {
  made->clear();
  // Captures the optional UNIQUE, the index name and the column list of each CREATE INDEX;
  // DotMatchesEverything lets a column list span lines.
  static const QRegularExpression index(
      QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+(\w+)\s+ON\s+\w+\s*\((.*)\)$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // Compared as the server writes an index back: lower case, single spaces.
  const auto columns = [](const QString& list) { return list.simplified().toLower(); };
  QSqlQuery q(db);
  // set_config with true sets lock_timeout for the current transaction only, so each index's lock
  // waits at most kSchemaWait before the server refuses.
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
    // The index is looked up by its lowered name in the current schema.
    q.addBindValue(m.captured(2).toLower());
    if (!q.exec()) return q.lastError();
    if (q.next()) {
      const QString held = q.value(0).toString();
      // The column list is the text between the first opening parenthesis and the final closing
      // one of pg_get_indexdef. Example: "(Codice,  Anno)" in the script and "(codice, anno)" held
      // both become "codice, anno", and the index is kept.
      const qsizetype open = held.indexOf(u'(');
      const bool unique = held.startsWith(QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive);
      // An index is kept only when both its uniqueness and its columns match; otherwise it is
      // dropped and made again.
      if (open > 0 && held.endsWith(u')') && unique == !m.captured(1).isEmpty() &&
          columns(held.mid(open + 1).chopped(1)) == columns(m.captured(3)))
        continue;
      // The name comes from the program's own script, never from outside.
      if (!q.exec(QStringLiteral("DROP INDEX %1").arg(m.captured(2)))) return q.lastError();
    }
    // This is reached for an index that was not found or was just dropped, and its name goes to
    // made as the script writes it.
    if (!q.exec(statement)) return q.lastError();
    *made << m.captured(2);
  }
  return QSqlError();
}

}  // namespace pelorin
