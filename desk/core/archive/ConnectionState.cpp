#include "desk/core/archive/ConnectionState.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSqlDriver>

namespace pelorin {

namespace {

// The state as a child of the connection's driver: it goes when the driver does.
class StateOnDriver : public QObject {
 public:
  explicit StateOnDriver(QObject* driver) : QObject(driver) { setObjectName(name()); }
  static QString name() { return QStringLiteral("pelorin-connection-state"); }

  ConnectionState state;
};

StateOnDriver* onDriver(const QSqlDatabase& db) {
  if (!db.isValid()) return nullptr;
  return dynamic_cast<StateOnDriver*>(
      db.driver()->findChild<QObject*>(StateOnDriver::name(), Qt::FindDirectChildrenOnly));
}

// The states that have a place, the last placed last: the texts' own mutex, as a text may
// be worded on any thread.
QMutex placedLock;
QList<const ConnectionState*> placed;

}  // namespace

ConnectionState::~ConnectionState() {
  const QMutexLocker locked(&placedLock);
  placed.removeAll(this);
}

void ConnectionState::setPlace(const ServerPlace& place) {
  const QMutexLocker locked(&placedLock);
  place_ = place;
  placed.removeAll(this);
  placed.append(this);
}

// Under the texts' lock: a text may read it on another thread.
void ConnectionState::setTimeLimit(const QString& limit) {
  const QMutexLocker locked(&placedLock);
  timeLimit_ = limit;
}

bool ConnectionState::hasTimeLimit() const {
  const QMutexLocker locked(&placedLock);
  return !timeLimit_.isEmpty() && timeLimit_ != QLatin1String("0");
}

bool timeLimitInTexts() {
  const QMutexLocker locked(&placedLock);
  return !placed.isEmpty() && !placed.last()->timeLimit_.isEmpty() &&
         placed.last()->timeLimit_ != QLatin1String("0");
}

ConnectionState* connectionState(const QSqlDatabase& db) {
  if (!db.isValid()) return nullptr;
  StateOnDriver* held = onDriver(db);
  if (!held) held = new StateOnDriver(db.driver());
  return &held->state;
}

void forgetConnectionState(const QSqlDatabase& db) { delete onDriver(db); }

bool transactionOpen(const QSqlDatabase& db) {
  const StateOnDriver* held = onDriver(db);
  return held && held->state.transactionOpen();
}

void markTransaction(const QSqlDatabase& db, bool open) {
  if (ConnectionState* state = connectionState(db)) state->markTransaction(open);
}

bool keptClosed(const QSqlDatabase& db) {
  const StateOnDriver* held = onDriver(db);
  return held && held->state.keptClosed();
}

ServerPlace placeOf(const QSqlDatabase& db) {
  const StateOnDriver* held = onDriver(db);
  return held && held->state.place().known() ? held->state.place() : placeInTexts();
}

ServerPlace placeInTexts() {
  const QMutexLocker locked(&placedLock);
  return placed.isEmpty() ? ServerPlace() : placed.last()->place();
}

}  // namespace pelorin
