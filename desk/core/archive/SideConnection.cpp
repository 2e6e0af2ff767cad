#include "desk/core/archive/SideConnection.h"

#include <QAtomicInt>

namespace pelorin {

SideConnection::SideConnection(const QString& file, Mode mode, QLatin1String purpose) {
  static QAtomicInt serial;
  name_ = QStringLiteral("pelorin-%1-%2").arg(purpose).arg(serial.fetchAndAddRelaxed(1));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(file);
  if (mode == Mode::ReadOnly) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
}

SideConnection::~SideConnection() {
  QSqlDatabase::database(name_, false).close();
  QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase SideConnection::db() const { return QSqlDatabase::database(name_, false); }

}  // namespace pelorin
