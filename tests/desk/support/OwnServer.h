#pragma once
// A PostgreSQL server of the test's own, for what the run's shared server must not go
// through: stopped and started again, or its disk filled until it stops. A cluster made in
// a temporary folder of its own (scripts/test-archive-server.sh's way), reachable only
// through its own unix socket; as root it runs as the postgres user. Stopped at once and
// removed at the end.
//
//   pelorin::test::TestArchive t{pelorin::ArchiveKind::Server};
//   pelorin::test::OwnServer own;
//   ASSERT_TRUE(own.ok()) << own.error().toStdString();
//   ASSERT_TRUE(own.makeArchive(*t.server()));
//   ASSERT_TRUE(t.connectThrough(own.socketFolder(), own.port()));

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace pelorin::test {

class SmallDisk;
class TestServer;

class OwnServer {
 public:
  // Made and started with `settings` ("name=value", the server's own); given
  // `walDiskBytes`, its write-ahead log lies on a disk of that size of its own
  // (SmallDisk), in segments of 1 MB. Where that disk cannot be mounted (not root) the
  // server is not made, and walDiskRefused() says so.
  explicit OwnServer(const QStringList& settings = {}, qint64 walDiskBytes = 0);
  ~OwnServer();
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  bool walDiskRefused() const { return walDiskRefused_; }
  QString socketFolder() const { return dir_.filePath(QStringLiteral("sock")); }
  int port() const { return 5432; }

  // Starts the server, once a server that stopped by itself (a crash) is gone. False,
  // with error(), when it does not start.
  bool start();
  // Stops it as its administrator does (its sessions told so); false when it did not stop.
  bool stop();
  // Holds its log writer still: what the sessions log reaches the disk only when one of them
  // commits (the server's other writers are the settings' to keep still).
  bool holdWalWriter();
  // Crashes it, as a power cut or the system's killer of a process does: the log it had not
  // written out is lost. `whole`: stopped at once (as `pg_ctl -m immediate`), and gone till
  // start(); else one of its processes killed, the server ending every session and coming
  // back by itself after its recovery. Returns once it is gone, or back; false when not.
  enum class Crash { Whole, OneProcess };
  bool crash(Crash how);
  // Fills the disk of its log, leaving no room; frees the room again.
  bool fillWalDisk();
  bool freeWalDisk();
  // Moves its log on to the start of a segment it has no file for yet: the next write to the
  // log that reaches the disk makes that file, and so takes new room on the log's disk. How
  // many segments the server makes ahead of time differs between versions; this does not.
  // False when it could not.
  bool walAtNewSegment();

  // The archive's database, named as `like`'s, made as `like` makes its own
  // (TestServer::makeArchive): its tables and the same municipalities.
  bool makeArchive(TestServer& like);
  // A database named as `like`'s and left empty, for the install tool to make the archive in.
  bool makeEmptyDatabase(TestServer& like);
  // The first column of the first row of `sql` (true for a statement without rows) on the
  // archive's database, as superuser; fails the test on error (invalid then).
  QVariant value(const QString& sql);
  // The same on `database` of the server.
  QVariant valueOn(const QString& database, const QString& sql) { return ask(database, sql); }

 private:
  bool run(const QString& program, const QStringList& arguments, int waitMs = 60000);
  qint64 walWriter();
  bool accepting(int waitMs);
  QVariant ask(const QString& database, const QString& sql);

  QTemporaryDir dir_;
  std::unique_ptr<SmallDisk> walDisk_;
  bool walDiskRefused_ = false;
  QString bin_;
  QStringList settings_;
  QString database_;
  int asked_ = 0;
  QString error_;
};

}  // namespace pelorin::test
