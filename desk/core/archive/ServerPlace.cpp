/*
 * Formats a server place for the clerk and the log: named() gives the service and the host, and
 * text() adds the database to that.
 */
#include "desk/core/archive/ServerPlace.h"

#include <QDir>

namespace pelorin {

QString ServerPlace::named() const {
  QString text = QStringLiteral("servizio \"%1\"").arg(service);
  // An empty host is left out; any other host is shown with the platform's native separators.
  if (!host.isEmpty()) text += QStringLiteral(", host %1").arg(QDir::toNativeSeparators(host));
  return text;
}

QString ServerPlace::text() const {
  QString text = named();
  if (!database.isEmpty()) text += QStringLiteral(", database %1").arg(database);
  return text;
}

}  // namespace pelorin
