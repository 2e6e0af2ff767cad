#include "desk/core/archive/whole/ServerSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

#include <vector>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/archive/ServerPieces.h"
#include "desk/core/archive/ServerRestoreMark.h"
#include "desk/core/archive/ServerSettings.h"
#include "desk/core/archive/SideConnection.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// Rows read from the server at a time: a page of attachments is held in memory, never a
// whole table of them.
constexpr int kPageRows = 200;

// A table as the archive file's structure gives it.
struct Table {
  QString name;
  QString key;
  QStringList columns;
  QList<int> kinds;  // the declared types, as Qt reads them
  qsizetype keyAt = -1;
};

Table tableOf(const QSqlDatabase& file, const QString& name) {
  Table t{name, file.primaryIndex(name).fieldName(0), {}, {}};
  const QSqlRecord record = file.record(name);
  for (int i = 0; i < record.count(); ++i) {
    t.columns << record.fieldName(i);
    t.kinds << record.field(i).metaType().id();
  }
  t.keyAt = t.columns.indexOf(t.key);
  return t;
}

QSqlError runOn(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
  ArchiveQuery q(db);
  if (values.isEmpty()) return q.exec(sql) ? QSqlError() : q.lastError();
  q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  return q.exec() ? QSqlError() : q.lastError();
}

// The server's key counter of a table: the last key it gave (0 before the first). The
// counter is read as it stands now, not as the snapshot saw it: never less than any key of
// the snapshot, which is all the file needs.
QString counterQuery() {
  return QStringLiteral(
      "SELECT coalesce(s.last_value, 0) FROM pg_sequences s "
      "WHERE format('%I.%I', s.schemaname, s.sequencename)::regclass = pg_get_serial_sequence(?, "
      "?)::regclass");
}

// The same counter moved to the highest of: the file's counter, the highest key in the
// table, and where it stands; never back, and not at all while all three are nothing.
QString counterMoveQuery(const Table& t) {
  return QStringLiteral(
             "SELECT setval(x.seq, x.top) FROM (SELECT q.seq, greatest(CAST(? AS bigint), "
             "coalesce((SELECT max(%2) FROM %1), 0), coalesce(s.last_value, 0)) AS top "
             "FROM (SELECT pg_get_serial_sequence(?, ?)::regclass AS seq) AS q LEFT JOIN pg_sequences s "
             "ON format('%I.%I', s.schemaname, s.sequencename)::regclass = q.seq) AS x WHERE x.top > 0")
      .arg(t.name, t.key);
}

// The file keeps what the server keeps; a text stored where bytes belong (or bytes where a
// text does), which the file allows and the server does not, goes as its bytes.
QVariant forServer(const QVariant& value, int kind) {
  if (value.isNull()) return value;
  if (kind == QMetaType::QByteArray && value.typeId() != QMetaType::QByteArray)
    return value.toString().toUtf8();
  if (kind == QMetaType::QString && value.typeId() == QMetaType::QByteArray)
    return QString::fromUtf8(value.toByteArray());
  return value;
}

// The server's own step for a cause that no repeat mends (its time limit, the role's
// rights), as a sentence; empty for the others.
QString ownStep(const QSqlError& error) {
  const QString code = error.nativeErrorCode();
  if (code != serverTimeLimitCode() && code != QLatin1String("42501") &&
      !code.startsWith(QLatin1String("28")))
    return {};
  return ownSentence(archiveErrorText(error).section(u'\r', 1));
}

// The steps both ways share: the first failure, kept, and the rows carried.
class Transfer {
 public:
  explicit Transfer(const RowTransferWatch& watch) : watch_(watch) {}

 protected:
  bool failed(bool atServer, const QSqlError& error, const QString& step) {
    if (result_) {
      result_.write = ArchiveWrite::NotDone;
      result_.atServer = atServer;
      result_.cause = archiveFailureCause(error, ArchiveAdvice::Left);
      if (atServer) result_.advice = ownStep(error);
      const QString code = error.nativeErrorCode();
      // One line of the log, whatever lines the server wrote.
      result_.logged = QStringLiteral("%1: %2%3")
                           .arg(step, error.text().simplified(),
                                code.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(code));
    }
    return false;
  }
  bool failedWith(bool atServer, const QString& cause, const QString& logged, const QString& advice = {}) {
    if (result_) result_ = {ArchiveWrite::NotDone, atServer, cause, advice, logged};
    return false;
  }
  void reached(qint64 rows) {
    done_ += rows;
    if (watch_.rows) watch_.rows(done_, total_);
  }
  void tableDone(const QString& table) const {
    if (watch_.tableDone) watch_.tableDone(table);
  }
  // Counts every table's rows on `db` into the total.
  bool countRows(const QSqlDatabase& db, bool atServer) {
    for (const QString& table : archiveTableNames()) {
      ArchiveQuery q(db);
      if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) || !q.next())
        return failed(atServer, q.lastError(), QStringLiteral("conteggio delle righe di %1").arg(table));
      total_ += q.value(0).toLongLong();
    }
    reached(0);
    return true;
  }

  const RowTransferWatch& watch_;
  RowTransfer result_;
  qint64 done_ = 0;
  qint64 total_ = 0;
};

class ServerToFile : Transfer {
 public:
  ServerToFile(const QSqlDatabase& server, const QString& file, const RowTransferWatch& watch)
      : Transfer(watch), server_(server), file_(file) {}

  RowTransfer run() {
    if (QFileInfo::exists(file_)) {
      failedWith(false, QStringLiteral("il file %1 esiste già").arg(QDir::toNativeSeparators(file_)),
                 QStringLiteral("la copia %1 esiste già").arg(file_));
      return result_;
    }
    QSqlError refused;
    if (const Outcome made = createArchiveFile(file_, QString(), &refused); !made) {
      // The cause the archive gave (a full disk, a folder it may not write), the clerk's
      // words; the whole message to the log.
      if (refused.isValid())
        failed(false, refused, QStringLiteral("creazione della copia: ") + made.message);
      else
        failedWith(false, made.message, made.message);
      return result_;
    }
    if (copy() && onDisk()) return result_;
    QFile::remove(file_);
    for (const QString& side : archiveSideSuffixes()) QFile::remove(file_ + side);
    return result_;
  }

 private:
  bool copy() {
    const SideConnection out(file_, SideConnection::Mode::ReadWrite, QLatin1String("server-rows"));
    QSqlDatabase file = out.db();
    if (!file.open()) return failed(false, file.lastError(), QStringLiteral("apertura della copia"));
    ArchiveTransaction read(server_);
    if (!read.begin()) return failed(true, read.error(), QStringLiteral("inizio della lettura"));
    // Before any statement of the transaction: one snapshot for all that follows.
    if (const QSqlError e =
            runOn(server_, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        e.isValid())
      return failed(true, e, QStringLiteral("istantanea dell'archivio"));
    if (!countRows(server_, true)) return false;
    ArchiveTransaction write(file);
    if (!write.begin()) return failed(false, write.error(), QStringLiteral("scrittura della copia"));
    for (const QString& name : archiveTableNames()) {
      const Table t = tableOf(file, name);
      if (!copyTable(file, t) || !copyCounter(file, t)) return false;
      tableDone(name);
    }
    if (write.commit() != ArchiveWrite::Done)
      return failed(false, write.error(), QStringLiteral("registrazione della copia"));
    read.rollback();  // nothing written: its end changes nothing
    return true;
  }

  bool copyTable(const QSqlDatabase& file, const Table& t) {
    const QString columns = t.columns.join(QStringLiteral(", "));
    const QString select = QStringLiteral("SELECT %1 FROM %2 ").arg(columns, t.name);
    const QString page = QStringLiteral(" ORDER BY %1 LIMIT %2").arg(t.key).arg(kPageRows);
    ArchiveQuery first(server_);
    first.setForwardOnly(true);
    first.prepare(select + page);
    ArchiveQuery next(server_);
    next.setForwardOnly(true);
    next.prepare(select + QStringLiteral("WHERE %1 > ?").arg(t.key) + page);
    ArchiveQuery insert(file);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                       .arg(t.name, columns, QStringLiteral(", ?").repeated(t.columns.size() - 1)));
    const QString step = QStringLiteral("copia della tabella %1").arg(t.name);
    ArchiveQuery* read = &first;
    for (;;) {
      if (!read->exec()) return failed(true, read->lastError(), step);
      int rows = 0;
      while (read->next()) {
        for (int i = 0; i < t.columns.size(); ++i) insert.bindValue(i, read->value(i));
        if (!insert.exec()) return failed(false, insert.lastError(), step);
        next.bindValue(0, read->value(int(t.keyAt)));
        ++rows;
      }
      if (read->lastError().isValid()) return failed(true, read->lastError(), step);
      read->finish();
      reached(rows);
      if (rows < kPageRows) return true;
      read = &next;
    }
  }

  // The file's counter past the server's, and past every key the file now holds.
  bool copyCounter(const QSqlDatabase& file, const Table& t) {
    const QString step = QStringLiteral("contatore delle chiavi di %1").arg(t.name);
    ArchiveQuery q(server_);
    q.prepare(counterQuery());
    q.addBindValue(t.name.toLower());
    q.addBindValue(t.key.toLower());
    if (!q.exec()) return failed(true, q.lastError(), step);
    const qlonglong counter = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (counter <= 0) return true;
    QSqlError e = runOn(file, QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                        {counter, t.name, counter});
    if (!e.isValid())
      e = runOn(file,
                QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? "
                               "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                {t.name, counter, t.name});
    return !e.isValid() || failed(false, e, step);
  }

  // The file's bytes, then its name in its folder, on the disk before it is vouched for.
  bool onDisk() {
    int error = disk::syncFile(file_);
    if (!error) error = disk::syncFolder(QFileInfo(file_).absolutePath());
    if (!error) return true;
    return failedWith(
        false, fileWriteErrorText(error),
        QStringLiteral("copia dell'archivio non scritta sul disco: %1").arg(systemErrorText(error)));
  }

  const QSqlDatabase& server_;
  const QString& file_;
};

class FileToServer : Transfer {
 public:
  FileToServer(const QSqlDatabase& server, const QString& file, const RowTransferWatch& watch)
      : Transfer(watch), server_(server), file_(file) {}

  RowTransfer run() {
    const SideConnection in(file_, SideConnection::Mode::ReadOnly, QLatin1String("server-rows"));
    QSqlDatabase file = in.db();
    if (!file.open()) {
      failed(false, file.lastError(), QStringLiteral("apertura del salvataggio"));
      return result_;
    }
    if (!readTables(file) || !readCounters(file) || !countRows(file, false)) return result_;
    ArchiveTransaction replace(server_);
    if (!replace.begin()) {
      failed(true, replace.error(), QStringLiteral("inizio della sostituzione"));
      return result_;
    }
    QString mark;
    if (!emptyTables() || !fillTables(file) || !markRestore(&mark))
      return result_;  // rolled back as `replace` ends
    const ArchiveWrite write = replace.commit({restoreMarkTableName(), QStringLiteral("SEGNO"), mark});
    // This desk's own restore is no other's: its connection knows the mark it left.
    if (ConnectionState* state = connectionState(server_)) {
      if (write == ArchiveWrite::Done)
        state->knowRestoreMark(mark);
      else if (write == ArchiveWrite::Unknown)
        state->alsoKnowRestoreMark(mark);
    }
    if (write != ArchiveWrite::Done) {
      failed(true, replace.error(), QStringLiteral("conferma della sostituzione"));
      result_.write = write;
    }
    return result_;
  }

 private:
  bool readCounters(const QSqlDatabase& file) {
    ArchiveQuery q(file);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence")))
      return failed(false, q.lastError(), QStringLiteral("contatori delle chiavi del salvataggio"));
    while (q.next()) counters_.insert(q.value(0).toString().toUpper(), q.value(1).toLongLong());
    return true;
  }

  // The desks whose sessions ended meanwhile learn of the restore by it (ServerRestoreMark.h).
  // The role refused the mark's table (it may not make it, or write it): the install tool
  // gives it, and its rights, whatever is repeated here.
  bool markRestore(QString* mark) {
    const QSqlError e = changeRestoreMark(server_, mark);
    if (!e.isValid()) return true;
    failed(true, e, QStringLiteral("segno del ripristino"));
    if (e.nativeErrorCode() == QLatin1String("42501")) result_.advice = restoreMarkToolStep(server_);
    return false;
  }

  // The archive's tables as the file's structure gives them, each with its key.
  bool readTables(const QSqlDatabase& file) {
    for (const QString& name : archiveTableNames()) {
      tables_.push_back(tableOf(file, name));
      if (tables_.back().keyAt < 0)
        return failedWith(false,
                          QStringLiteral("nel salvataggio la tabella %1 non ha la sua chiave").arg(name),
                          QStringLiteral("tabella %1 senza chiave nel salvataggio").arg(name));
    }
    return true;
  }

  // Emptied row by row, not truncated: nothing restarts a counter, and no other session's
  // reading waits on it. In pieces, as the rows go in (ServerPieces.h).
  bool emptyTables() {
    for (const Table& t : tables_) {
      if (const QSqlError e = deleteInPieces(server_, t.name, t.key); e.isValid())
        return failed(true, e, QStringLiteral("svuotamento della tabella %1").arg(t.name));
    }
    return true;
  }

  bool fillTables(const QSqlDatabase& file) {
    for (const Table& t : tables_) {
      if (!fillTable(file, t) || !moveCounter(t)) return false;
      tableDone(t.name);
    }
    return true;
  }

  // The rows go in pieces, each answered before the next: neither the office's time limit on
  // a statement nor a server that stops reading for a while cuts the restore of a large table.
  bool fillTable(const QSqlDatabase& file, const Table& t) {
    const QString step = QStringLiteral("copia della tabella %1").arg(t.name);
    ArchiveQuery read(file);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                       .arg(t.columns.join(QStringLiteral(", ")), t.name, t.key)))
      return failed(false, read.lastError(), step);
    qint64 told = 0;
    ServerPieces pieces(server_, t.name, t.columns, t.keyAt, [this, &told](qint64 sent) {
      reached(sent - told);
      told = sent;
    });
    QVariantList row;
    while (read.next()) {
      row.clear();
      for (int i = 0; i < t.columns.size(); ++i) row << forServer(read.value(i), t.kinds[i]);
      if (const qsizetype at = textWithNul(row); at >= 0) return nulRefused(t, at, row);
      if (!pieces.add(row)) return failed(true, pieces.error(), step);
    }
    if (read.lastError().isValid()) return failed(false, read.lastError(), step);
    return pieces.finish() || failed(true, pieces.error(), step);
  }

  // The file takes a text holding a NUL byte, the server never does: the backup cannot go
  // onto the server as it is, whatever is tried again.
  static qsizetype textWithNul(const QVariantList& row) {
    for (qsizetype i = 0; i < row.size(); ++i)
      if (row[i].typeId() == QMetaType::QString && row[i].toString().contains(QChar(0))) return i;
    return -1;
  }
  bool nulRefused(const Table& t, qsizetype at, const QVariantList& row) {
    const QString key = row.value(t.keyAt).toString();
    return failedWith(
        false,
        QStringLiteral(
            "nella tabella %1 del salvataggio il campo %2 della riga %3 contiene un carattere nullo, "
            "che l'archivio sul server non ammette")
            .arg(t.name, t.columns[at].toUpper(), key),
        QStringLiteral("carattere nullo nel campo %1.%2 della riga %3 del salvataggio")
            .arg(t.name, t.columns[at].toUpper(), key),
        QStringLiteral(
            "Questo salvataggio non può essere ripristinato sul server: sceglierne un altro, oppure "
            "chiamare l'assistenza."));
  }

  // Not undone by a rollback: a counter moved ahead and left there gives no key twice.
  bool moveCounter(const Table& t) {
    const QSqlError e =
        runOn(server_, counterMoveQuery(t), {counters_.value(t.name, 0), t.name.toLower(), t.key.toLower()});
    return !e.isValid() || failed(true, e, QStringLiteral("contatore delle chiavi di %1").arg(t.name));
  }

  const QSqlDatabase& server_;
  const QString& file_;
  std::vector<Table> tables_;
  QHash<QString, qlonglong> counters_;
};

}  // namespace

RowTransfer copyServerToFile(const QSqlDatabase& server, const QString& file, const RowTransferWatch& watch) {
  return ServerToFile(server, file, watch).run();
}

RowTransfer replaceServerRows(const QSqlDatabase& server, const QString& file,
                              const RowTransferWatch& watch) {
  return FileToServer(server, file, watch).run();
}

}  // namespace pelorin
