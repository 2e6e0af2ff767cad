#include "desk/core/archive/whole/ArchiveRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <functional>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveFolderSync.h"
#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveReplacement.h"
#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/SideConnection.h"
#include "desk/core/archive/whole/ArchiveWholeCheck.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// SQLite's primary result codes for a damaged file.
constexpr int kIoErr = 10;
constexpr int kCorrupt = 11;
constexpr int kTooBig = 18;
constexpr int kConstraint = 19;
constexpr int kMismatch = 20;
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

// The heading on a line of its own, then the cause as a sentence: no chain of colons.
QString failureText(const QString& table, const QString& why) {
  return repairFailedHeading(table) + u'\r' + ownSentence(why);
}

QString failureText(const QString& table, const QSqlError& why) {
  return failureText(table, archiveErrorText(why));
}

// The rows of each table after the rebuild; tables the damaged archive lacked were
// seen to hold nothing.
void countAfter(const QSqlDatabase& db, RepairReport& report) {
  for (TableRows& t : report.tables) t.after = countRows(db, t.table).value_or(0);
}

// Errors of one row that cost only that row; any other stops the rebuild.
bool costsOnlyTheRow(const QSqlError& e) {
  const int code = archiveErrorCode(e);
  return code == kConstraint || code == kMismatch || code == kTooBig;
}

// Copies the rows of one table that can be read from `from` into `to`. Rows are
// read from each end of the table up to the damage, so a spoilt page in the
// middle costs only its own rows. The error that stopped it (a full disk).
QSqlError copyRows(const QSqlDatabase& from, QSqlDatabase& to, const QString& table) {
  const QString t = quotedName(table);
  ArchiveQuery insert(to);
  bool prepared = false;
  for (const char* order : {"ASC", "DESC"}) {
    ArchiveQuery read(from);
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
        if (!prepared) return {};  // columns the installation does not know: the rows count as lost
      }
      for (int i = 0; i < r.count(); ++i) insert.bindValue(i, r.value(i));
      if (!insert.exec() && !costsOnlyTheRow(insert.lastError())) return insert.lastError();
    }
  }
  return {};
}

// Keys keep counting from where they were, so none is given twice.
void copySequences(const QSqlDatabase& from, QSqlDatabase& to) {
  ArchiveQuery read(from);
  if (!read.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence"))) return;
  ArchiveQuery update(to);
  update.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"));
  ArchiveQuery insert(to);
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

// The installation's structure, then the readable rows of `tables` and the keys'
// counters: one transaction on the fresh archive.
QSqlError fillRebuilt(const QSqlDatabase& from, QSqlDatabase& to, const QStringList& tables,
                      const std::function<void(int)>& report) {
  ArchiveQuery q(to);
  for (const QString& statement : splitSqlStatements(archiveSchema()))
    if (!q.exec(statement)) return q.lastError();
  QStringList known;
  if (!q.exec(
          QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")))
    return q.lastError();
  while (q.next()) known << q.value(0).toString();
  q.finish();
  int done = 0;
  for (const QString& table : tables) {
    // Tables the installation does not know are left out.
    if (known.contains(table))
      if (const QSqlError e = copyRows(from, to, table); e.isValid()) return e;
    report(10 + 80 * ++done / int(tables.size()));
  }
  copySequences(from, to);
  return {};
}

// A fresh archive at `freshFile` filled with what can be read of the damaged one; the
// cause when it could not be made, and then nothing of it is committed.
QString rebuildInto(const QSqlDatabase& from, const QString& freshFile, const QStringList& tables,
                    const std::function<void(int)>& report) {
  const SideConnection side(freshFile, SideConnection::Mode::ReadWrite, QLatin1String("repair"));
  QString failed;
  {
    QSqlDatabase to = side.db();
    QSqlError error = side.open();
    if (!error.isValid()) error = makeCommitsDurable(to);
    {
      // Committed but not confirmed by the disk is rebuilt: the file is synced whole
      // before it takes the archive's name.
      ArchiveTransaction transaction(to);
      if (!error.isValid() && !transaction.begin()) error = transaction.error();
      if (!error.isValid()) error = fillRebuilt(from, to, tables, report);
      if (!error.isValid() && transaction.commit() == ArchiveWrite::NotDone) error = transaction.error();
      if (error.isValid()) failed = archiveErrorText(error);
    }
    to.close();
  }
  return failed;
}

// The rebuilt archive's file and its side files, made by the repair alone.
void removeRebuilt(const QString& fresh) {
  QFile::remove(fresh);
  for (const QString& side : archiveSideSuffixes()) QFile::remove(fresh + side);
}

// The indexes of `wanted` that the archive lacks.
QList<SchemaIndex> missingIndexes(const QSqlDatabase& db, const QList<SchemaIndex>& wanted) {
  QList<SchemaIndex> missing;
  ArchiveQuery q(db);
  q.prepare(
      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name = ? COLLATE NOCASE"));
  for (const SchemaIndex& index : wanted) {
    q.addBindValue(index.name);
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0) missing << index;
  }
  return missing;
}

bool createMissingIndexes(const QSqlDatabase& db, const QList<SchemaIndex>& wanted) {
  ArchiveQuery q(db);
  for (const SchemaIndex& index : missingIndexes(db, wanted)) {
    if (!q.exec(index.sql)) return false;
  }
  return true;
}

}  // namespace

QString repairFailedHeading(const QString& table) {
  return QStringLiteral("Riparazione della tabella %1 non riuscita.").arg(table);
}

std::optional<qint64> countRows(const QSqlDatabase& db, const QString& table) {
  const ArchiveDamageWatch::Expected expected;
  const QString t = quotedName(table);
  QStringList counts{QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED").arg(t)};
  {
    ArchiveQuery q(db);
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
    ArchiveQuery q(db);
    if (!q.exec(sql) || !q.next()) continue;
    most = std::max(most.value_or(0), q.value(0).toLongLong());
  }
  return most;
}

TableCheck checkTable(const QSqlDatabase& db, const QString& table) {
  const ArchiveDamageWatch::Expected expected;
  ArchiveQuery q(db);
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
  ArchiveQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quotedName(table))))
    return failedCheck(q.lastError());
  q.next();
  if (q.lastError().isValid()) return failedCheck(q.lastError());
  return {};
}

namespace {

// Indexes first: a missing one is made again from the installation's structure, a
// damaged one is rebuilt from its table. Exclusive use: another program at work on the
// archive makes the repair fail.
Outcome rebuildIndexes(const QSqlDatabase& db, const QString& table, const QList<SchemaIndex>& indexes) {
  ArchiveTransaction transaction(db);
  if (!transaction.begin(ArchiveTransaction::Lock::Exclusive))
    return Outcome::failure(failureText(table, transaction.error()));
  ArchiveQuery q(db);
  if (createMissingIndexes(db, indexes) && q.exec(QStringLiteral("REINDEX %1").arg(quotedName(table))))
    transaction.commit();
  return Outcome::success();
}

// A fresh archive next to the damaged one, every readable row copied; `said` learns
// the rows of each table before.
Outcome rebuildArchive(Archive& archive, const QString& table, const QString& fresh, RepairReport& said,
                       const std::function<void(int)>& report) {
  const QSqlDatabase db = archive.database();
  QStringList names;
  {
    ArchiveQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT name FROM main.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")))
      return Outcome::failure(failureText(table, q.lastError()));
    while (q.next()) names << q.value(0).toString();
    if (q.lastError().isValid()) return Outcome::failure(failureText(table, q.lastError()));
  }
  // Every table of the structure is counted, those the damaged archive lacks too.
  for (const QString& name : archiveTableNames())
    said.tables << TableRows{name, names.contains(name) ? countRows(db, name) : std::nullopt, 0};
  // What a killed repair left is no part of this one.
  removeRebuilt(fresh);
  // Other programs are kept from writing while the rows are copied.
  ArchiveTransaction hold(db);
  if (!hold.begin(ArchiveTransaction::Lock::Immediate))
    return Outcome::failure(failureText(table, hold.error()));
  const QString failed =
      disk::nameTaken(fresh) ? fileWriteErrorText(EEXIST) : rebuildInto(db, fresh, names, report);
  hold.rollback();
  if (failed.isEmpty()) return Outcome::success();
  removeRebuilt(fresh);
  return Outcome::failure(failureText(
      table, QStringLiteral("impossibile costruire l'archivio riparato nella cartella dei dati %1: %2")
                 .arg(QDir::toNativeSeparators(QFileInfo(archive.file()).absolutePath()), failed)));
}

// The rebuilt file takes the archive's name, and the damaged one stays beside it as
// <name>-danneggiato-<time>.db. The archive's name stays on a whole file at every step:
// the damaged file takes a second name first, then the rebuilt one replaces it in one
// step.
Outcome swapInRebuilt(Archive& archive, const QString& table, const QString& fresh, const QDateTime& now,
                      RepairReport& said) {
  using Result = ArchiveReplacement::Result;
  archive.close();
  ArchiveReplacement swap(archive.file(), kDamagedLabel, now);
  switch (swap.keep() ? swap.replaceBy(fresh) : Result::Unchanged) {
    case Result::Replaced: break;
    case Result::NotRecorded:
      // The rebuilt archive is in use, but a power cut could still bring the damaged one back.
      said.notRecorded = swap.why();
      said.dataFolder = QDir::toNativeSeparators(QFileInfo(archive.file()).absolutePath());
      break;
    case Result::Unchanged:
      removeRebuilt(fresh);
      archive.open();
      return Outcome::failure(failureText(table, swap.why()));
    case Result::Stranded:
      // Not connected again: the archive's journal lies beside the kept name. The
      // stranded words tell the swap's failure and what to do.
      removeRebuilt(fresh);
      return Outcome::failure(repairFailedHeading(table) + u'\r' + strandedText(archive.file()));
  }
  said.keptCopy = swap.kept();
  const Outcome reopened = archive.open();
  if (reopened) countAfter(archive.database(), said);
  return reopened;
}

}  // namespace

QString serverRepairRefusal(const Archive& archive) {
  return QStringLiteral(
             "La riparazione riguarda solo l'archivio dei dati in un file.\rL'archivio dei dati è sul server "
             "(%1): delle sue tabelle si occupa il server stesso, e il programma non ha nulla da "
             "riparare.\rSe un'operazione segnala che l'archivio sul server risulta danneggiato, "
             "rivolgersi a chi gestisce il server dell'archivio.")
      .arg(archive.place().text());
}

Outcome repairTable(Archive& archive, const QString& table, const QDateTime& now, RepairProgress* progress,
                    RepairReport* rows) {
  const ArchiveDamageWatch::Expected expected;
  RepairReport ignored;
  RepairReport& said = rows ? *rows : ignored;
  said = {};
  const auto report = [&](int percent) {
    if (progress) progress->progress(table, percent);
  };
  // The server keeps its tables whole: nothing of this is for it, whoever asks.
  if (archive.kind() == ArchiveKind::Server) return Outcome::failure(serverRepairRefusal(archive));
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
  const QList<SchemaIndex> indexes = schemaIndexes(table);
  if (const Outcome o = rebuildIndexes(db, table, indexes); !o) return o;
  report(10);
  // A table whose indexes could not be made is rebuilt with the whole archive.
  if (checkTable(db, table).state == TableState::Sound && missingIndexes(db, indexes).isEmpty()) {
    said.tables = {TableRows{table, before, countRows(db, table).value_or(0)}};
    report(100);
    return Outcome::success();
  }
  const QFileInfo info(archive.file());
  const QString fresh = info.dir().filePath(info.completeBaseName() + QStringLiteral("-riparazione.db"));
  if (const Outcome built = rebuildArchive(archive, table, fresh, said, report); !built) return built;
  const Outcome swapped = swapInRebuilt(archive, table, fresh, now, said);
  if (swapped) report(100);
  return swapped;
}

}  // namespace pelorin
