/*
 * Builds a veth pair into a network namespace of its own with the ip command, and runs a forwarder
 * thread inside that namespace that accepts TCP connections at the far address and relays each one
 * to the server's unix socket. The constructor runs setUp, opens a wake pipe, starts the thread
 * and waits until it listens or fails. silence and restore take the namespace's end of the pair
 * down and up, and closeAll asks the thread to drop every relayed connection. The caller and the
 * thread share only atomics and the wake pipe: a request sets a flag or counter, then writes a
 * byte to end the thread's poll. The destructor stops and joins the thread before it deletes the
 * link and the namespace.
 */
#include "support/SilentNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <future>
#include <vector>

#include "support/TestServer.h"

namespace pelorin::test {

namespace {

// Counts the instances made by this process; its value is the n in each namespace name, tag and
// hardware address, so two networks in one process never share names.
QAtomicInt serial;
// Namespace names are this prefix, the pid and the serial, as pelorin-net-1234-0; setUp reads the
// pid back from them.
const QString kNamespacePrefix = QStringLiteral("pelorin-net-");
// What one direction of a connection may hold unsent before its other end is read no more.
constexpr qsizetype kPendingCap = 1 << 20;

QString ipCommand() {
  const QString found = QStandardPaths::findExecutable(QStringLiteral("ip"));
  return found.isEmpty() ? QStandardPaths::findExecutable(
                               QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                         : found;
}

// The benchmarking range (198.18.0.0/15) in /30 blocks: the link's two ends.
QString address(int block, int host) {
  // Block 5, host 1 gives 21, so 198.18.0.21. Block 20000, host 2 gives 80002, whose bit 16 turns
  // 18 into 19: 198.19.56.130. Hosts 1 and 2 are the two usable addresses of each /30.
  const quint32 value = (198u << 24) | (18u << 16) | quint32(block * 4 + host);
  return QStringLiteral("%1.%2.%3.%4")
      .arg(value >> 24)
      .arg((value >> 16) & 0xFF)
      .arg((value >> 8) & 0xFF)
      .arg(value & 0xFF);
}

// Leaves fd at -1, so closing the same descriptor again does nothing.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// One connection passed on: the desk's end and the server's, each with what waits to be
// written to it.
struct Link {
  int client = -1;
  int server = -1;
  QByteArray toClient;
  QByteArray toServer;
  // Set when either end ended or failed; dead links are closed and dropped after each round of
  // poll.
  bool dead = false;
  void close() {
    closeFd(client);
    closeFd(server);
  }
};

// Reads what `from` has into `into`; false when it ended or failed.
bool pull(int from, QByteArray& into) {
  char buffer[65536];
  // MSG_DONTWAIT keeps the forwarder's single thread from blocking on one socket.
  const ssize_t n = ::recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n > 0) {
    into.append(buffer, n);
    return true;
  }
  // recv returns 0 at the peer's orderly end, which counts as ended. Nothing to read yet (EAGAIN,
  // EWOULDBLOCK) or an interrupt keeps the link alive.
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

// Writes what it can of `pending` to `to`; false when the connection failed.
bool push(int to, QByteArray& pending) {
  if (pending.isEmpty()) return true;
  // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
  // would end the test program.
  const ssize_t n = ::send(to, pending.constData(), size_t(pending.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n > 0) {
    // Only the bytes the kernel took are removed; the rest waits for a later round.
    pending.remove(0, n);
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

}  // namespace

SilentNetwork::SilentNetwork(const QString& serverFolder, int serverPort) {
  // The path where a PostgreSQL server listens for this port, as .s.PGSQL.5432 in its folder; a
  // network namespace does not separate a socket reached by path.
  serverSocket_ = QDir(serverFolder).filePath(QStringLiteral(".s.PGSQL.%1").arg(serverPort));
  // On failure setUp has already set error_, so ok() is false and no thread is started.
  if (!setUp()) return;
  // Non-blocking at both ends: wake never blocks on a full pipe, and the forwarder drains it
  // without blocking.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error_ = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  std::promise<QString> started;
  std::future<QString> ready = started.get_future();
  // Capturing started by reference holds because the constructor waits on ready before it leaves.
  // setns moves only this thread into the namespace, so the forwarder's sockets live there while
  // the rest of the process stays outside.
  thread_ = std::thread([this, &started] {
    if (::setns(namespaceFd_, CLONE_NEWNET) != 0) {
      started.set_value(QStringLiteral("setns: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
      finished_.store(true);
      return;
    }
    started.set_value(QString());
    forward();
  });
  error_ = ready.get();
  // The forwarder's socket listens (or failed) before the first connection is made.
  while (error_.isEmpty() && !listening_.load() && !finished_.load()) std::this_thread::yield();
  // Finished without listening means forward could not create, bind or listen on its socket.
  if (error_.isEmpty() && !listening_.load())
    error_ = QStringLiteral("the forwarder could not listen on ") + farAddress_;
}

std::unique_ptr<SilentNetwork> SilentNetwork::make(const QString& serverFolder, int serverPort) {
  auto net = std::make_unique<SilentNetwork>(serverFolder, serverPort);
  if (net->ok()) return net;
  // ADD_FAILURE records a failure without stopping the test, so the caller must check for null
  // itself.
  ADD_FAILURE() << net->error().toStdString();
  return nullptr;
}

std::unique_ptr<SilentNetwork> addServiceThroughSilentNetwork(TestServer& server, const QString& name,
                                                              const QStringList& lines) {
  auto net = SilentNetwork::make(server.serverFolder(), server.serverPort());
  if (!net) return nullptr;
  // The service is given the far address and kPort, so each desk connection through it crosses the
  // veth pair and the forwarder.
  if (!server.addServiceThrough(name, net->host(), net->port(), lines)) {
    ADD_FAILURE() << "no service " << name.toStdString() << " through the network";
    return nullptr;
  }
  return net;
}

SilentNetwork::~SilentNetwork() {
  // The thread is stopped and joined before the pipe and namespace descriptors are closed, since
  // forward polls the pipe's read end.
  stopping_.store(true);
  wake();
  if (thread_.joinable()) thread_.join();
  closeFd(wake_[0]);
  closeFd(wake_[1]);
  closeFd(namespaceFd_);
  // Deleting the near end of a veth pair removes its peer in the namespace too.
  if (!nearLink_.isEmpty()) run({QStringLiteral("link"), QStringLiteral("del"), nearLink_});
  if (!namespace_.isEmpty()) run({QStringLiteral("netns"), QStringLiteral("del"), namespace_});
}

bool SilentNetwork::run(const QStringList& arguments) {
  const QString ip = ipCommand();
  if (ip.isEmpty()) {
    error_ = QStringLiteral("the command ip (iproute2) is not installed");
    return false;
  }
  QProcess p;
  // Merged channels put ip's error messages into readAll, so error_ tells why a command failed.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(ip, arguments);
  // Waits at most 30 seconds; a timeout, a crash or a nonzero exit all fail with the command line
  // and its output.
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error_ =
        QStringLiteral("ip %1: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(p.readAll()).trimmed());
    return false;
  }
  return true;
}

bool SilentNetwork::setUp() {
  // Left by a test program killed before its end: its process is gone.
  const QStringList left =
      QDir(QStringLiteral("/run/netns")).entryList({kNamespacePrefix + u'*'}, QDir::Files);
  for (const QString& name : left) {
    // From pelorin-net-1234-0 this takes 1234, the text after the prefix up to the first dash.
    const QString pid = name.mid(kNamespacePrefix.size()).section(u'-', 0, 0);
    // A pid with no /proc entry has no running process, so its namespace is deleted; any error
    // this sets is wiped by the clear below.
    if (!QFileInfo::exists(QStringLiteral("/proc/") + pid))
      run({QStringLiteral("netns"), QStringLiteral("del"), name});
  }
  error_.clear();
  const qint64 pid = QCoreApplication::applicationPid();
  const int n = serial.fetchAndAddRelaxed(1);
  // Link names have 15 characters at most.
  const QString tag = QStringLiteral("pn%1%2")
                          .arg(pid & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                          .arg(n & 0xFF, 2, 16, QLatin1Char('0'));
  // A block no other link of this system uses.
  QProcess shown;
  shown.start(ipCommand(),
              {QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr"), QStringLiteral("show")});
  shown.waitForFinished(30000);
  const QString used = QString::fromLocal8Bit(shown.readAllStandardOutput());
  constexpr int kBlocks = 1 << 15;
  // Starts from a block derived from pid and serial and steps to the next one, wrapping at 32768,
  // until its host 1 address is unused or every block has been tried.
  int block = int((pid * 8 + n) % kBlocks);
  for (int tries = 0; tries < kBlocks && used.contains(u' ' + address(block, 1) + u'/'); ++tries)
    block = (block + 1) % kBlocks;
  const QString ns = kNamespacePrefix + QStringLiteral("%1-%2").arg(pid).arg(n);
  if (!run({QStringLiteral("netns"), QStringLiteral("add"), ns})) return false;
  // Set only once the add succeeded, so the destructor deletes only what exists; the link names
  // below follow the same rule.
  namespace_ = ns;
  // The far end's hardware address is the link's own, and known to this end for good: a
  // neighbour looked up again while the link is silent would fail at once, where a network
  // beyond a router never answers.
  const QString hardware = QStringLiteral("02:50:%1:%2:%3:%4")
                               .arg((pid >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((pid >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg(pid & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg(n & 0xFF, 2, 16, QLatin1Char('0'));
  // The b end is created directly inside the namespace, carrying the fixed hardware address.
  if (!run({QStringLiteral("link"), QStringLiteral("add"), tag + u'a', QStringLiteral("type"),
            QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), tag + u'b',
            QStringLiteral("address"), hardware, QStringLiteral("netns"), ns}))
    return false;
  nearLink_ = tag + u'a';
  farLink_ = tag + u'b';
  nearAddress_ = address(block, 1);
  farAddress_ = address(block, 2);
  // -n runs ip inside the named namespace.
  const QString inside = QStringLiteral("-n");
  // Each end gets its /30 address and is brought up, the namespace's loopback too; the permanent
  // neighbour entry on the near end ties the far address to the known hardware address.
  if (!run({QStringLiteral("addr"), QStringLiteral("add"), nearAddress_ + QStringLiteral("/30"),
            QStringLiteral("dev"), nearLink_}) ||
      !run({QStringLiteral("link"), QStringLiteral("set"), nearLink_, QStringLiteral("up")}) ||
      !run({inside, ns, QStringLiteral("addr"), QStringLiteral("add"), farAddress_ + QStringLiteral("/30"),
            QStringLiteral("dev"), farLink_}) ||
      !run({inside, ns, QStringLiteral("link"), QStringLiteral("set"), farLink_, QStringLiteral("up")}) ||
      !run({inside, ns, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
            QStringLiteral("up")}) ||
      !run({QStringLiteral("neigh"), QStringLiteral("replace"), farAddress_, QStringLiteral("lladdr"),
            hardware, QStringLiteral("dev"), nearLink_, QStringLiteral("nud"), QStringLiteral("permanent")}))
    return false;
  // Kept open for the thread's setns; ip netns add places the namespace's handle under /run/netns.
  namespaceFd_ =
      ::open(QFile::encodeName(QStringLiteral("/run/netns/") + ns).constData(), O_RDONLY | O_CLOEXEC);
  if (namespaceFd_ < 0) {
    error_ = QStringLiteral("/run/netns/%1: %2").arg(ns, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  return true;
}

bool SilentNetwork::silence() {
  // Only the namespace's end goes down, so the near end stays up and the desk's kernel keeps
  // sending into it.
  return ok() && run({QStringLiteral("-n"), namespace_, QStringLiteral("link"), QStringLiteral("set"),
                      farLink_, QStringLiteral("down")});
}

// Back once this end of the link is up again.
bool SilentNetwork::restore() {
  if (!ok() || !run({QStringLiteral("-n"), namespace_, QStringLiteral("link"), QStringLiteral("set"),
                     farLink_, QStringLiteral("up")}))
    return false;
  // Once the far end is up, the near end's operstate turns to up; it is read every 10 ms for at
  // most 10 seconds.
  QFile state(QStringLiteral("/sys/class/net/%1/operstate").arg(nearLink_));
  const QDeadlineTimer deadline(10000);
  for (;;) {
    if (state.open(QIODevice::ReadOnly)) {
      const bool up = state.readAll().trimmed() == "up";
      state.close();
      if (up) break;
    }
    if (deadline.hasExpired()) {
      error_ = QStringLiteral("the link %1 did not come up again").arg(nearLink_);
      return false;
    }
    QThread::msleep(10);
  }
  return true;
}

void SilentNetwork::wake() {
  if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) {
    // Full: the forwarder has a wake-up waiting already.
  }
}

void SilentNetwork::closeAll() {
  // Each call takes the next ticket and waits until the forwarder has done that many rounds of
  // closing, or has finished; calls close together can be answered by one round.
  const int asked = closesAsked_.fetch_add(1) + 1;
  wake();
  while (closesDone_.load() < asked && !finished_.load()) std::this_thread::yield();
}

// On the thread, inside the namespace.
void SilentNetwork::forward() {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  // Listens at the far address and kPort inside the namespace, which is what host() and port()
  // report.
  at.sin_port = htons(kPort);
  ::inet_pton(AF_INET, farAddress_.toLatin1().constData(), &at.sin_addr);
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      ::listen(listener, 16) != 0) {
    closeFd(listener);
    finished_.store(true);
    return;
  }
  // Releases the constructor's wait.
  listening_.store(true);
  sockaddr_un server{};
  server.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(serverSocket_);
  // Copies at most sun_path's size less one, so the zeroed struct keeps the path terminated.
  std::memcpy(server.sun_path, path.constData(), std::min(size_t(path.size()), sizeof server.sun_path - 1));
  std::vector<Link> links;
  while (!stopping_.load()) {
    // Any close request since the last round is handled before polling, so closeAll's wait ends on
    // the next wake.
    if (const int asked = closesAsked_.load(); asked != closesDone_.load()) {
      for (Link& l : links) l.close();
      links.clear();
      closesDone_.store(asked);
    }
    // The wake pipe sits at 0, the listener at 1, and each link's client and server at 2+2i and
    // 3+2i; links do not change until these have been read.
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener, POLLIN, 0}};
    for (const Link& l : links) {
      // A side is read only while the queue toward the other side is under 1 MiB, and watched for
      // writing only while bytes wait for it, so a slow reader holds back its sender instead of
      // letting the queue grow.
      fds.push_back(
          {l.client,
           short((l.toServer.size() < kPendingCap ? POLLIN : 0) | (l.toClient.isEmpty() ? 0 : POLLOUT)), 0});
      fds.push_back(
          {l.server,
           short((l.toClient.size() < kPendingCap ? POLLIN : 0) | (l.toServer.isEmpty() ? 0 : POLLOUT)), 0});
    }
    // No timeout: only a wake byte, a new connection or link traffic returns it. An interrupt goes
    // on, and any other error ends the forwarder.
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    char drained[64];
    // Emptying the pipe keeps POLLIN from firing again for the same wake-ups.
    while (::read(wake_[0], drained, sizeof drained) > 0) {
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
      Link& l = links[i];
      const pollfd& c = fds[2 + 2 * i];
      const pollfd& s = fds[3 + 2 * i];
      // POLLHUP and POLLERR are read too, so recv reports the end or the error that marks the link
      // dead.
      if ((c.revents & (POLLIN | POLLHUP | POLLERR)) && !pull(l.client, l.toServer)) l.dead = true;
      if ((s.revents & (POLLIN | POLLHUP | POLLERR)) && !pull(l.server, l.toClient)) l.dead = true;
      // Both sides are pushed every round, not only on POLLOUT, so bytes pulled just now go out
      // without another poll.
      if (!push(l.client, l.toClient) || !push(l.server, l.toServer)) l.dead = true;
    }
    // Dead links are removed only after the loop above, since erasing during it would shift the
    // fds indices.
    for (auto it = links.begin(); it != links.end();) {
      if (it->dead) {
        it->close();
        it = links.erase(it);
      } else {
        ++it;
      }
    }
    if (fds[1].revents & POLLIN) {
      Link l;
      l.client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      l.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      // The server side connects while still blocking and is made non-blocking afterwards; on any
      // failure both descriptors are closed and the desk's connection is dropped.
      if (l.client >= 0 && l.server >= 0 &&
          ::connect(l.server, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0 &&
          ::fcntl(l.server, F_SETFL, O_NONBLOCK) == 0) {
        links.push_back(l);
        // Counted only once both ends are in place; connections() reads this.
        accepted_.fetch_add(1);
      } else {
        l.close();
      }
    }
  }
  // On stop, or after a failing poll, every open link and the listener are closed, and finished_
  // releases any closeAll still waiting.
  for (Link& l : links) l.close();
  closeFd(listener);
  finished_.store(true);
}

}  // namespace pelorin::test
