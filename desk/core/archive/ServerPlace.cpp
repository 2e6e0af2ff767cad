#include "desk/core/archive/ServerPlace.h"

#include <libpq-fe.h>

#include <QDir>

#include "desk/core/archive/ArchiveHandles.h"

namespace pelorin {

namespace {

QString fromLibpq(const char* text) { return text ? QString::fromUtf8(text).trimmed() : QString(); }

}  // namespace

QString ServerPlace::named() const {
  QString text = QStringLiteral("servizio \"%1\"").arg(service);
  if (!host.isEmpty()) text += QStringLiteral(", host %1").arg(QDir::toNativeSeparators(host));
  return text;
}

QString ServerPlace::text() const {
  QString text = named();
  if (!database.isEmpty()) text += QStringLiteral(", database %1").arg(database);
  return text;
}

ServerPlace serverPlaceOf(const QSqlDatabase& db, const QString& service) {
  ServerPlace place;
  place.service = service;
  if (PGconn* conn = serverHandle(db)) {
    place.host = fromLibpq(PQhost(conn));
    place.database = fromLibpq(PQdb(conn));
  }
  return place;
}

}  // namespace pelorin
