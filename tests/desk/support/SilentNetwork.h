#pragma once
// A network between the desk and the test run's server (TestServer) that can go silent:
// every packet dropped both ways without a word, as a switch, a VPN or a firewall that
// forgets a connection does. The server is reached by TCP at an address in a network
// namespace of its own, joined to this one by a veth pair; a forwarder on its own thread,
// inside the namespace, passes every connection on to the server's unix socket.
//
// Silenced, the namespace's end of the pair goes down: the desk's kernel sends as before and
// nothing comes back, nor reaches the server. (A queue that drops on the desk's own end would
// not do: its kernel takes such drops for local congestion and keeps trying, unbounded.)
//
// It needs root, as the tests run: one that cannot be set up fails the test with why. The
// names are the process's own (its pid), so parallel test programs never meet; everything is
// removed at the end, and what a killed earlier test program left is removed at the next start.
//
//   const auto net = addServiceThroughSilentNetwork(server, "rete");
//   ASSERT_TRUE(net);
//   ASSERT_TRUE(net->silence()) << net->error().toStdString();
//   ... told within kToldWithin ...
//   ASSERT_TRUE(net->restore());
//
// A desk's connection through one: TestArchive::connectThroughSilentNetwork.

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace pelorin::test {

class TestServer;

// Bounds short enough for a test, set by the service: its values win over the program's own
// (tens of seconds).
inline const QStringList kShortBounds{"connect_timeout=2", "tcp_user_timeout=1000", "keepalives_idle=1",
                                      "keepalives_interval=1", "keepalives_count=2"};
// Well past those bounds, well below the program's own: a verdict that waits on no machine's
// speed (milliseconds).
inline constexpr int kToldWithin = 20000;

class SilentNetwork {
 public:
  SilentNetwork(const QString& serverFolder, int serverPort);
  ~SilentNetwork();
  SilentNetwork(const SilentNetwork&) = delete;
  SilentNetwork& operator=(const SilentNetwork&) = delete;
  // One set up; null, the test failed with why, when it cannot be.
  static std::unique_ptr<SilentNetwork> make(const QString& serverFolder, int serverPort);

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

  // Where a service reaches the server through it (host= and port=).
  const QString& host() const { return farAddress_; }
  int port() const { return kPort; }

  // Every packet dropped both ways from now on, until restore(); false (error() says why)
  // when the link could not be changed.
  bool silence();
  bool restore();
  // Closes every connection passed on, both ways: their server sessions end, as when the
  // network comes back and the server finds the desk gone.
  void closeAll();
  // How many connections it has passed on to the server so far.
  int connections() const { return accepted_.load(); }

 private:
  static constexpr int kPort = 5432;
  bool run(const QStringList& arguments);
  bool setUp();
  void forward();
  void wake();

  QString serverSocket_;
  QString namespace_;
  QString nearLink_;
  QString farLink_;
  QString nearAddress_;
  QString farAddress_;
  QString error_;
  int namespaceFd_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> listening_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> closesAsked_{0};
  std::atomic<int> closesDone_{0};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

// A silent network before the test run's server and the service `name` reaching the test's
// database through it, with `lines` too (the short bounds unless told); null, the test failed
// with why, when either could not be made.
std::unique_ptr<SilentNetwork> addServiceThroughSilentNetwork(TestServer& server, const QString& name,
                                                              const QStringList& lines = kShortBounds);

}  // namespace pelorin::test
