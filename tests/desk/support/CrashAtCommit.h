#pragma once
// A server that crashes at a desk's COMMIT and is back at once, another session writing on
// it before the desk can ask what became of its write. The server is the test's own
// (OwnServer), reached through a proxy that cuts the COMMIT (CommitCutProxy): armed, the
// proxy holds the next COMMIT back (the server never sees it, its transaction still open) or
// lets the server commit and drops its answer; the server then crashes, starts again, a
// session of another program commits a write, and only then does the proxy let the desk
// through. Held back, the transaction's log never reached the server's disk (the log's writer
// is held still, and nothing else writes it out), so the crash takes the transaction's number
// back and the other session's write is given it: the server then says "committed" for that
// number, of the other's transaction.
//
//   TestArchive t{ArchiveKind::Server};
//   CrashAtCommit crash;
//   ASSERT_TRUE(crash.makeArchive(*t.server())) << crash.error().toStdString();
//   ASSERT_TRUE(t.connectThrough(crash.folder(), crash.port()));
//   crash.arm(CrashAtCommit::Commit::HeldBack);
//   ... the desk's write ...
//   ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
//   EXPECT_EQ(crash.otherTransaction(), crash.deskTransaction());

#include <QString>
#include <QVariant>

#include <memory>
#include <ostream>
#include <thread>

#include "support/OwnServer.h"

namespace pelorin::test {

class CommitCutProxy;
class TestServer;

class CrashAtCommit {
 public:
  enum class Commit {
    HeldBack,  // the COMMIT never reaches the server, its session there till the crash
    Done,      // the server commits; its answer never reaches the desk
  };

  CrashAtCommit();
  ~CrashAtCommit();
  CrashAtCommit(const CrashAtCommit&) = delete;
  CrashAtCommit& operator=(const CrashAtCommit&) = delete;

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  // Where the desk connects: the proxy.
  QString folder() const;
  int port() const;

  // The test archive's database on the server (OwnServer::makeArchive), or an empty one for
  // the install tool.
  bool makeArchive(TestServer& like);
  bool makeEmptyDatabase(TestServer& like);

  // The next COMMIT is cut so, and the server crashes `how` as soon as it is.
  void arm(Commit commit, OwnServer::Crash how = OwnServer::Crash::Whole);
  // Waits for the crash to be over; false, with error(), when it did not happen as armed (a
  // COMMIT held back whose number the other session was not given).
  bool finish();
  // The desk's transaction held back at the crash, and the other session's written after it
  // (pg_current_xact_id, as text).
  const QString& deskTransaction() const { return deskTransaction_; }
  const QString& otherTransaction() const { return otherTransaction_; }

  // What the server holds: the first column of `sql`'s first row on the archive's database.
  QVariant value(const QString& sql) { return own_.value(sql); }

 private:
  void crashOnceCut(Commit commit, OwnServer::Crash how);

  OwnServer own_;
  std::unique_ptr<CommitCutProxy> proxy_;
  std::thread crashing_;
  QString deskTransaction_;
  QString otherTransaction_;
  QString error_;
};

inline void PrintTo(CrashAtCommit::Commit commit, std::ostream* out) {
  *out << (commit == CrashAtCommit::Commit::HeldBack ? "held back" : "committed");
}

}  // namespace pelorin::test
