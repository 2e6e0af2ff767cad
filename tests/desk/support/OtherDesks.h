#pragma once
// The two-desk set-up of the lock tests on the run's server: another desk as a connection
// of its own, made, used and removed on a thread of its own as each desk's program holds
// one; the waits of one desk behind another seen on the server; a desk's session gone.

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"
#include "support/TestServer.h"

namespace pelorin::test {

// The server's process that serves `db`; 0 when it cannot say.
inline int backendOf(const QSqlDatabase& db) {
  QSqlQuery q(db);
  return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toInt() : 0;
}

// Until a session of the test's database waits for a lock of `lockType` ("advisory",
// "transactionid"), within a bound; false too once `desk` (when given) has ended first.
inline bool aSessionWaitsFor(TestServer& server, const QString& lockType, const QThread* desk = nullptr) {
  const QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired() && !(desk && desk->isFinished())) {
    if (server
            .value(
                QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                               "WHERE NOT l.granted AND l.locktype = ? AND a.datname = current_database()"),
                {lockType})
            .toInt() > 0)
      return true;
    QThread::msleep(10);
  }
  return false;
}

// Until the server has seen the session `pid` end (a killed desk's, or one it ended): its
// locks end before it leaves the server's list.
inline bool sessionGone(TestServer& server, int pid) {
  const QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    if (server.value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() ==
        0)
      return true;
    QThread::msleep(10);
  }
  return false;
}

// Another desk: `work` runs on a thread of its own with a connection `name` of its own to the
// test's service, open, or with why it could not be opened (`opened` false: the
// connection's lastError()). The connection is closed and removed once `work` returns.
inline std::unique_ptr<QThread> startOtherDesk(const QString& name,
                                               std::function<void(QSqlDatabase& db, bool opened)> work) {
  std::unique_ptr<QThread> thread(QThread::create([name, work = std::move(work)] {
    {
      QSqlDatabase db = addServiceConnection(TestServer::service(), name);
      const bool opened = !openServerConnection(db).isValid();
      work(db, opened);
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }));
  thread->start();
  return thread;
}

}  // namespace pelorin::test
