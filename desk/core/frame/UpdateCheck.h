#pragma once
// "Aggiornamento": asks the update server whether a newer version of the program
// exists and, when the user agrees, downloads it and verifies it. The downloaded
// package is never run: it is kept in the program folder's "aggiornamenti" folder
// and the user is told where it is.
//
// The information file lies at <server>/qrv/informatica/zul/updates/pelorin/release.inf.
// It is text of KEY=VALUE lines (keys in any case; blank lines and lines beginning
// with '#' are ignored):
//   VERSIONE=7.01                 the version on offer
//   FILE=pelorin_7.01_amd64.deb   the package, a plain file name in the same folder
//   SHA256=<64 hex digits>        the SHA-256 digest of the package
// Versions are compared number by number between the dots (7.10 is newer than 7.9).
// The digest is trusted because the server is reached over HTTPS; a plain http://
// server is accepted only on this computer (tests).
//
// Network work runs in Qt's network thread; results come back through the event
// loop, each ending one check with its message (finished() follows). A server whose
// certificate is refused is told with the reasons, and written to the program's log;
// any other failure of the network is told in plain words, Qt's own text going to the
// log. The password of an address is never shown nor logged. The package is written
// beside its name (<name>.part) and takes the name once whole, verified and on the
// disk; a box names only the package.

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QUrl>
#include <optional>

#include "desk/core/context/Messages.h"

namespace pelorin {

struct UpdateInfo {
  QString version;
  QString file;
  QByteArray sha256;  // raw digest
};

class UpdateCheck : public QObject {
  Q_OBJECT
 public:
  UpdateCheck(const QString& server, const QString& downloadFolder, Messages& messages,
              QObject* parent = nullptr);
  ~UpdateCheck() override;

  static QString programVersion() { return QStringLiteral("7.00"); }
  static QString infoPath() { return QStringLiteral("/qrv/informatica/zul/updates/pelorin/release.inf"); }

  // Reads an information file; nothing when it is not one.
  static std::optional<UpdateInfo> parseInfo(const QByteArray& text);
  // <0, 0, >0 as a is older than, equal to or newer than b; nothing when either is
  // not a version.
  static std::optional<int> compareVersions(const QString& a, const QString& b);

  // The program's log, where refused certificates are written; none by default.
  void setLogFile(const QString& file) { logFile_ = file; }

  // The address with the password of its user part left out.
  static QString withoutPassword(const QString& address);

  // Starts a check (nothing while one runs).
  void start();
  bool running() const { return reply_ != nullptr; }

 signals:
  void beginUpgrade();         // a newer version was found
  void fileStart();            // its download starts
  void progress(int percent);  // of the download
  void aborted();
  void noUpdateAvailable();
  void noInfoFile();
  void hostUnreachable();
  void finished();  // after any of the ends

 private:
  void infoFinished();
  void download(const UpdateInfo& info);
  void downloadData();
  void downloadFinished();
  void end(void (UpdateCheck::*signal)(), const QString& text);
  void abort(const QString& detail = QString());
  // The text for a refused certificate, written to the log too; empty when the reply
  // was not refused for its certificate.
  QString certificateText(const QNetworkReply& reply);
  // The clerk's text for a download the network cut short; Qt's own text goes to the log.
  QString downloadFailureText(const QNetworkReply& reply);
  // The package not saved for `error`, as every failed hand-over says it.
  QString packageNotSaved(int error) const;
  QString packagePath() const;
  void dropPart();
  void watch(QNetworkReply* reply);

  QString server_;
  QString downloadFolder_;
  Messages& messages_;
  QNetworkAccessManager* network_;
  QPointer<QNetworkReply> reply_;
  UpdateInfo offered_;
  QString partPath_;
  int partFd_ = -1;
  int writeError_ = 0;  // of the package's write: the reply is cut short for it
  QCryptographicHash hash_{QCryptographicHash::Sha256};
  bool infoTooLong_ = false;
  QString logFile_;
  QList<QSslError> sslErrors_;  // of the current reply
};

}  // namespace pelorin
