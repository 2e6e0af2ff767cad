#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <optional>

#include "TestCertificates.h"
#include "desk/core/context/RunFlags.h"
#include "desk/core/frame/UpdateCheck.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"
#include "support/RecordingMessages.h"
#include "support/RefusingPort.h"
#include "support/SmallDisk.h"

using pelorin::UpdateCheck;
using pelorin::test::CertificateRequest;
using pelorin::test::MadeCertificate;
using pelorin::test::RecordingMessages;

namespace {

// An HTTP server on 127.0.0.1 for one test: answers GET with its files or 404,
// one request per connection; HTTPS with the certificate it is given. It stops
// with the test.
class TinyHttp : public QTcpServer {
 public:
  explicit TinyHttp(const MadeCertificate* tls = nullptr) : tls_(tls) {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          buffer_[s] += s->readAll();
          if (!buffer_[s].contains("\r\n\r\n")) return;
          const QByteArray path = buffer_[s].split(' ').value(1);
          requested << path;
          const bool found = files.contains(path);
          const QByteArray body = found ? files.value(path) : QByteArray("non trovato");
          // A file cut short promises twice the bytes it sends.
          const qsizetype length = cutShort.contains(path) ? 2 * body.size() : body.size();
          s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                   QByteArray("Content-Length: ") + QByteArray::number(length) +
                   "\r\nConnection: close\r\n\r\n" + body);
          s->disconnectFromHost();
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  QString base() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? "https" : "http").arg(serverPort());
  }

  QMap<QByteArray, QByteArray> files;
  QList<QByteArray> cutShort;
  QList<QByteArray> requested;

 protected:
  void incomingConnection(qintptr descriptor) override {
    if (!tls_) return QTcpServer::incomingConnection(descriptor);
    auto* s = new QSslSocket(this);
    if (!s->setSocketDescriptor(descriptor)) {
      delete s;
      return;
    }
    s->setLocalCertificate(tls_->certificate);
    s->setPrivateKey(tls_->key);
    s->startServerEncryption();
    addPendingConnection(s);
  }

 private:
  const MadeCertificate* tls_;
  QMap<QTcpSocket*, QByteArray> buffer_;
};

const QByteArray kFolder = "/qrv/informatica/zul/updates/pelorin/";

QByteArray info(const QByteArray& version, const QByteArray& file, const QByteArray& package) {
  return "# PELORIN\r\nVERSIONE=" + version + "\r\nFILE=" + file +
         "\r\nSHA256=" + QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "\r\n";
}

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct CheckRun {
  QStringList events;
  int lastPercent = -1;
};

// Runs one check to its end (at most ten seconds).
CheckRun check(const QString& server, const QString& folder, RecordingMessages& messages,
               const QString& logFile = QString()) {
  UpdateCheck c(server, folder, messages);
  c.setLogFile(logFile);
  CheckRun run;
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
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  c.start();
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
    QByteArray infoFile;  // empty: none on the server
    const char* signal;
    QString text;
  } cases[] = {
      {"no information file",
       {},
       "noInfoFile",
       "Nessuna informazione di aggiornamento è stata trovata sul server. Si consiglia di riprovare più "
       "tardi"},
      {"same version", info("7.00", "p.deb", "x"), "noUpdate",
       "Al momento nessun aggiornamento è disponibile per questo prodotto."},
      {"older version", info("6.99", "p.deb", "x"), "noUpdate",
       "Al momento nessun aggiornamento è disponibile per questo prodotto."},
      {"not an information file", "<html>pagina</html>", "noInfoFile",
       "Nessuna informazione di aggiornamento è stata trovata sul server. Si consiglia di riprovare più "
       "tardi"},
      // The server was reached: a page far too long is no information file either.
      {"a huge page", QByteArray(200 * 1024, '#'), "noInfoFile",
       "Nessuna informazione di aggiornamento è stata trovata sul server. Si consiglia di riprovare più "
       "tardi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.files.clear();
    if (!c.infoFile.isEmpty()) server.files[kFolder + "release.inf"] = c.infoFile;
    messages.clear();
    const CheckRun run = check(server.base(), folder(), messages);
    EXPECT_EQ(run.events, QStringList{c.signal});
    EXPECT_EQ(messages.texts(), QStringList{c.text});
    EXPECT_EQ(server.requested.last(), kFolder + "release.inf");
  }

  // A server that is not there.
  const pelorin::test::RefusingPort gone;
  ASSERT_TRUE(gone.ok());
  messages.clear();
  const CheckRun run = check(gone.url(), folder(), messages);
  EXPECT_EQ(run.events, QStringList{"unreachable"});
  EXPECT_EQ(
      messages.texts(),
      QStringList{
          "Impossibile connettersi al server degli aggiornamenti. Si consiglia di riprovare più tardi"});
  EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(Update, ANewerVersionIsDownloadedVerifiedAndKeptNeverRun) {
  const QByteArray package(300000, 'p');
  server.files[kFolder + "release.inf"] = info("7.01", "pelorin_7.01.deb", package);
  server.files[kFolder + "pelorin_7.01.deb"] = package;
  messages.answer(true);
  pelorin::test::DiskSteps steps(dir.path());
  steps.noteBoxes(messages);
  const CheckRun run = check(server.base() + "/", folder(), messages);
  EXPECT_EQ(run.events, QStringList({"begin", "fileStart"}));
  // On the disk, its new folder, its bytes and its name, before the clerk is told to
  // install it.
  EXPECT_EQ(steps.lines().mid(1), QStringList({"folder ~", "file ~/aggiornamenti/pelorin_7.01.deb.part",
                                               "rename ~/aggiornamenti/pelorin_7.01.deb.part -> "
                                               "~/aggiornamenti/pelorin_7.01.deb",
                                               "folder ~/aggiornamenti",
                                               "box L'aggiornamento alla versione 7.01 è stato scaricato e "
                                               "verificato:"}));
  EXPECT_TRUE(pelorin::updateStarted());
  EXPECT_EQ(run.lastPercent, 100);
  QFile kept(QDir(folder()).filePath("pelorin_7.01.deb"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kept.readAll() == package);
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"pelorin_7.01.deb"});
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
  EXPECT_EQ(run.lastPercent, 0);
  EXPECT_TRUE(pelorin::updateStarted());  // stays set after the abort
  EXPECT_EQ(messages.lastText(), "Operazione di aggiornamento interrotta");
  EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

  // The user declines: nothing is downloaded.
  messages.clear();
  server.requested.clear();
  messages.answer(false);
  EXPECT_EQ(check(server.base(), folder(), messages).events, QStringList({"begin", "aborted"}));
  EXPECT_EQ(server.requested, QList<QByteArray>{kFolder + "release.inf"});
}

// The verified package is handed over as every finished file: a sync or a rename the
// disk fails is told with its cause, and no package is left under its name.
TEST_F(Update, AFailedDiskStepIsToldAndLeavesNoPackage) {
  const QByteArray package(3000, 'p');
  server.files[kFolder + "release.inf"] = info("7.01", "pelorin_7.01.deb", package);
  server.files[kFolder + "pelorin_7.01.deb"] = package;
  const QString target = QDir(folder()).filePath("pelorin_7.01.deb");
  const struct {
    const char* what;
    pelorin::disk::Step step;
    const char* where;
  } cases[] = {
      {"the package's sync", pelorin::disk::Step::File, ".part"},
      {"its rename", pelorin::disk::Step::Rename, ".part"},
      {"the folder's sync", pelorin::disk::Step::Folder, "aggiornamenti"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    messages.answer(true);
    pelorin::test::DiskSteps steps(dir.path());
    steps.failStep(c.step, EIO, c.where);
    const CheckRun run = check(server.base(), folder(), messages);
    EXPECT_EQ(run.events, QStringList({"begin", "fileStart", "aborted"}));
    ASSERT_EQ(messages.boxes().size(), 3);
    EXPECT_EQ(messages.boxes()[1].kind, RecordingMessages::Kind::Error);
    EXPECT_EQ(messages.boxes()[1].text,
              "Impossibile salvare il file " + QDir::toNativeSeparators(target) + ": errore del disco.");
    EXPECT_EQ(messages.lastText(), "Operazione di aggiornamento interrotta");
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
}

// An earlier package of the same name that could not take its name back is named,
// with how to get it back, and is there.
TEST_F(Update, AnEarlierPackageThatCannotTakeItsNameBackIsNamed) {
  const QByteArray package(3000, 'p');
  server.files[kFolder + "release.inf"] = info("7.01", "pelorin_7.01.deb", package);
  server.files[kFolder + "pelorin_7.01.deb"] = package;
  const QString target = QDir(folder()).filePath("pelorin_7.01.deb");
  ASSERT_TRUE(QDir().mkpath(folder()));
  {
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("il pacchetto di ieri");
  }
  messages.answer(true);
  pelorin::test::DiskSteps steps(dir.path());
  steps.failStep(pelorin::disk::Step::Folder, EIO, "aggiornamenti");
  steps.failStep(pelorin::disk::Step::Rename, EIO, ".precedente");
  check(server.base(), folder(), messages);
  ASSERT_EQ(messages.boxes().size(), 3);
  EXPECT_EQ(messages.boxes()[1].text,
            "Impossibile salvare il file " + QDir::toNativeSeparators(target) +
                ": errore del disco.\rIl file precedente con lo stesso nome è conservato come " +
                QDir::toNativeSeparators(target) +
                ".precedente: per riaverlo, rinominarlo in pelorin_7.01.deb.");
  EXPECT_EQ(pelorin::test::readAll(target + ".precedente"), "il pacchetto di ieri");
}

// What stops a download is told in plain words at its place: the disk's own cause for a
// write, an Italian sentence for the network (Qt's text goes to the log); the package's
// work name is never shown.
TEST_F(Update, EachFailureOfTheDownloadIsToldInPlainWords) {
  const QByteArray package(300000, 'p');
  const QString log = dir.filePath("pelorin.log");
  const QString native = QDir::toNativeSeparators(QDir(folder()).filePath("pelorin_7.01.deb"));
  const struct {
    const char* what;
    std::function<void()> prepare;
    bool smallDisk;  // the download folder a disk of 64 KB
    QString box;
    bool started;        // the download began
    const char* logged;  // the log's line, or nullptr for none
  } cases[] = {
      {"the download folder cannot be made",
       [&] {
         QFile blocking(folder());
         ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
       },
       false,
       "Impossibile creare la cartella " + QDir::toNativeSeparators(folder()) +
           ": esiste già un file con lo stesso nome.",
       false, nullptr},
      {"the connection is cut short", [&] { server.cutShort << kFolder + "pelorin_7.01.deb"; }, false,
       "Il collegamento con il server degli aggiornamenti si è interrotto durante lo scaricamento "
       "dell'aggiornamento. Si consiglia di riprovare più tardi.",
       true, "Aggiornamento: lo scaricamento di pelorin_7.01.deb non è riuscito: "},
      {"the server has no package", [&] { server.files.remove(kFolder + "pelorin_7.01.deb"); }, false,
       "Il server degli aggiornamenti non ha fornito il file dell'aggiornamento pelorin_7.01.deb. Si "
       "consiglia di riprovare più tardi; se il problema si ripete, avvisare il tecnico che cura il server "
       "degli aggiornamenti.",
       true, "Aggiornamento: lo scaricamento di pelorin_7.01.deb non è riuscito: "},
      // Last: a disk that cannot be mounted skips what follows.
      {"the disk fills up", [] {}, true,
       "Impossibile salvare il file " + native +
           ": spazio su disco esaurito: liberare spazio sul disco e ripetere l'operazione.",
       true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.files[kFolder + "release.inf"] = info("7.01", "pelorin_7.01.deb", package);
    server.files[kFolder + "pelorin_7.01.deb"] = package;
    server.cutShort.clear();
    QFile::remove(log);
    QFile::remove(folder());
    messages.clear();
    messages.answer(true);
    c.prepare();
    std::optional<pelorin::test::SmallDisk> small;
    if (c.smallDisk) {
      small.emplace(folder(), 64 * 1024);
      if (!small->ok()) GTEST_SKIP() << small->why().toStdString();
    }
    const CheckRun run = check(server.base(), folder(), messages, log);
    EXPECT_EQ(run.events,
              c.started ? QStringList({"begin", "fileStart", "aborted"}) : QStringList({"begin", "aborted"}));
    ASSERT_EQ(messages.boxes().size(), 3);
    EXPECT_EQ(messages.boxes()[1].kind, RecordingMessages::Kind::Error);
    EXPECT_EQ(messages.boxes()[1].text, c.box);
    EXPECT_EQ(messages.lastText(), "Operazione di aggiornamento interrotta");
    const QString logged = readAll(log);
    EXPECT_TRUE(c.logged ? logged.contains(c.logged) : logged.isEmpty()) << logged.toStdString();
    EXPECT_FALSE(logged.contains(".part")) << logged.toStdString();
    if (c.started) {
      EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
  }
}

TEST(UpdateInfo, VersionsCompareByNumberAndUnsafeInformationIsRefused) {
  EXPECT_GT(*UpdateCheck::compareVersions("7.10", "7.9"), 0);
  EXPECT_GT(*UpdateCheck::compareVersions("7.01", "7.00"), 0);
  EXPECT_EQ(*UpdateCheck::compareVersions("7.0", "7.00"), 0);
  EXPECT_LT(*UpdateCheck::compareVersions("6.99", "7.00"), 0);
  EXPECT_FALSE(UpdateCheck::compareVersions("7.a", "7.00"));
  EXPECT_FALSE(UpdateCheck::compareVersions("", "7.00"));
  EXPECT_TRUE(UpdateCheck::parseInfo(info("7.01", "p.deb", "x")));
  EXPECT_TRUE(UpdateCheck::parseInfo("\xEF\xBB\xBF" + info("7.01", "p.deb", "x")));
  EXPECT_FALSE(UpdateCheck::parseInfo(info("7.01", "../p.deb", "x")));
  EXPECT_FALSE(UpdateCheck::parseInfo(info("7.01", "/tmp/p.deb", "x")));
  EXPECT_FALSE(UpdateCheck::parseInfo("VERSIONE=7.01\nFILE=p.deb\nSHA256=abcd\n"));

  // A server reached in the clear is refused, unless it is this computer.
  RecordingMessages messages;
  QTemporaryDir dir;
  UpdateCheck c("http://aggiornamenti.example.it", dir.filePath("aggiornamenti"), messages);
  c.start();
  EXPECT_FALSE(c.running());
  EXPECT_EQ(messages.boxes().size(), 1);
  EXPECT_EQ(messages.boxes()[0].kind, RecordingMessages::Kind::Error);
}

namespace {

// The test's own authority, trusted by the update check as a public one would be:
// every certificate fault but an unknown issuer is made with it.
class TrustedTestAuthority {
 public:
  TrustedTestAuthority() : saved_(QSslConfiguration::defaultConfiguration()) {
    authority = pelorin::test::makeCertificate({"Autorita di prova", "", "", true});
    QSslConfiguration trusting = saved_;
    trusting.addCaCertificate(authority.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
  }
  ~TrustedTestAuthority() { QSslConfiguration::setDefaultConfiguration(saved_); }
  TrustedTestAuthority(const TrustedTestAuthority&) = delete;
  TrustedTestAuthority& operator=(const TrustedTestAuthority&) = delete;

  MadeCertificate authority;

 private:
  QSslConfiguration saved_;
};

const QString kSecret = "segretissima";

QString withUser(QString address) {
  const qsizetype at = address.indexOf("://") + 3;
  return address.insert(at, "utente:" + kSecret + "@");
}

}  // namespace

TEST(UpdateCertificate, EachCertificateFaultIsNamedToTheClerkAndInTheLog) {
  const TrustedTestAuthority trusted;
  ASSERT_FALSE(trusted.authority.certificate.isNull());
  const MadeCertificate stranger = pelorin::test::makeCertificate({"Autorita sconosciuta", "", "", true});
  const struct {
    const char* what;
    CertificateRequest request;
    const MadeCertificate* issuer;  // null: self-signed
    QString reason;                 // empty: a valid certificate
  } cases[] = {
      {"valid", {"127.0.0.1", "", ""}, &trusted.authority, {}},
      {"expired",
       {"127.0.0.1", "20190101120000Z", "20200102120000Z"},
       &trusted.authority,
       "è scaduto il 02/01/2020"},
      {"issued for another name",
       {"altro.example.it", "", ""},
       &trusted.authority,
       "è stato rilasciato per un altro nome (altro.example.it)"},
      {"self-signed",
       {"127.0.0.1", "", ""},
       nullptr,
       "è autofirmato: non è stato rilasciato da un'autorità di certificazione riconosciuta"},
      {"issued by an unknown authority",
       {"127.0.0.1", "", ""},
       &stranger,
       "non è stato rilasciato da un'autorità di certificazione riconosciuta"},
  };
  QTemporaryDir dir;
  const QString log = dir.filePath("pelorin.log");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MadeCertificate made = pelorin::test::makeCertificate(c.request, c.issuer);
    ASSERT_FALSE(made.certificate.isNull());
    TinyHttp server(&made);
    ASSERT_TRUE(server.isListening());
    server.files[kFolder + "release.inf"] = info("7.00", "p.deb", "x");
    QFile::remove(log);
    RecordingMessages messages;
    // A user and password in the address: neither the box nor the log shows the password.
    const CheckRun run = check(withUser(server.base()), dir.filePath("aggiornamenti"), messages, log);
    if (c.reason.isEmpty()) {
      EXPECT_EQ(run.events, QStringList{"noUpdate"});
      EXPECT_FALSE(QFile::exists(log));
      continue;
    }
    EXPECT_EQ(run.events, QStringList{"unreachable"});
    EXPECT_EQ(
        messages.texts(),
        QStringList{"Il certificato del server degli aggiornamenti 127.0.0.1 non è valido: " + c.reason +
                    ".\rNon è un guasto della rete e riprovare non serve: avvisare il tecnico "
                    "che cura il server degli aggiornamenti."});
    const QString logged = readAll(log);
    EXPECT_TRUE(logged.contains(
        "Aggiornamento: il certificato del server 127.0.0.1 non è valido: " + c.reason + " ("))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(kSecret));
  }
}

TEST_F(Update, NoBoxShowsThePasswordOfTheAddress) {
  // An address refused as it is.
  UpdateCheck refused(withUser("http://aggiornamenti.example.it/qrv"), folder(), messages);
  refused.start();
  EXPECT_EQ(messages.texts(), QStringList{"Indirizzo del server degli aggiornamenti non valido: "
                                          "http://utente@aggiornamenti.example.it/qrv\r"
                                          "Il server deve essere raggiunto con https://"});

  // A package the server does not have: the log names the address, without its password.
  messages.clear();
  server.files[kFolder + "release.inf"] = info("7.01", "manca.deb", "x");
  messages.answer(true);
  const QString log = dir.filePath("pelorin.log");
  const CheckRun run = check(withUser(server.base()), folder(), messages, log);
  EXPECT_EQ(run.events, QStringList({"begin", "fileStart", "aborted"}));
  ASSERT_EQ(messages.boxes().size(), 3);
  const QString logged = readAll(log);
  EXPECT_TRUE(logged.contains("utente@127.0.0.1")) << logged.toStdString();
  EXPECT_FALSE(logged.contains(kSecret)) << logged.toStdString();
  for (const QString& text : messages.texts()) EXPECT_FALSE(text.contains(kSecret)) << text.toStdString();

  const struct {
    const char* address;
    const char* shown;
  } addresses[] = {
      {"https://utente:segretissima@host.it/a", "https://utente@host.it/a"},
      {"utente:segretissima@host.it", "utente@host.it"},
      {"https://utente:p@ss:word@host.it:8443", "https://utente@host.it:8443"},
      {"https://u:segretissima@nome non valido/", "https://u@nome non valido/"},
      {"https://utente@host.it/a:b@c", "https://utente@host.it/a:b@c"},
      {"https://host.it:8443/a@b", "https://host.it:8443/a@b"},
      {"/qrv/a:b@c", "/qrv/a:b@c"},
  };
  for (const auto& a : addresses) EXPECT_EQ(UpdateCheck::withoutPassword(a.address), a.shown) << a.address;
}
