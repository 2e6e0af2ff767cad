#include "desk/core/archive/ArchiveErrorText.h"

#include <sqlite3.h>

#include "desk/core/archive/ArchiveDamageWatch.h"

namespace pelorin {

namespace {

// What happened, and what to do about it (empty where the clerk can do nothing).
struct Cause {
  QString what;
  QString advice;
};

Cause causeOf(int sqliteCode) {
  switch (sqliteCode & 0xFF) {
    case SQLITE_OK: return {QStringLiteral("nessun errore"), {}};
    case SQLITE_READONLY:
      return {QStringLiteral("l'archivio dei dati è in sola lettura"),
              QStringLiteral("verificare di poter scrivere nella cartella dei dati del programma")};
    case SQLITE_FULL:
      return {QStringLiteral("spazio su disco esaurito"),
              QStringLiteral("liberare spazio sul disco e ripetere l'operazione")};
    case SQLITE_IOERR:
      return {QStringLiteral("errore di lettura o scrittura del disco dell'archivio dei dati"),
              QStringLiteral("verificare il disco e ripetere l'operazione")};
    case SQLITE_CANTOPEN:
      return {QStringLiteral("impossibile aprire il file dell'archivio dei dati"),
              QStringLiteral("verificare che la cartella dei dati esista e sia accessibile")};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {QStringLiteral("l'archivio dei dati è in uso da un altro programma"),
              QStringLiteral("riprovare più tardi")};
    case SQLITE_PERM:
    case SQLITE_AUTH: return {QStringLiteral("accesso all'archivio dei dati non ammesso"), {}};
    case SQLITE_NOMEM:
      return {QStringLiteral("memoria insufficiente"),
              QStringLiteral("chiudere altri programmi e riprovare")};
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
      return {QStringLiteral("operazione sull'archivio dei dati interrotta"), QStringLiteral("ripeterla")};
    case SQLITE_PROTOCOL:
      return {QStringLiteral("impossibile bloccare l'archivio dei dati per l'uso esclusivo"),
              QStringLiteral("riprovare più tardi")};
    case SQLITE_SCHEMA:
      return {QStringLiteral("la struttura dell'archivio è cambiata durante l'operazione"),
              QStringLiteral("ripeterla")};
    case SQLITE_TOOBIG: return {QStringLiteral("dato troppo grande per l'archivio"), {}};
    case SQLITE_CONSTRAINT:
      return {QStringLiteral("dati non ammessi dall'archivio (valore doppio o mancante)"), {}};
    case SQLITE_MISMATCH:
      return {QStringLiteral("tipo di dato non corrispondente a quello dell'archivio"), {}};
    case SQLITE_RANGE:
    case SQLITE_MISUSE:
    case SQLITE_INTERNAL: return {QStringLiteral("errore interno nell'uso dell'archivio dei dati"), {}};
    case SQLITE_ERROR:
      return {
          QStringLiteral("errore nella struttura o nell'uso dell'archivio dei dati (manca una tabella o un "
                         "campo)"),
          {}};
    default: return {QStringLiteral("errore %1 dell'archivio dei dati").arg(sqliteCode), {}};
  }
}

QString told(const Cause& cause, ArchiveAdvice advice) {
  if (advice == ArchiveAdvice::Left || cause.advice.isEmpty()) return cause.what;
  return cause.what + QStringLiteral(": ") + cause.advice;
}

}  // namespace

QString archiveDamageWayOut() {
  return QStringLiteral(
      "Usare la funzione \"Riparazione archivi\" del menu Utilità, oppure \"Ripristino dati\" per riprendere "
      "i dati dall'ultimo salvataggio.");
}

bool isArchiveDamage(int sqliteCode) {
  const int primary = sqliteCode & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString archiveErrorText(int sqliteCode, ArchiveAdvice advice) {
  // Damage has a way out of its own, on a line of its own.
  const QString damage = (sqliteCode & 0xFF) == SQLITE_CORRUPT
                             ? QStringLiteral("l'archivio dei dati è danneggiato")
                         : (sqliteCode & 0xFF) == SQLITE_NOTADB
                             ? QStringLiteral(
                                   "il file dell'archivio dei dati non è un archivio valido (danneggiato o "
                                   "sostituito)")
                             : QString();
  if (!damage.isEmpty())
    return advice == ArchiveAdvice::Left ? damage : damage + u'\r' + archiveDamageWayOut();
  return told(causeOf(sqliteCode), advice);
}

int archiveErrorCode(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok ? code & 0xFF : -1;
}

bool writtenForTheClerk(const QSqlError& error) {
  bool ok = false;
  const int extended = error.nativeErrorCode().toInt(&ok);
  return ok && (extended == SQLITE_CONSTRAINT_TRIGGER ||
                (extended == SQLITE_CONSTRAINT &&
                 !error.databaseText().contains(QLatin1String("constraint failed"))));
}

QString archiveErrorText(const QSqlError& error, ArchiveAdvice advice) {
  const int code = archiveErrorCode(error);
  if (writtenForTheClerk(error)) return error.databaseText();
  if (code >= 0) return archiveErrorText(code, advice);
  if (error.type() == QSqlError::ConnectionError)
    return told({QStringLiteral("impossibile collegare l'archivio dei dati"),
                 QStringLiteral("verificare che la cartella dei dati esista e sia accessibile")},
                advice);
  return QStringLiteral("errore dell'archivio dei dati");
}

QString archiveFailureCause(const QSqlError& error, ArchiveAdvice advice) {
  if (isArchiveDamage(archiveErrorCode(error))) ArchiveDamageWatch::told();
  return archiveErrorText(error, advice);
}

QString archiveFailureMessage(const QSqlError& error, ArchiveAdvice advice) {
  const QString cause = archiveFailureCause(error, advice);
  return writtenForTheClerk(error) ? cause : QStringLiteral("Errore dell'archivio: ") + cause;
}

}  // namespace pelorin
