#pragma once
// A local port where nobody listens, held for the life of the object: a
// connection to it is refused at once. A port closed after use could be taken by
// another program in the meantime; this one is bound (not shared), so it cannot.
// Needs Qt6::Network.

#include <QNetworkProxy>
#include <QString>
#include <QTcpSocket>

namespace pelorin::test {

class RefusingPort {
 public:
  RefusingPort() {
    socket_.setProxy(QNetworkProxy::NoProxy);  // a proxy named in the environment cannot bind
    socket_.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress);
  }

  bool ok() const { return socket_.state() == QAbstractSocket::BoundState && socket_.localPort() != 0; }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(socket_.localPort()); }

 private:
  QTcpSocket socket_;
};

}  // namespace pelorin::test
