/*
 * Drives UpdateCheck against TinyHttp, a local server that answers from a map of paths under
 * kFolder. check() runs one UpdateCheck in a nested event loop and records the order of its
 * signals and its last progress percent. RecordingMessages stores every box shown and gives the
 * preset answer to questions. The fixture's tests cover each ending without download, a verified
 * download, a tampered one and a declined question. A separate test covers the static version
 * comparison and the parsing of the information file.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "desk/core/RunFlags.h"
#include "desk/core/UpdateCheck.h"
#include "support/RecordingMessages.h"
#include "support/RefusingPort.h"

using pelorin::UpdateCheck;
using pelorin::test::RecordingMessages;

namespace {

// An HTTP server on 127.0.0.1 for one test: answers GET with its files or 404,
// one request per connection. It stops with the test.
class TinyHttp : public QTcpServer {
 public:
  TinyHttp() {
    // Port 0 lets the system choose a free port; base() reads it back through serverPort().
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          buffer_[s] += s->readAll();
          // Bytes pile up per socket until the blank line that ends the headers; the body of a GET
          // is never read.
          if (!buffer_[s].contains("\r\n\r\n")) return;
          // The path is the second space-separated word of the request line: "GET /a HTTP/1.1"
          // gives "/a".
          const QByteArray path = buffer_[s].split(' ').value(1);
          requested << path;
          const bool found = files.contains(path);
          const QByteArray body = found ? files.value(path) : QByteArray("non trovato");
          s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                   QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body);
          // The server closes after one answer, which matches the Connection: close header, so
          // each request needs its own connection.
          s->disconnectFromHost();
        });
        // Each socket deletes itself once the peer has gone.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

  QMap<QByteArray, QByteArray> files;
  QList<QByteArray> requested;

 private:
  QMap<QTcpSocket*, QByteArray> buffer_;
};

const QByteArray kFolder = "/qrv/informatica/zul/updates/pelorin/";

QByteArray info(const QByteArray& version, const QByteArray& file, const QByteArray& package) {
  // Writes the "# PELORIN" header and the VERSIONE, FILE and SHA256 lines with CRLF endings; the
  // hash is the hex SHA-256 of the package, so a different body fails verification.
  return "# PELORIN\r\nVERSIONE=" + version + "\r\nFILE=" + file + "\r\nSHA256=" +
         QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "\r\n";
}

struct CheckRun {
  QStringList events;
  int lastPercent = -1;
};

// Runs one check to its end (at most ten seconds).
CheckRun check(const QString& server, const QString& folder, RecordingMessages& messages) {
  UpdateCheck c(server, folder, messages);
  CheckRun run;
  // Returns a slot that appends the signal's name, so run.events keeps the signals in the order
  // they fired.
  const auto note = [&run](const char* name) { return [&run, name] { run.events << name; }; };
  QObject::connect(&c, &UpdateCheck::beginUpgrade, note("begin"));
  QObject::connect(&c, &UpdateCheck::fileStart, note("fileStart"));
  QObject::connect(&c, &UpdateCheck::aborted, note("aborted"));
  QObject::connect(&c, &UpdateCheck::noUpdateAvailable, note("noUpdate"));
  QObject::connect(&c, &UpdateCheck::noInfoFile, note("noInfoFile"));
  QObject::connect(&c, &UpdateCheck::hostUnreachable, note("unreachable"));
  QObject::connect(&c, &UpdateCheck::progress, [&run](int p) { run.lastPercent = p; });
  QEventLoop loop;
  QObject::connect(&c, &UpdateCheck::finished, &loop, &QEventLoop::quit);
  // After ten seconds the loop quits even if finished never comes, and the check below then fails
  // instead of hanging.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  c.start();
  // start() can end the check before returning, for example on a refused host, and then finished
  // has already fired; entering the loop would only wait for the timeout.
  if (c.running()) loop.exec();
  EXPECT_FALSE(c.running()) << "the check did not end";
  return run;
}

class Update : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.isListening()); }
  QString folder() const { return dir.filePath("aggiornamenti"); }
  TinyHttp server;
  QTemporaryDir dir;
  RecordingMessages messages;
};

}  // namespace

TEST_F(Update, EachEndOfACheckWithoutDownloadShowsItsMessage) {
  const struct {
    const char* what;
    // With no information file, the map stays empty and the server answers 404.
    QByteArray infoFile;  // empty: none on the server
    const char* signal;
    QString text;
  } cases[] = {
      {"no information file", {}, "noInfoFile",
       "Nessuna informazione di aggiornamento è stata trovata sul server. Si consiglia di riprovare più tardi"},
      {"same version", info("7.00", "p.deb", "x"), "noUpdate",
       "Al momento nessun aggiornamento è disponibile per questo prodotto."},
      {"older version", info("6.99", "p.deb", "x"), "noUpdate",
       "Al momento nessun aggiornamento è disponibile per questo prodotto."},
      {"not an information file", "<html>pagina</html>", "noInfoFile",
       "Nessuna informazione di aggiornamento è stata trovata sul server. Si consiglia di riprovare più tardi"},
      // The server was reached: a page far too long is no information file either.
      {"a huge page", QByteArray(200 * 1024, '#'), "noInfoFile",
       "Nessuna informazione di aggiornamento è stata trovata sul server. Si consiglia di riprovare più tardi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.files.clear();
    if (!c.infoFile.isEmpty()) server.files[kFolder + "release.inf"] = c.infoFile;
    messages.clear();
    const CheckRun run = check(server.base(), folder(), messages);
    EXPECT_EQ(run.events, QStringList{c.signal});
    EXPECT_EQ(messages.texts(), QStringList{c.text});
    // The last request is release.inf, so no package was fetched in any of these endings.
    EXPECT_EQ(server.requested.last(), kFolder + "release.inf");
  }

  // A server that is not there.
  const pelorin::test::RefusingPort gone;
  ASSERT_TRUE(gone.ok());
  messages.clear();
  const CheckRun run = check(gone.url(), folder(), messages);
  EXPECT_EQ(run.events, QStringList{"unreachable"});
  EXPECT_EQ(messages.texts(),
            QStringList{"Impossibile connettersi al server degli aggiornamenti. Si consiglia di riprovare più tardi"});
  // A server that cannot be reached leaves no download folder behind.
  EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(Update, ANewerVersionIsDownloadedVerifiedAndKeptNeverRun) {
  const QByteArray package(300000, 'p');
  server.files[kFolder + "release.inf"] = info("7.01", "pelorin_7.01.deb", package);
  server.files[kFolder + "pelorin_7.01.deb"] = package;
  messages.answer(true);
  // The trailing slash on the server address must still lead to the same path under kFolder.
  const CheckRun run = check(server.base() + "/", folder(), messages);
  EXPECT_EQ(run.events, QStringList({"begin", "fileStart"}));
  // updateStarted() is a process-wide flag, set once the upgrade begins.
  EXPECT_TRUE(pelorin::updateStarted());
  EXPECT_EQ(run.lastPercent, 100);
  QFile kept(QDir(folder()).filePath("pelorin_7.01.deb"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kept.readAll() == package);
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"pelorin_7.01.deb"});
  // The first box is the question the preset answer says yes to; the last box names the kept
  // package by its native path.
  ASSERT_EQ(messages.boxes().size(), 2);
  EXPECT_EQ(messages.boxes()[0].kind, RecordingMessages::Kind::Question);
  EXPECT_TRUE(messages.lastText().contains(QDir::toNativeSeparators(kept.fileName())));
}

TEST_F(Update, ATamperedDownloadIsDeletedAndTheUpgradeAborted) {
  server.files[kFolder + "release.inf"] = info("7.10", "pelorin.deb", "il pacchetto pubblicato");
  server.files[kFolder + "pelorin.deb"] = "un pacchetto diverso";
  messages.answer(true);
  const CheckRun run = check(server.base(), folder(), messages);
  EXPECT_EQ(run.events, QStringList({"begin", "fileStart", "aborted"}));
  // The expected last percent here is 0, not 100.
  EXPECT_EQ(run.lastPercent, 0);
  EXPECT_TRUE(pelorin::updateStarted());  // stays set after the abort
  EXPECT_EQ(messages.lastText(), "Operazione di aggiornamento interrotta");
  // The folder is empty, hidden files included, so the rejected download left nothing behind.
  EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

  // The user declines: nothing is downloaded.
  messages.clear();
  server.requested.clear();
  messages.answer(false);
  EXPECT_EQ(check(server.base(), folder(), messages).events, QStringList({"begin", "aborted"}));
  // A "no" stops the check after the information file: the package is never requested.
  EXPECT_EQ(server.requested, QList<QByteArray>{kFolder + "release.inf"});
}

TEST(UpdateInfo, VersionsCompareByNumberAndUnsafeInformationIsRefused) {
  // Versions compare part by part as numbers, so 10 is greater than 9, and "7.0" equals "7.00".
  EXPECT_GT(*UpdateCheck::compareVersions("7.10", "7.9"), 0);
  EXPECT_GT(*UpdateCheck::compareVersions("7.01", "7.00"), 0);
  EXPECT_EQ(*UpdateCheck::compareVersions("7.0", "7.00"), 0);
  EXPECT_LT(*UpdateCheck::compareVersions("6.99", "7.00"), 0);
  // A non-numeric part or an empty version gives no result instead of an order.
  EXPECT_FALSE(UpdateCheck::compareVersions("7.a", "7.00"));
  EXPECT_FALSE(UpdateCheck::compareVersions("", "7.00"));
  EXPECT_TRUE(UpdateCheck::parseInfo(info("7.01", "p.deb", "x")));
  // A UTF-8 byte order mark before the header is accepted.
  EXPECT_TRUE(UpdateCheck::parseInfo("\xEF\xBB\xBF" + info("7.01", "p.deb", "x")));
  // A FILE that climbs out of the folder or is an absolute path is refused.
  EXPECT_FALSE(UpdateCheck::parseInfo(info("7.01", "../p.deb", "x")));
  EXPECT_FALSE(UpdateCheck::parseInfo(info("7.01", "/tmp/p.deb", "x")));
  // Text without the "# PELORIN" header and with a short hash is refused.
  EXPECT_FALSE(UpdateCheck::parseInfo("VERSIONE=7.01\nFILE=p.deb\nSHA256=abcd\n"));

  // A server reached in the clear is refused, unless it is this computer.
  RecordingMessages messages;
  QTemporaryDir dir;
  UpdateCheck c("http://aggiornamenti.example.it", dir.filePath("aggiornamenti"), messages);
  c.start();
  // A plain-http host other than this computer is refused inside start(): the check never runs and
  // one error box is shown.
  EXPECT_FALSE(c.running());
  EXPECT_EQ(messages.boxes().size(), 1);
  EXPECT_EQ(messages.boxes()[0].kind, RecordingMessages::Kind::Error);
}
