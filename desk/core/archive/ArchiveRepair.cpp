#include "desk/core/archive/ArchiveRepair.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <functional>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ArchiveWholeCheck.h"
#include "desk/core/archive/SchemaScript.h"

namespace pelorin {

namespace {

// SQLite's primary result codes for a damaged file.
constexpr int kIoErr = 10;
constexpr int kCorrupt = 11;
constexpr int kNotADb = 26;

bool isDamage(const QSqlError& e) {
  bool ok = false;
  const int code = e.nativeErrorCode().toInt(&ok) & 0xFF;
  return ok && (code == kIoErr || code == kCorrupt || code == kNotADb);
}

TableCheck failedCheck(const QSqlError& e) {
  return {isDamage(e) ? TableState::Damaged : TableState::Unusable, archiveErrorText(e)};
}

QString quotedName(const QString& name) {
  return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString failureText(const QString& table, const QString& why) {
  return QStringLiteral("Riparazione della tabella %1 non riuscita: %2").arg(table, why);
}

QString failureText(const QString& table, const QSqlError& why) {
  return failureText(table, archiveErrorText(why));
}

// The rows of each table after the rebuild; tables the damaged archive lacked were
// seen to hold nothing.
void countAfter(const QSqlDatabase& db, RepairReport& report) {
  for (TableRows& t : report.tables) t.after = countRows(db, t.table).value_or(0);
}

// Copies the rows of one table that can be read from `from` into `to`. Rows are
// read from each end of the table up to the damage, so a spoilt page in the
// middle costs only its own rows.
void copyRows(const QSqlDatabase& from, QSqlDatabase& to, const QString& table) {
  const QString t = quotedName(table);
  QSqlQuery insert(to);
  bool prepared = false;
  for (const char* order : {"ASC", "DESC"}) {
    QSqlQuery read(from);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid %2").arg(t, QLatin1String(order))))
      continue;
    while (read.next()) {
      const QSqlRecord r = read.record();
      if (!prepared) {
        QStringList names;
        QStringList marks;
        for (int i = 0; i < r.count(); ++i) {
          names << quotedName(r.fieldName(i));
          marks << QStringLiteral("?");
        }
        prepared = insert.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                      .arg(t, names.join(u','), marks.join(u',')));
        if (!prepared) return;
      }
      for (int i = 0; i < r.count(); ++i) insert.bindValue(i, r.value(i));
      insert.exec();
    }
  }
}

// Keys keep counting from where they were, so none is given twice.
void copySequences(const QSqlDatabase& from, QSqlDatabase& to) {
  QSqlQuery read(from);
  if (!read.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence"))) return;
  QSqlQuery update(to);
  update.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"));
  QSqlQuery insert(to);
  insert.prepare(
      QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE EXISTS "
                     "(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?)"));
  while (read.next()) {
    const QVariant name = read.value(0);
    const QVariant seq = read.value(1);
    update.addBindValue(seq);
    update.addBindValue(name);
    if (update.exec() && update.numRowsAffected() > 0) continue;
    insert.addBindValue(name);
    insert.addBindValue(seq);
    insert.addBindValue(name);
    insert.exec();
  }
}

// Fills the fresh archive with what can be read of the damaged one.
Outcome copyArchive(const QSqlDatabase& from, const QString& freshFile, const QStringList& tables,
                    const std::function<void(int)>& report) {
  static QAtomicInt serial;
  const QString name = QStringLiteral("pelorin-repair-%1").arg(serial.fetchAndAddRelaxed(1));
  Outcome result;
  {
    QSqlDatabase to = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    to.setDatabaseName(freshFile);
    QSqlError durable;
    if (to.open()) durable = makeCommitsDurable(to);
    if (durable.isValid()) {
      result = Outcome::failure(archiveErrorText(durable));
    } else if (!to.isOpen() || !to.transaction()) {
      result = Outcome::failure(archiveErrorText(to.lastError()));
    } else {
      QStringList known;
      QSqlQuery k(to);
      k.exec(
          QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
      while (k.next()) known << k.value(0).toString();
      k.finish();
      int done = 0;
      for (const QString& table : tables) {
        // Tables the installation does not know are left out.
        if (known.contains(table)) copyRows(from, to, table);
        report(10 + 80 * ++done / int(tables.size()));
      }
      copySequences(from, to);
      if (!to.commit()) result = Outcome::failure(archiveErrorText(to.lastError()));
    }
    to.close();
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

// The indexes of `wanted` that the archive lacks.
QList<SchemaIndex> missingIndexes(const QSqlDatabase& db, const QList<SchemaIndex>& wanted) {
  QList<SchemaIndex> missing;
  QSqlQuery q(db);
  q.prepare(
      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name = ? COLLATE NOCASE"));
  for (const SchemaIndex& index : wanted) {
    q.addBindValue(index.name);
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0) missing << index;
  }
  return missing;
}

bool createMissingIndexes(const QSqlDatabase& db, const QList<SchemaIndex>& wanted) {
  QSqlQuery q(db);
  for (const SchemaIndex& index : missingIndexes(db, wanted)) {
    if (!q.exec(index.sql)) return false;
  }
  return true;
}

}  // namespace

std::optional<qint64> countRows(const QSqlDatabase& db, const QString& table) {
  const ArchiveDamageWatch::Expected expected;
  const QString t = quotedName(table);
  QStringList counts{QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED").arg(t)};
  {
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? COLLATE NOCASE"));
    q.addBindValue(table);
    if (q.exec()) {
      while (q.next())
        counts << QStringLiteral("SELECT count(*) FROM %1 INDEXED BY %2")
                      .arg(t, quotedName(q.value(0).toString()));
    }
  }
  std::optional<qint64> most;
  for (const QString& sql : counts) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) continue;
    most = std::max(most.value_or(0), q.value(0).toLongLong());
  }
  return most;
}

TableCheck checkTable(const QSqlDatabase& db, const QString& table) {
  const ArchiveDamageWatch::Expected expected;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("PRAGMA quick_check(%1)").arg(quotedName(table))))
    return failedCheck(q.lastError());
  QStringList problems;
  while (q.next()) {
    const QString line = q.value(0).toString();
    if (line != QLatin1String("ok")) problems << line;
  }
  if (q.lastError().isValid()) return failedCheck(q.lastError());
  // The check's own lines are for the engine's people: the clerk reads what they mean.
  if (!problems.isEmpty()) return {TableState::Damaged, archiveErrorText(kCorrupt)};
  return {};
}

TableCheck probeTable(const QSqlDatabase& db, const QString& table) {
  const ArchiveDamageWatch::Expected expected;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quotedName(table))))
    return failedCheck(q.lastError());
  q.next();
  if (q.lastError().isValid()) return failedCheck(q.lastError());
  return {};
}

Outcome repairTable(Archive& archive, const QString& table, RepairProgress* progress, RepairReport* rows) {
  const ArchiveDamageWatch::Expected expected;
  RepairReport ignored;
  RepairReport& said = rows ? *rows : ignored;
  said = {};
  const auto report = [&](int percent) {
    if (progress) progress->progress(table, percent);
  };
  report(0);
  QSqlDatabase db = archive.database();
  if (!archive.isOpen()) {
    if (const Outcome o = archive.open(); !o) return o;
  }
  // Rebuilt table by table, an archive empty or unreadable as a whole would come out
  // empty, each table "repaired": its way back is the last backup.
  said.wholeDamage = wholeArchiveProblem(archive);
  if (!said.wholeDamage.isEmpty())
    return Outcome::failure(wholeDamageRepairText(archive.file(), said.wholeDamage));
  const std::optional<qint64> before = countRows(db, table);

  // Indexes first: a missing one is made again from the installation's structure,
  // a damaged one is rebuilt from its table.
  const QList<SchemaIndex> indexes = schemaIndexes(table);
  {
    QSqlQuery q(db);
    // Exclusive use: another program at work on the archive makes the repair fail.
    if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
      return Outcome::failure(failureText(table, q.lastError()));
    const bool done =
        createMissingIndexes(db, indexes) && q.exec(QStringLiteral("REINDEX %1").arg(quotedName(table)));
    QSqlQuery(db).exec(done ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
  }
  report(10);
  // A table whose indexes could not be made is rebuilt with the whole archive.
  if (checkTable(db, table).state == TableState::Sound && missingIndexes(db, indexes).isEmpty()) {
    said.tables = {TableRows{table, before, countRows(db, table).value_or(0)}};
    report(100);
    return Outcome::success();
  }

  // Rebuild: a fresh archive next to the damaged one, every readable row copied.
  QStringList names;
  {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT name FROM main.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")))
      return Outcome::failure(failureText(table, q.lastError()));
    while (q.next()) names << q.value(0).toString();
    if (q.lastError().isValid()) return Outcome::failure(failureText(table, q.lastError()));
  }
  // Every table of the structure is counted, those the damaged archive lacks too.
  for (const QString& name : Archive::tableNames())
    said.tables << TableRows{name, names.contains(name) ? countRows(db, name) : std::nullopt, 0};
  const QFileInfo info(archive.file());
  const QString fresh = info.dir().filePath(info.completeBaseName() + QStringLiteral("-riparazione.db"));
  QFile::remove(fresh);
  if (const Outcome made = createArchiveFile(fresh); !made)
    return Outcome::failure(failureText(table, made.message));

  Outcome result;
  {
    // Other programs are kept from writing while the rows are copied.
    QSqlQuery hold(db);
    if (!hold.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
      result = Outcome::failure(failureText(table, hold.lastError()));
    } else {
      result = copyArchive(db, fresh, names, report);
      if (!result) result = Outcome::failure(failureText(table, result.message));
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
  }
  if (!result) {
    QFile::remove(fresh);
    return result;
  }

  // Swap the files; the damaged one stays beside the archive as
  // <name>-danneggiato-<time>.db. The archive's name stays on a whole file at every
  // step: the damaged file takes a second name first, then the rebuilt one replaces it
  // in one step.
  archive.close();
  ArchiveReplacement swap(archive.file(), QStringLiteral("danneggiato"),
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
  if (!swap.keep()) {
    QFile::remove(fresh);
    archive.open();
    return Outcome::failure(failureText(table, swap.why()));
  }
  switch (swap.replaceBy(fresh)) {
    case ArchiveReplacement::Result::Replaced: break;
    case ArchiveReplacement::Result::NotRecorded:
      // The rebuilt archive is in use, but a power cut could still bring the damaged one back.
      said.keptCopy = swap.kept();
      archive.open();
      return Outcome::failure(QStringLiteral("La riparazione di %1 non è stata registrata sul disco: %2.\r"
                                             "Ripetere la riparazione.")
                                  .arg(QDir::toNativeSeparators(archive.file()), swap.why()));
    case ArchiveReplacement::Result::Unchanged:
      QFile::remove(fresh);
      archive.open();
      return Outcome::failure(failureText(table, swap.why()));
    case ArchiveReplacement::Result::Stranded:
      // Not connected again: the archive's journal may lie beside the kept name.
      QFile::remove(fresh);
      return Outcome::failure(failureText(table, swap.why()));
  }
  said.keptCopy = swap.kept();
  const Outcome reopened = archive.open();
  if (reopened) countAfter(archive.database(), said);
  report(100);
  return reopened;
}

}  // namespace pelorin
