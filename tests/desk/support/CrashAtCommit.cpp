/*
 * Runs a PostgreSQL server of its own, with settings under which only a commit writes the log,
 * behind a CommitCutProxy, so a desk's COMMIT can be cut and the server crashed at that moment.
 * arm() holds the log writer, arms the proxy and starts a thread that waits for the cut, crashes
 * the server (restarting it for a whole crash), then writes from another session. finish() joins
 * that thread and compares transaction ids.
 */
#include "support/CrashAtCommit.h"

#include <QDeadlineTimer>
#include <QThread>

#include "support/CommitCutProxy.h"
#include "support/TestServer.h"

namespace pelorin::test {

namespace {

// Nothing but a commit writes the log out: no log for standbys, no whole pages after a
// checkpoint, no checkpoint, no cleaning, no background writer's pages.
const QStringList kSettings{
    QStringLiteral("wal_level=minimal"),     QStringLiteral("max_wal_senders=0"),
    QStringLiteral("full_page_writes=off"),  QStringLiteral("autovacuum=off"),
    QStringLiteral("checkpoint_timeout=1d"), QStringLiteral("bgwriter_lru_maxpages=0")};

// Another program's session, in a database of its own on the same server.
const QString kOtherWrite =
    QStringLiteral("INSERT INTO altra_scrivania (n) VALUES (1) RETURNING pg_current_xact_id()::text");

}  // namespace

// Errors accumulate: a later step never clears one that is already set.
CrashAtCommit::CrashAtCommit() : own_(kSettings) {
  if (!own_.ok()) {
    error_ = own_.error();
    return;
  }
  proxy_ = std::make_unique<CommitCutProxy>(own_.socketFolder(), own_.port());
  if (!proxy_->ok()) error_ = proxy_->error();
  if (!own_.valueOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLE altra_scrivania (n integer)"))
           .isValid())
    error_ = QStringLiteral("the other program's table was not made");
}

CrashAtCommit::~CrashAtCommit() {
  if (crashing_.joinable()) crashing_.join();
}

QString CrashAtCommit::folder() const { return proxy_ ? proxy_->folder() : QString(); }
int CrashAtCommit::port() const { return proxy_ ? proxy_->port() : 0; }

bool CrashAtCommit::makeArchive(TestServer& like) { return ok() && own_.makeArchive(like); }
bool CrashAtCommit::makeEmptyDatabase(TestServer& like) { return ok() && own_.makeEmptyDatabase(like); }

void CrashAtCommit::arm(Commit commit, OwnServer::Crash how) {
  if (!own_.holdWalWriter()) {
    error_ = QStringLiteral("the server's log writer could not be held");
    return;
  }
  // Out of reach from the cut till the other session has written.
  proxy_->setUnreachable(true, true);
  proxy_->cutAtCommit(commit == Commit::HeldBack ? CommitCutProxy::Cut::BeforeCommitSilently
                                                 : CommitCutProxy::Cut::AnswerLost);
  crashing_ = std::thread([this, commit, how] { crashOnceCut(commit, how); });
}

void CrashAtCommit::crashOnceCut(Commit commit, OwnServer::Crash how) {
  // Checks every 5 ms, for up to 120 seconds, for a cut to happen.
  for (QDeadlineTimer waiting(120000); proxy_->cuts() == 0; QThread::msleep(5)) {
    if (waiting.hasExpired()) {
      error_ = QStringLiteral("no COMMIT was cut");
      proxy_->setUnreachable(false);
      return;
    }
  }
  // A silent cut leaves the desk's session idle in a transaction; if several sessions are in that
  // state, their ids are joined by spaces.
  if (commit == Commit::HeldBack)
    deskTransaction_ =
        own_.valueOn(QStringLiteral("postgres"),
                     QStringLiteral("SELECT string_agg(backend_xid::text, ' ') FROM pg_stat_activity "
                                    "WHERE state = 'idle in transaction' AND backend_xid IS NOT NULL"))
            .toString();
  // Only a whole crash stops the server, so only then is it restarted.
  if (!own_.crash(how) || (how == OwnServer::Crash::Whole && !own_.start()))
    error_ = QStringLiteral("the server did not crash and come back: ") + own_.error();
  else
    otherTransaction_ = own_.valueOn(QStringLiteral("postgres"), kOtherWrite).toString();
  proxy_->setUnreachable(false);
}

bool CrashAtCommit::finish() {
  if (crashing_.joinable()) crashing_.join();
  // Succeeds only when the other session was given the id of the desk's held-back transaction;
  // with AnswerLost the desk's id stays empty, so no comparison is made.
  if (ok() && deskTransaction_ != otherTransaction_ && !deskTransaction_.isEmpty())
    error_ = QStringLiteral("the crash did not give the desk's transaction %1 again (the other's: %2)")
                 .arg(deskTransaction_, otherTransaction_);
  return ok();
}

}  // namespace pelorin::test
