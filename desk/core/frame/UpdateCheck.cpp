/*
 * Checks the update server for a newer release and downloads it. start() fetches the information
 * file from the server address. parseInfo() and compareVersions() then decide whether that file
 * offers a newer version than the one running. If the user agrees, download() streams the package
 * into a .part file while hashing it, and downloadFinished() checks the digest before handing the
 * file over to its final name. reply_ holds the one reply in flight and sslErrors_ its certificate
 * errors; each way out ends in finished(), after end() or abort() has shown its message.
 */
#include "desk/core/frame/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QStringList>

#include <unistd.h>

#include <algorithm>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/RunFlags.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/zip/SafeUnzip.h"

namespace pelorin {

namespace {

// Largest information file accepted, 64 KiB. The transfer is aborted as soon as more has arrived,
// and at the end at most one byte beyond the limit is read.
constexpr qint64 kInfoLimit = 64 * 1024;
// Used as the transfer timeout: a transfer that moves no data for 30 s is abandoned by Qt.
constexpr int kTimeoutMs = 30000;

// Plain http is allowed only toward this machine: the name localhost in any case, or a loopback
// address such as 127.0.0.1. A host name that is not an address gives a null QHostAddress, and so
// false.
bool isLocal(const QUrl& url) {
  const QString host = url.host();
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// Default text for each ending signal. Any other signal, aborted among them, gets the text for an
// interrupted update.
QString textFor(void (UpdateCheck::*signal)()) {
  if (signal == &UpdateCheck::noUpdateAvailable)
    return QStringLiteral("Al momento nessun aggiornamento è disponibile per questo prodotto.");
  if (signal == &UpdateCheck::noInfoFile)
    return QStringLiteral(
        "Nessuna informazione di aggiornamento è stata trovata sul server. Si consiglia di riprovare più "
        "tardi");
  if (signal == &UpdateCheck::hostUnreachable)
    return QStringLiteral(
        "Impossibile connettersi al server degli aggiornamenti. Si consiglia di riprovare più tardi");
  return QStringLiteral("Operazione di aggiornamento interrotta");
}

// A text that may name `url`, with its password left out however it is written.
QString withoutPasswordOf(QString text, const QUrl& url) {
  // The password may appear decoded or percent-encoded in Qt's text, so each form is looked for.
  // ":pw@" becomes "@" and the user name stays.
  for (const auto format : {QUrl::PrettyDecoded, QUrl::FullyEncoded, QUrl::FullyDecoded}) {
    const QString password = url.password(format);
    if (!password.isEmpty()) text.replace(u':' + password + u'@', QStringLiteral("@"));
  }
  return text;
}

QString dateOf(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")); }

// The names a certificate was issued for.
QString namesOf(const QSslCertificate& certificate) {
  QStringList names;
  const auto alternatives = certificate.subjectAlternativeNames();
  for (auto it = alternatives.begin(); it != alternatives.end(); ++it)
    if (it.key() == QSsl::DnsEntry || it.key() == QSsl::IpAddressEntry) names << it.value();
  // DNS and IP alternative names are preferred; the common name is used only when there are none.
  if (names.isEmpty()) names = certificate.subjectInfo(QSslCertificate::CommonName);
  names.removeDuplicates();
  return names.join(QStringLiteral(", "));
}

// Why one error makes the certificate not valid, as the clerk and the technician read it.
QString reasonFor(const QSslError& error) {
  const QSslCertificate& certificate = error.certificate();
  switch (error.error()) {
    case QSslError::CertificateExpired:
      return certificate.isNull() ? QStringLiteral("è scaduto")
                                  : QStringLiteral("è scaduto il %1").arg(dateOf(certificate.expiryDate()));
    case QSslError::CertificateNotYetValid:
      return certificate.isNull()
                 ? QStringLiteral("non è ancora valido")
                 : QStringLiteral("è valido solo dal %1").arg(dateOf(certificate.effectiveDate()));
    case QSslError::HostNameMismatch: {
      const QString names = certificate.isNull() ? QString() : namesOf(certificate);
      return names.isEmpty() ? QStringLiteral("è stato rilasciato per un altro nome")
                             : QStringLiteral("è stato rilasciato per un altro nome (%1)").arg(names);
    }
    case QSslError::SelfSignedCertificate:
      return QStringLiteral(
          "è autofirmato: non è stato rilasciato da un'autorità di certificazione riconosciuta");
    // All of these mean the chain does not reach a recognised authority, so they share one text.
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::InvalidCaCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
    case QSslError::PathLengthExceeded:
      return QStringLiteral("non è stato rilasciato da un'autorità di certificazione riconosciuta");
    case QSslError::CertificateRevoked: return QStringLiteral("è stato revocato");
    case QSslError::InvalidPurpose: return QStringLiteral("non è rilasciato per un server");
    default: return QStringLiteral("non può essere verificato");
  }
}

// Why the server's certificate is not valid, from the errors of a refused connection.
QString certificateProblem(const QList<QSslError>& errors) {
  QStringList reasons;
  // NoError entries are skipped and duplicates dropped. Two certificates of the chain failing for
  // the same reason give one phrase; different reasons are joined with "; ".
  for (const QSslError& error : errors)
    if (error.error() != QSslError::NoError) reasons << reasonFor(error);
  reasons.removeDuplicates();
  return reasons.join(QStringLiteral("; "));
}

}  // namespace

QString UpdateCheck::withoutPassword(const QString& address) {
  // Read as text, so that an address QUrl refuses loses its password too.
  const qsizetype scheme = address.indexOf(QStringLiteral("://"));
  const qsizetype start = scheme < 0 ? 0 : scheme + 3;
  qsizetype end = address.size();
  // The authority ends at the first '/', '?' or '#' after the scheme, so an '@' or ':' in the path
  // or query is not read as user information.
  for (const QChar c : {u'/', u'?', u'#'}) {
    const qsizetype at = address.indexOf(c, start);
    if (at >= 0) end = std::min(end, at);
  }
  if (end <= start) return address;
  const qsizetype userEnd = address.lastIndexOf(u'@', end - 1);
  if (userEnd < start) return address;
  const qsizetype colon = address.indexOf(u':', start);
  // A first colon past the '@' belongs to a port, as in "u@host:8080": there is no password and
  // the address stays as it is.
  if (colon < 0 || colon > userEnd) return address;
  return address.left(colon) + address.mid(userEnd);
}

UpdateCheck::UpdateCheck(const QString& server, const QString& downloadFolder, Messages& messages,
                         QObject* parent)
    : QObject(parent),
      server_(server),
      downloadFolder_(downloadFolder),
      messages_(messages),
      network_(new QNetworkAccessManager(this)) {
  while (server_.endsWith(u'/')) server_.chop(1);
  // Set once per manager, so it applies to both the information request and the package download.
  network_->setTransferTimeout(kTimeoutMs);
}

// The reply is disconnected before abort(), which makes it emit finished, so no finished slot runs
// on an object being destroyed. A .part file still open is closed and removed.
UpdateCheck::~UpdateCheck() {
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
  }
  if (partFd_ >= 0) dropPart();
}

// Reads offered_, so it is meaningful only after download() has set it.
QString UpdateCheck::packagePath() const { return QDir(downloadFolder_).filePath(offered_.file); }

// Each step checks its own state, so a second call does nothing more; -1 means no file is open.
void UpdateCheck::dropPart() {
  if (partFd_ >= 0) ::close(partFd_);
  partFd_ = -1;
  if (!partPath_.isEmpty()) QFile::remove(partPath_);
  partPath_.clear();
}

QString UpdateCheck::packageNotSaved(int error) const {
  // The write is the first step of the package's hand-over: one text for all of them.
  const disk::HandOver failed{error, disk::Step::File, disk::nameTaken(packagePath()), QString()};
  return disk::handOverFailureText(failed, packagePath());
}

std::optional<UpdateInfo> UpdateCheck::parseInfo(const QByteArray& text) {
  UpdateInfo info;
  // A byte-order mark left by an editor is not part of the first line.
  const QByteArray body = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
  for (const QByteArray& raw : body.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    // trimmed() also removes the CR of Windows line ends. Blank lines and lines starting with '#'
    // are skipped.
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype eq = line.indexOf(u'=');
    // A line with no '=', or with '=' first, rejects the whole file instead of being skipped.
    if (eq <= 0) return std::nullopt;
    const QString key = line.left(eq).trimmed().toUpper();
    const QString value = line.mid(eq + 1).trimmed();
    // Keys match in any case. Unknown keys are ignored, and a repeated key keeps its last value.
    if (key == QLatin1String("VERSIONE"))
      info.version = value;
    else if (key == QLatin1String("FILE"))
      info.file = value;
    else if (key == QLatin1String("SHA256"))
      info.sha256 = QByteArray::fromHex(value.toLatin1());
  }
  // Comparing the version with itself is a format check: it gives nothing only when the text is
  // not numbers separated by dots. An absent VERSIONE leaves an empty text, which fails.
  if (!compareVersions(info.version, info.version)) return std::nullopt;
  // The digest must decode to 32 bytes, the size of a SHA-256 digest.
  if (!isPlainFileName(info.file) || info.sha256.size() != 32) return std::nullopt;
  return info;
}

// Parts are compared as numbers and missing parts count as zero. "7.10" against "7.9" gives 1,
// "7.1" against "7.01" gives 0, and "7.a" gives nothing.
std::optional<int> UpdateCheck::compareVersions(const QString& a, const QString& b) {
  const auto numbers = [](const QString& v) -> std::optional<QList<int>> {
    QList<int> out;
    for (const QString& part : v.split(u'.')) {
      bool ok = false;
      const int n = part.toInt(&ok);
      // The digit test refuses parts such as "+1" that toInt accepts.
      if (!ok || n < 0 || part.isEmpty() || !part.front().isDigit()) return std::nullopt;
      out << n;
    }
    return out;
  };
  const auto x = numbers(a);
  const auto y = numbers(b);
  if (!x || !y) return std::nullopt;
  for (qsizetype i = 0; i < std::max(x->size(), y->size()); ++i) {
    const int p = i < x->size() ? x->at(i) : 0;
    const int q = i < y->size() ? y->at(i) : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

void UpdateCheck::start() {
  if (running()) return;
  const QUrl url(server_ + infoPath());
  // Only https is accepted, except plain http toward this machine. The error shows the address
  // without its password.
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && isLocal(url)))) {
    messages_.error(QStringLiteral("Indirizzo del server degli aggiornamenti non valido: %1\r"
                                   "Il server deve essere raggiunto con https://")
                        .arg(withoutPassword(server_)));
    emit finished();
    return;
  }
  QNetworkRequest request(url);
  // AlwaysNetwork keeps a cached answer from hiding a newly published version.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  watch(network_->get(request));
  // Reset after the request is made, before the event loop can deliver any of its signals.
  infoTooLong_ = false;
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
    // The reply_ test ignores progress that comes after infoFinished() has taken the reply.
    if (received > kInfoLimit && reply_) {
      infoTooLong_ = true;
      reply_->abort();
    }
  });
  connect(reply_, &QNetworkReply::finished, this, &UpdateCheck::infoFinished);
}

// Each new reply starts with no collected errors, so certificateText() reads only those of its own
// connection.
void UpdateCheck::watch(QNetworkReply* reply) {
  reply_ = reply;
  sslErrors_.clear();
  connect(reply, &QNetworkReply::sslErrors, this,
          [this](const QList<QSslError>& errors) { sslErrors_ << errors; });
}

QString UpdateCheck::downloadFailureText(const QNetworkReply& reply) {
  // A refused certificate has its own text. Otherwise Qt's text goes only to the log, and the user
  // gets one of two texts chosen by the error code.
  if (const QString certificate = certificateText(reply); !certificate.isEmpty()) return certificate;
  // Qt's text names the address as it was asked, password and all.
  ProgramLog(logFile_).append({QStringLiteral("Aggiornamento: lo scaricamento di %1 non è riuscito: %2")
                                   .arg(offered_.file, withoutPasswordOf(reply.errorString(), reply.url()))});
  // Errors below 200 are of the connection; the rest are answers of the server.
  if (reply.error() < 200)
    return QStringLiteral(
        "Il collegamento con il server degli aggiornamenti si è interrotto durante lo scaricamento "
        "dell'aggiornamento. Si consiglia di riprovare più tardi.");
  return QStringLiteral(
             "Il server degli aggiornamenti non ha fornito il file dell'aggiornamento %1. Si consiglia di "
             "riprovare più tardi; se il problema si ripete, avvisare il tecnico che cura il server degli "
             "aggiornamenti.")
      .arg(offered_.file);
}

QString UpdateCheck::certificateText(const QNetworkReply& reply) {
  // Empty unless the handshake failed and at least one error gives a reason. The log also keeps
  // Qt's own error strings for the technician.
  if (reply.error() != QNetworkReply::SslHandshakeFailedError) return QString();
  const QString reasons = certificateProblem(sslErrors_);
  if (reasons.isEmpty()) return QString();
  const QString host = reply.url().host();
  QStringList details;
  for (const QSslError& error : sslErrors_) details << error.errorString();
  details.removeDuplicates();
  ProgramLog(logFile_).append(
      {QStringLiteral("Aggiornamento: il certificato del server %1 non è valido: %2 (%3)")
           .arg(host, reasons, details.join(QStringLiteral("; ")))});
  return QStringLiteral(
             "Il certificato del server degli aggiornamenti %1 non è valido: %2.\r"
             "Non è un guasto della rete e riprovare non serve: avvisare il tecnico che cura "
             "il server degli aggiornamenti.")
      .arg(host, reasons);
}

void UpdateCheck::end(void (UpdateCheck::*signal)(), const QString& text) {
  // The specific signal comes before the message and finished() after it. An empty text takes the
  // default from textFor().
  emit(this->*signal)();
  messages_.information(text.isEmpty() ? textFor(signal) : text);
  emit finished();
}

void UpdateCheck::infoFinished() {
  // reply_ is cleared first, so the progress handler stops and download() can set a new reply.
  // deleteLater() keeps this one readable until control returns to the event loop.
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  reply->deleteLater();
  const QNetworkReply::NetworkError error = reply->error();
  // The server answered with something too long to be the information file.
  if (infoTooLong_) {
    // Checked before the error code: the abort gave the reply a cancellation error that would
    // otherwise read as an unreachable host.
    end(&UpdateCheck::noInfoFile, QString());
    return;
  }
  if (error != QNetworkReply::NoError) {
    // Errors below 200 are of the connection (refused, unknown host, timeout,
    // proxy, a refused certificate); the rest are answers of the server (not found,
    // refused...).
    end(error < 200 ? &UpdateCheck::hostUnreachable : &UpdateCheck::noInfoFile, certificateText(*reply));
    return;
  }
  // Reading one byte past the limit catches an oversized body that was complete before any
  // progress check could abort it.
  const QByteArray body = reply->read(kInfoLimit + 1);
  const std::optional<UpdateInfo> info = body.size() > kInfoLimit ? std::nullopt : parseInfo(body);
  if (!info) {
    end(&UpdateCheck::noInfoFile, QString());
    return;
  }
  // The offered version was already parsed by parseInfo(). An equal or older one offers nothing.
  if (*compareVersions(info->version, programVersion()) <= 0) {
    end(&UpdateCheck::noUpdateAvailable, QString());
    return;
  }
  emit beginUpgrade();
  if (!messages_.question(QStringLiteral("È disponibile la versione %1 del programma (versione in uso: %2).\r"
                                         "Scaricare l'aggiornamento?")
                              .arg(info->version, programVersion()),
                          QStringLiteral("Aggiornamento via Internet"))) {
    // Declining goes through abort(), so it ends like any interrupted update, with its message and
    // finished().
    abort();
    return;
  }
  download(*info);
}

// detail, when given, is shown as an error first, then the generic interrupted text. Progress is
// reset to 0 before finished().
void UpdateCheck::abort(const QString& detail) {
  emit aborted();
  if (!detail.isEmpty()) messages_.error(detail);
  messages_.information(textFor(&UpdateCheck::aborted));
  emit progress(0);
  emit finished();
}

void UpdateCheck::download(const UpdateInfo& info) {
  // Stored first because packagePath() and the failure texts read its file name.
  offered_ = info;
  // A nonzero result is the error code, turned into text for the user.
  if (const int error = disk::makeFolders(downloadFolder_)) {
    abort(QStringLiteral("Impossibile creare la cartella %1: %2.")
              .arg(QDir::toNativeSeparators(downloadFolder_), fileWriteErrorText(error)));
    return;
  }
  // Bytes go to a .part file beside the target and take the package name only after the checks, so
  // an incomplete or wrong download never carries it.
  partPath_ = packagePath() + QStringLiteral(".part");
  writeError_ = 0;
  if (const int error = disk::createFile(partPath_, partFd_)) {
    // Cleared on failure, so dropPart() removes no file at that path.
    partPath_.clear();
    abort(packageNotSaved(error));
    return;
  }
  hash_.reset();
  const QString infoUrl = server_ + infoPath();
  // The package is looked for beside the information file: if that file is at ".../agg/info.txt"
  // and the package is "a b.zip", the request goes to ".../agg/a%20b.zip".
  const QUrl url(infoUrl.left(infoUrl.lastIndexOf(u'/') + 1) +
                 QString::fromLatin1(QUrl::toPercentEncoding(info.file)));
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  updateStarted() = true;
  emit fileStart();
  emit progress(0);
  watch(network_->get(request));
  connect(reply_, &QNetworkReply::readyRead, this, &UpdateCheck::downloadData);
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    // The arithmetic is in qint64, so received * 100 cannot overflow; 512 of 2048 bytes gives 25.
    // An unknown total sends nothing.
    if (total > 0) emit progress(int(received * 100 / total));
  });
  connect(reply_, &QNetworkReply::finished, this, &UpdateCheck::downloadFinished);
}

void UpdateCheck::downloadData() {
  // After a write error the remaining bytes are neither hashed nor written.
  if (!reply_ || writeError_ != 0) return;
  const QByteArray chunk = reply_->readAll();
  hash_.addData(chunk);
  // The disk's own error is kept: the reply cut short for it says only "cancelled".
  writeError_ = disk::writeWhole(partFd_, chunk.constData(), chunk.size());
  if (writeError_ != 0) reply_->abort();
}

void UpdateCheck::downloadFinished() {
  // Reads bytes that came with the last signal but were not yet read, before the reply is
  // released.
  downloadData();
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  reply->deleteLater();
  // Closing can fail on its own, so its error is kept apart from the write's.
  const int closed = ::close(partFd_) == 0 ? 0 : lastSystemError();
  partFd_ = -1;
  QString problem;
  // The first problem found wins. A write error comes before the reply's error, since the abort it
  // caused reads only as cancelled; the digest is compared only when everything else went well.
  if (writeError_ != 0)
    problem = packageNotSaved(writeError_);
  else if (reply->error() != QNetworkReply::NoError)
    problem = downloadFailureText(*reply);
  else if (closed != 0)
    problem = packageNotSaved(closed);
  else if (hash_.result() != offered_.sha256)
    problem = QStringLiteral("Il file scaricato non corrisponde a quello pubblicato ed è stato eliminato.");
  const QString target = packagePath();
  // On the disk, by its bytes and its name, before the office is told to install it: a
  // name its folder could not keep is taken back, so no package is offered that a
  // power cut may undo.
  if (problem.isEmpty()) {
    if (const disk::HandOver done = disk::handOver(partPath_, target); !done)
      problem = disk::handOverFailureText(done, target);
    partPath_.clear();  // gone either way
  }
  if (!problem.isEmpty()) {
    // Removes the .part file when it is still there; the descriptor is already closed.
    dropPart();
    abort(problem);
    return;
  }
  emit progress(100);
  // Reached only after the hand-over succeeded, so the path shown holds the verified package.
  messages_.information(
      QStringLiteral("L'aggiornamento alla versione %1 è stato scaricato e verificato:\r%2\r\r"
                     "Chiudere il programma e installare l'aggiornamento.")
          .arg(offered_.version, QDir::toNativeSeparators(target)),
      QStringLiteral("Aggiornamento via Internet"));
  emit finished();
}

}  // namespace pelorin
