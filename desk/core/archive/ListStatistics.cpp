#include "desk/core/archive/ListStatistics.h"

#include <QObject>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ArchiveWaits.h"
#include "desk/core/archive/ConnectionState.h"

namespace pelorin {

namespace {

using Clock = std::chrono::steady_clock;

// The tables the lists read, named by the program (never by what the server answered).
const char* const kListed[] = {"PACCHETTI", "ORVEL", "UIU", "DM", "SC"};

// Those never measured or grown by more than a tenth since: the planner scales the last
// figures by a table's size.
const char* const kDue =
    "SELECT relname FROM pg_class WHERE oid = ANY(CAST($1 AS regclass[])) AND (reltuples < 0 OR "
    "pg_relation_size(oid) > relpages * 1.1 * current_setting('block_size')::bigint)";

// How often a wait on the server looks whether the desk is closing.
constexpr std::chrono::milliseconds kLookEvery{50};

// The archive's connection as libpq made it (its keys and values, the service's options
// and the program's bounds on the network among them), and where it is, for the log.
struct Asked {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  QString place;
};

// What the desk's thread and the measuring thread share; kept by both, so that a thread
// left to end by itself never meets freed memory.
struct Shared {
  std::mutex lock;
  std::condition_variable changed;
  bool asked = false;  // asked since the thread last took the work
  bool ended = false;  // the thread has let go
  std::atomic<bool> stopped{false};
  Asked what;
};

void tell(const Shared& shared, const Asked& asked, const QString& text, const char* state = nullptr) {
  if (shared.stopped) return;  // the desk is closing: its log is no concern of this work now
  logArchiveError(QSqlError(QString(), text.trimmed(), QSqlError::StatementError,
                            state ? QString::fromLatin1(state) : QString()),
                  QStringLiteral("Statistiche delle tabelle degli elenchi lasciate all'aggiornamento "
                                 "automatico del server dopo la lettura di una fornitura (%1)")
                      .arg(asked.place));
}

enum class Ready { Yes, Stopped, Late, Failed };

// Waits until `conn`'s socket is ready for `events`, looking every kLookEvery whether the
// desk is closing.
Ready waitFor(PGconn* conn, short events, const Shared& shared, Clock::time_point deadline) {
  for (;;) {
    if (shared.stopped) return Ready::Stopped;
    if (Clock::now() >= deadline) return Ready::Late;
    pollfd socket{PQsocket(conn), events, 0};
    if (socket.fd < 0) return Ready::Failed;
    const int seen = ::poll(&socket, 1, int(kLookEvery.count()));
    if (seen > 0) return Ready::Yes;
    if (seen < 0 && errno != EINTR) return Ready::Failed;
  }
}

// The office's bound on making a connection where its service sets one, else the program's:
// libpq leaves it to whoever makes a connection step by step.
Clock::duration connectWait(const Asked& asked) {
  for (size_t i = 0; i < asked.keys.size(); ++i)
    if (asked.keys[i] == "connect_timeout" && std::atoi(asked.values[i].c_str()) > 0)
      return std::chrono::seconds(std::max(2, std::atoi(asked.values[i].c_str())));
  return kServerConnectWait;
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The last result of the statement sent on `conn`; null when the connection failed, or the
// desk is closing (`stopped` then).
Result answerOf(PGconn* conn, const Shared& shared, bool* stopped) {
  Result last(nullptr, &PQclear);
  for (;;) {
    while (PQisBusy(conn)) {
      const Ready ready = waitFor(conn, POLLIN, shared, Clock::time_point::max());
      if (ready == Ready::Stopped) *stopped = true;
      if (ready != Ready::Yes || !PQconsumeInput(conn)) return Result(nullptr, &PQclear);
    }
    PGresult* next = PQgetResult(conn);
    if (!next) return last;
    last.reset(next);
  }
}

// Connects as `asked` says; false when the desk is closing or the connection failed (told).
bool connect(PGconn* conn, const Asked& asked, const Shared& shared) {
  if (PQstatus(conn) == CONNECTION_BAD) {
    tell(shared, asked, QString::fromUtf8(PQerrorMessage(conn)));
    return false;
  }
  const Clock::time_point deadline = Clock::now() + connectWait(asked);
  PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
  while (polling != PGRES_POLLING_OK) {
    if (polling == PGRES_POLLING_FAILED) {
      tell(shared, asked, QString::fromUtf8(PQerrorMessage(conn)));
      return false;
    }
    const Ready ready = waitFor(conn, polling == PGRES_POLLING_READING ? POLLIN : POLLOUT, shared, deadline);
    if (ready == Ready::Stopped) return false;
    if (ready != Ready::Yes) {
      tell(shared, asked, QStringLiteral("nessuna risposta dal server entro il tempo di collegamento"));
      return false;
    }
    polling = PQconnectPoll(conn);
  }
  return true;
}

// The figures due, measured on a connection of this work's own. The connection is closed
// however it ends: while a statement runs, the server ends that statement's work by itself.
void measure(const Asked& asked, const Shared& shared) {
  std::vector<const char*> keys, values;
  for (size_t i = 0; i < asked.keys.size(); ++i) {
    keys.push_back(asked.keys[i].c_str());
    values.push_back(asked.values[i].c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  const std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
      PQconnectStartParams(keys.data(), values.data(), 0), [](PGconn* c) {
        PQsetnonblocking(c, 1);  // closing never waits on the network
        PQfinish(c);
      });
  if (!conn || !connect(conn.get(), asked, shared)) return;

  std::string listed;
  for (const char* table : kListed) listed += (listed.empty() ? "{" : ",") + std::string(table);
  listed += '}';
  const char* const parameters[] = {listed.c_str()};
  bool stopped = false;
  if (!PQsendQueryParams(conn.get(), kDue, 1, nullptr, parameters, nullptr, nullptr, 0)) {
    tell(shared, asked, QString::fromUtf8(PQerrorMessage(conn.get())));
    return;
  }
  const Result due = answerOf(conn.get(), shared, &stopped);
  if (stopped) return;
  if (!due || PQresultStatus(due.get()) != PGRES_TUPLES_OK) {
    tell(shared, asked, QString::fromUtf8(due ? PQresultErrorMessage(due.get()) : PQerrorMessage(conn.get())),
         due ? PQresultErrorField(due.get(), PG_DIAG_SQLSTATE) : nullptr);
    return;
  }
  std::string tables;
  for (const char* table : kListed)
    for (int row = 0; row < PQntuples(due.get()); ++row)
      if (QString::fromUtf8(PQgetvalue(due.get(), row, 0))
              .compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
        tables += (tables.empty() ? "" : ", ") + std::string(table);
  if (tables.empty()) return;
  // A table another desk is measuring this moment is left to it. With several tables the
  // server records each one's figures as it finishes it.
  if (!PQsendQuery(conn.get(), ("ANALYZE (SKIP_LOCKED) " + tables).c_str())) {
    tell(shared, asked, QString::fromUtf8(PQerrorMessage(conn.get())));
    return;
  }
  const Result done = answerOf(conn.get(), shared, &stopped);
  if (!stopped && (!done || PQresultStatus(done.get()) != PGRES_COMMAND_OK))
    tell(shared, asked,
         QString::fromUtf8(done ? PQresultErrorMessage(done.get()) : PQerrorMessage(conn.get())),
         done ? PQresultErrorField(done.get(), PG_DIAG_SQLSTATE) : nullptr);
}

// The thread: measures whenever asked, until the desk closes.
void work(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    Asked asked;
    {
      std::unique_lock<std::mutex> held(shared->lock);
      shared->changed.wait(held, [&] { return shared->asked || shared->stopped; });
      if (shared->stopped) break;
      shared->asked = false;
      asked = shared->what;
    }
    measure(asked, *shared);
  }
  const std::lock_guard<std::mutex> held(shared->lock);
  shared->ended = true;
  shared->changed.notify_all();
}

// The work of one connection, a child of its driver: it goes when the connection does.
class OnDriver : public QObject {
 public:
  explicit OnDriver(QObject* driver) : QObject(driver) { setObjectName(name()); }
  ~OnDriver() override;
  OnDriver(const OnDriver&) = delete;
  OnDriver& operator=(const OnDriver&) = delete;
  static QString name() { return QStringLiteral("pelorin-list-statistics"); }

  void ask(Asked asked);

 private:
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;
};

OnDriver::~OnDriver() {
  if (!thread_.joinable()) return;
  bool ended = false;
  {
    std::unique_lock<std::mutex> held(shared_->lock);
    shared_->stopped = true;
    shared_->changed.notify_all();
    ended = shared_->changed.wait_for(held, kListStatisticsStopWait, [&] { return shared_->ended; });
  }
  // Still in a step that looks at nothing (a host name being resolved): it ends by itself.
  if (ended)
    thread_.join();
  else
    thread_.detach();
}

void OnDriver::ask(Asked asked) {
  {
    const std::lock_guard<std::mutex> held(shared_->lock);
    shared_->what = std::move(asked);
    shared_->asked = true;
  }
  shared_->changed.notify_all();
  if (thread_.joinable()) return;
  try {
    thread_ = std::thread(work, shared_);
  } catch (const std::system_error& e) {
    tell(*shared_, shared_->what, QString::fromLocal8Bit(e.what()));
  }
}

OnDriver* onDriver(const QSqlDatabase& db) {
  if (!db.isValid()) return nullptr;
  return dynamic_cast<OnDriver*>(
      db.driver()->findChild<QObject*>(OnDriver::name(), Qt::FindDirectChildrenOnly));
}

// The connection `db` as libpq made it; no keys when it is not open. No password is kept:
// libpq finds it again where it found it for `db` (the service, or its password file).
Asked askedOf(const QSqlDatabase& db) {
  Asked asked;
  asked.place = placeOf(db).text();
  PGconn* conn = serverHandle(db);
  if (!conn) return asked;
  PQconninfoOption* options = PQconninfo(conn);
  for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (!o->val || !*o->val || qstrcmp(o->keyword, "password") == 0) continue;
    asked.keys.emplace_back(o->keyword);
    asked.values.emplace_back(o->val);
  }
  PQconninfoFree(options);
  return asked;
}

}  // namespace

void refreshListStatistics(const QSqlDatabase& db) {
  if (!isServer(db)) return;
  Asked asked = askedOf(db);
  if (asked.keys.empty()) return;
  OnDriver* work = onDriver(db);
  if (!work) work = new OnDriver(db.driver());
  work->ask(std::move(asked));
}

void endListStatistics(const QSqlDatabase& db) { delete onDriver(db); }

}  // namespace pelorin
