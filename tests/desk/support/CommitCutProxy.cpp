/*
 * Passes PostgreSQL wire traffic between each desk connection and the test server's unix socket on
 * one background thread, reassembling the desk's messages whole so a simple-query COMMIT can be
 * recognised and, when armed, cut before it reaches the server or once the server's answer to it
 * is complete. The constructor binds the proxy's socket and a wake pipe, then starts run(); the
 * destructor and dropSilently interrupt run's poll through that pipe. The test thread and run
 * share only atomics: the armed cut, the unreachable flags, the cut count and the drop requests.
 */
#include "support/CommitCutProxy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "support/TestServer.h"

namespace pelorin::test {

namespace {

// The startup's requests for an encrypted link: the startup packet itself follows them.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;

// Reads four bytes from `at` as a network-order unsigned integer, so the caller must have checked
// that at + 4 bytes exist; for example, 00 00 00 08 gives 8.
quint32 bigEndian(const QByteArray& bytes, int at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
  return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

bool unixAddress(const QString& path, sockaddr_un* address) {
  const QByteArray name = QFile::encodeName(path);
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // The memset leaves a terminating zero only when the name is shorter than sun_path, so a name
  // that fills it is refused.
  if (size_t(name.size()) >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
  return true;
}

// send may take only part of the data, so the loop resends the rest; EINTR is retried, and
// MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE.
bool writeAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// A simple query whose text is COMMIT.
bool isCommit(const QByteArray& message) {
  // A simple query is the 'Q' byte, a four-byte length, then zero-terminated text. Only that form
  // matches, so a COMMIT sent through Parse and Execute passes like any other message.
  if (message.isEmpty() || message[0] != 'Q') return false;
  // Trims around both the zero and the semicolon, so "commit ;\0" gives "commit ;", then "commit
  // ", then "COMMIT".
  QByteArray text = message.mid(5).trimmed();
  if (text.endsWith('\0')) text.chop(1);
  text = text.trimmed();
  if (text.endsWith(';')) text.chop(1);
  return text.trimmed().toUpper() == "COMMIT";
}

// One desk's connection and the server's.
struct Link {
  int client = -1;
  int server = -1;
  QByteArray up;          // the desk's bytes of a message not yet whole
  QByteArray heldAnswer;  // the server's answer to the COMMIT let through
  bool started = false;   // the startup packet went through
  // Set once an AnswerLost COMMIT has been forwarded; from then on, the server's bytes go to
  // holdDown instead of to the desk.
  bool holdingAnswer = false;

  bool open() const { return client >= 0; }
  void close() {
    // A server socket moved to the lingering list is set to -1 beforehand, so it is skipped here
    // and its session stays open.
    for (int* fd : {&client, &server}) {
      if (*fd < 0) continue;
      ::shutdown(*fd, SHUT_RDWR);
      ::close(*fd);
      *fd = -1;
    }
  }
};

}  // namespace

CommitCutProxy::CommitCutProxy(const QString& serverFolder, int serverPort)
    : dir_(QStringLiteral("/tmp/pelorin-proxy-XXXXXX")) {
  // PostgreSQL names its socket .s.PGSQL.<port> in its folder; the proxy uses the same naming with
  // kPort, so a service with host set to the proxy's folder and port set to kPort reaches it.
  serverSocket_ = serverFolder + QStringLiteral("/.s.PGSQL.%1").arg(serverPort);
  sockaddr_un address;
  if (!dir_.isValid() || !unixAddress(dir_.filePath(QStringLiteral(".s.PGSQL.%1").arg(kPort)), &address)) {
    error_ = QStringLiteral("no folder for the proxy's socket");
    return;
  }
  listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On any failure, error_ is set and no thread starts; the destructor then closes only the
  // descriptors that were opened.
  if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    error_ = QStringLiteral("the proxy cannot listen: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  thread_ = std::thread([this] { run(); });
}

std::unique_ptr<CommitCutProxy> CommitCutProxy::make(const QString& serverFolder, int serverPort) {
  auto proxy = std::make_unique<CommitCutProxy>(serverFolder, serverPort);
  if (proxy->ok()) return proxy;
  ADD_FAILURE() << proxy->error().toStdString();
  return nullptr;
}

std::unique_ptr<CommitCutProxy> addServiceThroughCommitCut(TestServer& server, const QString& name) {
  auto proxy = CommitCutProxy::make(server.serverFolder(), server.serverPort());
  if (!proxy) return nullptr;
  if (!server.addServiceThrough(name, proxy->folder(), proxy->port())) {
    ADD_FAILURE() << "no service " << name.toStdString() << " through the proxy";
    return nullptr;
  }
  return proxy;
}

// stopping_ is set before the wake byte so that run, woken from its poll, sees it and breaks; the
// thread is joined before the descriptors it polls are closed.
CommitCutProxy::~CommitCutProxy() {
  stopping_ = true;
  if (wake_[1] >= 0) {
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (int fd : {listening_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

// Blocks the calling thread, checking every 5 ms, until run has handled this request, as run sets
// dropsDone_ to the count it found.
void CommitCutProxy::dropSilently() {
  const int asked = ++dropsAsked_;
  const char byte = 0;
  (void)!::write(wake_[1], &byte, 1);
  while (dropsDone_.load() < asked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void CommitCutProxy::setUnreachable(bool unreachable, bool afterCut) {
  if (afterCut)
    unreachableAfterCut_ = unreachable;
  else
    unreachable_ = unreachable;
}

void CommitCutProxy::run() {
  std::vector<Link> links;
  std::vector<int> lingering;  // the server's side of links cut silently
  const auto cut = [this](Link& link) {
    ++cuts_;
    // A pending afterCut request becomes real before the link closes, so the desk's first
    // reconnection after the cut is refused.
    if (unreachableAfterCut_.exchange(false)) unreachable_ = true;
    link.close();
  };
  // Passes the desk's whole messages on; at an armed COMMIT, cuts. False when the link ended.
  const auto passUp = [&](Link& link) {
    for (;;) {
      // Before the startup packet, messages have no type byte: a length that counts itself, then a
      // code. An SSL or GSS request is forwarded whole but leaves started false, because another
      // untyped message follows it.
      if (!link.started) {
        if (link.up.size() < 8) return true;
        const quint32 length = bigEndian(link.up, 0);
        if (quint32(link.up.size()) < length) return true;
        const quint32 code = bigEndian(link.up, 4);
        if (!writeAll(link.server, link.up.constData(), length)) return false;
        link.up.remove(0, length);
        link.started = code != kSslRequest && code != kGssRequest;
        continue;
      }
      if (link.up.size() < 5) return true;
      // The length counts itself but not the type byte; for example, 'Q' with a length of 12 makes
      // a 13-byte message.
      const qsizetype whole = 1 + qsizetype(bigEndian(link.up, 1));
      if (link.up.size() < whole) return true;
      const QByteArray message = link.up.left(whole);
      link.up.remove(0, whole);
      // Only a COMMIT consumes the armed cut, and the exchange ensures that just one COMMIT, on
      // whichever link sends it first, is cut.
      const Cut how = isCommit(message) ? armed_.exchange(Cut::None) : Cut::None;
      if (how == Cut::BeforeCommitSilently) {
        lingering.push_back(link.server);
        link.server = -1;
      }
      if (how == Cut::BeforeCommit || how == Cut::BeforeCommitSilently) {
        cut(link);
        return false;
      }
      if (!writeAll(link.server, message.constData(), message.size())) return false;
      if (how == Cut::AnswerLost) link.holdingAnswer = true;
    }
  };
  // The server's answer to the COMMIT let through is held until it is whole (its
  // ReadyForQuery), then the link is cut: the desk never has it.
  const auto holdDown = [&](Link& link, const QByteArray& bytes) {
    link.heldAnswer += bytes;
    // Rescans from the start on each call, jumping message by message; a header that has not fully
    // arrived waits for more bytes, and the first 'Z' (ReadyForQuery) ends the answer.
    for (qsizetype at = 0; at + 5 <= link.heldAnswer.size();) {
      if (link.heldAnswer[at] == 'Z') {
        cut(link);
        return;
      }
      at += 1 + qsizetype(bigEndian(link.heldAnswer, int(at + 1)));
    }
  };

  char buffer[65536];
  while (!stopping_) {
    // The list is rebuilt each round: the wake pipe, the listener, then each link's client and
    // server in link order. The loop below relies on this layout.
    std::vector<pollfd> waits{{wake_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
    for (const Link& link : links) {
      waits.push_back({link.client, POLLIN, 0});
      waits.push_back({link.server, POLLIN, 0});
    }
    // No timeout: only traffic or a byte on the wake pipe ends the wait.
    if (::poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (stopping_) break;
    if (waits[0].revents & POLLIN) {
      char bytes[16];
      (void)!::read(wake_[0], bytes, sizeof bytes);
      const int asked = dropsAsked_.load();
      if (dropsDone_.load() < asked) {
        for (Link& link : links) {
          // Each server socket is kept open among the lingering ones while the desk's side closes,
          // so the server never sees these connections end.
          lingering.push_back(link.server);
          link.server = -1;
          link.close();
        }
        links.clear();
        dropsDone_ = asked;
      }
    }
    // Counted before accepting, so a link added in this round, which has no poll entries yet, is
    // not indexed; after a drop the count is zero.
    const size_t polled = links.size();
    if (waits[1].revents & POLLIN) {
      const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        Link link;
        link.client = client;
        sockaddr_un address;
        // While unreachable, no server connection is attempted, and the new link is closed at
        // once.
        if (!unreachable_ && unixAddress(serverSocket_, &address)) {
          link.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
          if (link.server >= 0 &&
              ::connect(link.server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(link.server);
            link.server = -1;
          }
        }
        if (link.server < 0)
          link.close();
        else
          links.push_back(link);
      }
    }
    for (size_t i = 0; i < polled; ++i) {
      Link& link = links[i];
      const pollfd& fromClient = waits[2 + 2 * i];
      const pollfd& fromServer = waits[3 + 2 * i];
      if (link.open() && (fromClient.revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = ::read(link.client, buffer, sizeof buffer);
        if (n <= 0) {
          link.close();
        } else {
          link.up.append(buffer, n);
          if (!passUp(link)) link.close();
        }
      }
      // Rechecked because the desk's read above may have closed the link.
      if (link.open() && (fromServer.revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = ::read(link.server, buffer, sizeof buffer);
        if (n <= 0)
          link.close();
        else if (link.holdingAnswer)
          holdDown(link, QByteArray(buffer, n));
        else if (!writeAll(link.client, buffer, n))
          link.close();
      }
    }
    // Closed links are removed only after the round, which keeps the indices into the poll list
    // valid during it.
    std::erase_if(links, [](const Link& link) { return !link.open(); });
  }
  for (Link& link : links) link.close();
  // Only now are the silently cut sessions' sockets closed, which ends those sessions on the
  // server.
  for (int fd : lingering) ::close(fd);
}

}  // namespace pelorin::test
