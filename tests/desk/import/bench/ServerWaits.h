#pragma once
// What the server says of the desks' sessions while they import, for several_desks_bench
// --waits: their state and wait event sampled every few milliseconds on a thread with a
// connection of its own (pg_stat_activity), and the server's WAL counters around a run
// (pg_stat_wal, read once the sessions have ended, when the server has counted all of
// their work). Needs the TestServer's service ("archivio") in the environment.
//
//   ServerWaits::Wal before = ServerWaits::wal();
//   ServerWaits waits({4711, 4712});   // the desks' server processes
//   ... the desks import ...
//   const QMap<QString, qint64> samples = waits.stop();

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <thread>

namespace pelorin::test {

class ServerWaits {
 public:
  explicit ServerWaits(QList<int> sessions);
  ~ServerWaits();
  ServerWaits(const ServerWaits&) = delete;
  ServerWaits& operator=(const ServerWaits&) = delete;

  // Ends the sampling: how many samples of a session fell in each state, named
  // "<statement> · <wait event>" while the server works on one, else by the session's state.
  QMap<QString, qint64> stop();

  // The server's WAL counters (pg_stat_wal) and where its WAL stands; `sessions` the
  // desks' server processes to wait for, so that their work is counted.
  struct Wal {
    double bytes = 0;  // pg_current_wal_lsn, so exact whenever read
    qint64 records = 0, writes = 0, syncs = 0, buffersFull = 0;
    double writeMs = 0, syncMs = 0;  // with track_wal_io_timing only
    bool fsync = true;
    Wal operator-(const Wal& before) const;
    Wal& operator+=(const Wal& more);
  };
  static Wal wal(const QList<int>& endedSessions = {});

 private:
  void run();

  QList<int> sessions_;
  std::atomic<bool> stop_{false};
  QMap<QString, qint64> samples_;
  std::thread thread_;
};

}  // namespace pelorin::test
