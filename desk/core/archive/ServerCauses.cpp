#include "desk/core/archive/ServerCauses.h"

#include <cerrno>
#include <cstring>

namespace pelorin {

namespace {

const QString kWaitForTheServer = QStringLiteral("attendere che il server sia di nuovo in funzione");

struct CodedStop {
  const char* code;
  ServerStop stop;
};

// A PANIC with a full disk stops the server too: both freed and started again by its
// administrator. Its shutdown notice: stopped or restarted by its administrator, or its
// session ended by one.
const CodedStop kStops[] = {
    {"53100",
     {QStringLiteral("spazio su disco esaurito %1"), "sul",
      QStringLiteral("%1 ha esaurito lo spazio sul suo disco prima di rispondere"),
      QStringLiteral("chiedere a chi gestisce il server di liberare spazio sul suo disco e di riavviarlo, se "
                     "si è arrestato"),
      false}},
    {"57P01",
     {QStringLiteral(
          "%1 ha chiuso il collegamento (è stato arrestato o riavviato, oppure sono stati chiusi i "
          "suoi collegamenti)"),
      "il",
      QStringLiteral(
          "%1 ha chiuso il collegamento prima di rispondere (è stato arrestato o riavviato, oppure "
          "sono stati chiusi i suoi collegamenti)"),
      kWaitForTheServer, true}},
    {"57P02",
     {QStringLiteral("%1 si è arrestato per un guasto e ha chiuso il collegamento"), "il",
      QStringLiteral("%1 si è arrestato per un guasto prima di rispondere"), kWaitForTheServer, true}},
};

QString systemWords(int error) {
  char buffer[256] = {};
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

}  // namespace

const ServerStop* serverStop(const QString& state) {
  for (const CodedStop& s : kStops)
    if (state == QLatin1String(s.code)) return &s.stop;
  return nullptr;
}

QString waitForTheServerStep() { return kWaitForTheServer; }

QString checkTheNetworkStep() { return QStringLiteral("verificare il collegamento alla rete"); }

QString serverSilentCode() { return QStringLiteral("08S01"); }

QString serverTimeLimitCode() { return QStringLiteral("54T01"); }

bool serverSilent(const QSqlError& error) {
  const QString code = error.nativeErrorCode();
  if (code == serverSilentCode()) return true;
  // libpq's own failures carry no code, or the one the layer gave a lost connection.
  if (!code.isEmpty() && !code.startsWith(QLatin1String("08"))) return false;
  const QString text = error.databaseText();
  for (const int e : {ETIMEDOUT, EHOSTUNREACH, ENETUNREACH})
    if (text.contains(systemWords(e))) return true;
  return false;
}

}  // namespace pelorin
