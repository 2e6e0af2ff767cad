#pragma once
// A proxy between the desk and the test run's server (TestServer) that cuts a connection
// exactly at its COMMIT, as a network that drops at the worst moment does. It listens on
// a unix socket of its own, in a folder of its own (a service's host= and port=), and
// forwards every connection to the server; on its own thread, so the desk's statements
// run as they do against a server.
//
// Armed, at the next COMMIT any connection sends, it closes that connection both ways:
// before the COMMIT reaches the server (the server rolls the transaction back), or after
// the server's whole answer to it came and before the desk has a byte of it (the server
// committed); or only the desk's side before the COMMIT, the server's kept open till the
// proxy ends; or, asked, every connection at once so. Made unreachable, it closes at once
// every connection made to it, as a server that cannot be reached.
//
//   const auto proxy = addServiceThroughCommitCut(server, "tagliato");
//   ASSERT_TRUE(proxy);
//   proxy->cutAtCommit(CommitCutProxy::Cut::AnswerLost);
//
// A desk's connection through one: TestArchive::connectThroughCommitCut.

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace pelorin::test {

class TestServer;

class CommitCutProxy {
 public:
  enum class Cut {
    None,
    BeforeCommit,  // the COMMIT never reaches the server
    AnswerLost,    // the server commits; its answer never reaches the desk
    // The COMMIT never reaches the server, nor does the end of the connection: its
    // session lingers with the transaction open, as when a network drops without a word.
    BeforeCommitSilently,
  };

  CommitCutProxy(const QString& serverFolder, int serverPort);
  ~CommitCutProxy();
  CommitCutProxy(const CommitCutProxy&) = delete;
  CommitCutProxy& operator=(const CommitCutProxy&) = delete;
  // One that listens; null, the test failed with why, when it cannot.
  static std::unique_ptr<CommitCutProxy> make(const QString& serverFolder, int serverPort);

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  QString folder() const { return dir_.path(); }
  int port() const { return kPort; }

  // The next COMMIT is cut so; after it, nothing more is cut.
  void cutAtCommit(Cut how) { armed_.store(how); }
  // How many COMMITs it has cut.
  int cuts() const { return cuts_.load(); }
  // Cuts every connection now, the desk's side only: the server's is kept open till the proxy
  // ends, its session lingering, as when a network drops without a word. Returns once cut.
  void dropSilently();
  // From now on (after the next cut, when `afterCut`), every connection made to it is
  // closed at once; reachable again when false.
  void setUnreachable(bool unreachable, bool afterCut = false);

 private:
  static constexpr int kPort = 6543;
  void run();

  QTemporaryDir dir_;
  QString serverSocket_;
  QString error_;
  int listening_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<Cut> armed_{Cut::None};
  std::atomic<int> cuts_{0};
  std::atomic<bool> unreachable_{false};
  std::atomic<bool> unreachableAfterCut_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int> dropsAsked_{0};
  std::atomic<int> dropsDone_{0};
  std::thread thread_;
};

// A proxy before the test run's server and the service `name` reaching the test's database
// through it; null, the test failed with why, when either could not be made.
std::unique_ptr<CommitCutProxy> addServiceThroughCommitCut(TestServer& server, const QString& name);

}  // namespace pelorin::test
