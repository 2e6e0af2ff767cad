/*
 * Gives each side connection a name unique in the process, registers a Qt SQLite connection under
 * it and removes that connection with the object. open() notes before opening whether the file
 * name is taken, so only a file the open itself makes gets the shared permissions; if they fail,
 * the connection is closed and a refusal returned.
 */
#include "desk/core/archive/SideConnection.h"

#include <QAtomicInt>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

SideConnection::SideConnection(const QString& file, Mode mode, QLatin1String purpose) {
  static QAtomicInt serial;
  // The counter is atomic: connections made on several threads at once still get distinct names,
  // as pelorin-repair-0 and pelorin-side-1.
  name_ = QStringLiteral("pelorin-%1-%2").arg(purpose).arg(serial.fetchAndAddRelaxed(1));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(file);
  if (mode == Mode::ReadOnly) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
}

SideConnection::~SideConnection() {
  // Fetched with open set to false, so the close never opens the connection first.
  QSqlDatabase::database(name_, false).close();
  QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase SideConnection::db() const { return QSqlDatabase::database(name_, false); }

QSqlError SideConnection::open() const {
  QSqlDatabase db = this->db();
  const QString file = db.databaseName();
  const bool inMemory = file.isEmpty() || file == QLatin1String(":memory:");
  const bool made = !inMemory && !disk::nameTaken(file);
  if (!db.open()) return db.lastError();
  if (!made) return {};
  if (const int error = disk::shareMade(file)) {
    db.close();
    return layerRefusal(fileWriteErrorText(error),
                        QStringLiteral("permessi del file %1: %2").arg(file, systemErrorText(error)));
  }
  return {};
}

}  // namespace pelorin
