/*
 * Samples pg_stat_activity for a fixed list of server processes on a background thread, and reads
 * pg_stat_wal on demand. The constructor starts run() at once. run() prepares one query, re-runs
 * it every 5 ms and counts each row's label in samples_ until stop_ is set. stop() joins the
 * thread before returning samples_, so the map is written only by the thread and read only after
 * the join. The static wal() opens its own connection under another name, waits for ended sessions
 * to leave pg_stat_activity, then reads the counters that Wal's operators subtract and sum across
 * runs.
 */
#include "ServerWaits.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <cstdio>

#include "support/TestServer.h"

namespace pelorin::test {

namespace {

// Builds a PostgreSQL array literal for the ANY(CAST(? AS integer[])) filters, e.g. {4711, 4712}
// gives "{4711,4712}"; an empty list gives "{}", which matches no process.
QString pidArray(const QList<int>& pids) {
  QStringList numbers;
  for (const int pid : pids) numbers << QString::number(pid);
  return u'{' + numbers.join(u',') + u'}';
}

// A connection of its own to the test's database, on the calling thread; closed and
// removed when `use` returns.
template <typename Use>
void withConnection(const QString& name, Use use) {
  {
    // The sampler and wal() use different connection names, so both can be open at the same time.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setConnectOptions(QStringLiteral("service=") + TestServer::service());
    if (db.open())
      use(db);
    else
      std::fprintf(stderr, "server's views not read: %s\n", qPrintable(db.lastError().text()));
    db.close();
  }
  // db lives in the inner scope so it is destroyed before removeDatabase; Qt warns if the
  // connection is still referenced.
  QSqlDatabase::removeDatabase(name);
}

// What a session is doing: the statement's first word (and a COPY's table) with its wait
// event while the server works on it; otherwise its state.
QString label(const QString& state, const QString& type, const QString& event, const QString& query) {
  // This check comes before the general non-active case so that this state gets its own label.
  if (state == QLatin1String("idle in transaction"))
    return QStringLiteral("(idle in transaction: the desk works)");
  if (state != QLatin1String("active")) return QStringLiteral("(%1)").arg(state);
  // simplified() collapses newlines and runs of spaces, so the first word is the keyword: "copy
  // uiu (a) from stdin" with no wait type gives "COPY UIU · working".
  const QStringList words = query.simplified().split(u' ');
  QString statement = words.value(0).toUpper();
  if (statement == QLatin1String("COPY")) statement += u' ' + words.value(1).toUpper();
  return statement + QStringLiteral(" · ") +
         (type.isEmpty() ? QStringLiteral("working") : type + u'/' + event);
}

}  // namespace

ServerWaits::ServerWaits(QList<int> sessions) : sessions_(std::move(sessions)) {
  // thread_ is declared last, so sessions_, stop_ and samples_ are already built when run()
  // starts.
  thread_ = std::thread([this] { run(); });
}

// The destructor also stops the thread; a second stop() finds the thread no longer joinable and
// only returns samples_.
ServerWaits::~ServerWaits() { stop(); }

QMap<QString, qint64> ServerWaits::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  return samples_;
}

void ServerWaits::run() {
  withConnection(QStringLiteral("server-waits-sampler"), [this](QSqlDatabase& db) {
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT state, wait_event_type, wait_event, query FROM pg_stat_activity "
                       "WHERE pid = ANY(CAST(? AS integer[]))"));
    // The array is bound once, and the same prepared query is re-executed on every pass.
    query.bindValue(0, pidArray(sessions_));
    while (!stop_) {
      // A failed query ends the thread early; the samples counted so far are kept.
      if (!query.exec()) {
        std::fprintf(stderr, "pg_stat_activity: %s\n", qPrintable(query.lastError().text()));
        return;
      }
      while (query.next())
        ++samples_[label(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString())];
      // Each pass adds one count per session still listed, so the counts are passes, not
      // durations.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
}

// fsync is kept from the later reading.
ServerWaits::Wal ServerWaits::Wal::operator-(const Wal& before) const {
  Wal d = *this;
  d.bytes -= before.bytes;
  d.records -= before.records;
  d.writes -= before.writes;
  d.syncs -= before.syncs;
  d.buffersFull -= before.buffersFull;
  d.writeMs -= before.writeMs;
  d.syncMs -= before.syncMs;
  return d;
}

ServerWaits::Wal& ServerWaits::Wal::operator+=(const Wal& more) {
  bytes += more.bytes;
  records += more.records;
  writes += more.writes;
  syncs += more.syncs;
  buffersFull += more.buffersFull;
  writeMs += more.writeMs;
  syncMs += more.syncMs;
  // fsync is not summed: it takes the latest reading.
  fsync = more.fsync;
  return *this;
}

ServerWaits::Wal ServerWaits::wal(const QList<int>& endedSessions) {
  Wal wal;
  withConnection(QStringLiteral("server-waits-wal"), [&](QSqlDatabase& db) {
    QSqlQuery query(db);
    // A session's counts reach pg_stat_wal as it ends, before it leaves pg_stat_activity.
    QElapsedTimer waited;
    waited.start();
    query.prepare(
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ANY(CAST(? AS integer[]))"));
    query.bindValue(0, pidArray(endedSessions));
    // The wait ends on the first of: no sessions given, 10 s gone, a failed or empty query, or
    // none of the sessions still listed.
    while (!endedSessions.isEmpty() && waited.elapsed() < 10000 && query.exec() && query.next() &&
           query.value(0).toInt() > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // bytes is the LSN's distance from 0/0, so the difference of two readings is the WAL written
    // between them. If the query fails, the default Wal is returned.
    if (query.exec(QStringLiteral(
            "SELECT pg_wal_lsn_diff(pg_current_wal_lsn(), '0/0'), wal_records, wal_write, wal_sync, "
            "wal_buffers_full, wal_write_time, wal_sync_time, current_setting('fsync') = 'on' FROM "
            "pg_stat_wal")) &&
        query.next())
      wal = {query.value(0).toDouble(),   query.value(1).toLongLong(), query.value(2).toLongLong(),
             query.value(3).toLongLong(), query.value(4).toLongLong(), query.value(5).toDouble(),
             query.value(6).toDouble(),   query.value(7).toBool()};
  });
  return wal;
}

}  // namespace pelorin::test
