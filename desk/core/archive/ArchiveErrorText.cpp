#include "desk/core/archive/ArchiveErrorText.h"

#include <sqlite3.h>

namespace pelorin {

QString archiveDamageWayOut() {
  return QStringLiteral(
      "Usare la funzione \"Riparazione archivi\" del menu Utilità, oppure \"Ripristino dati\" per riprendere "
      "i dati dall'ultimo salvataggio.");
}

QString archiveFailureText(const QString& cause) { return QStringLiteral("Errore dell'archivio: ") + cause; }

bool isArchiveDamage(int sqliteCode) {
  const int primary = sqliteCode & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString archiveErrorText(int sqliteCode) {
  switch (sqliteCode & 0xFF) {
    case SQLITE_OK: return QStringLiteral("nessun errore");
    case SQLITE_CORRUPT:
      return QStringLiteral("l'archivio dei dati è danneggiato.\r") + archiveDamageWayOut();
    case SQLITE_NOTADB:
      return QStringLiteral(
                 "il file dell'archivio dei dati non è un archivio valido (danneggiato o sostituito).\r") +
             archiveDamageWayOut();
    case SQLITE_READONLY:
      return QStringLiteral(
          "l'archivio dei dati è in sola lettura: verificare di poter scrivere nella cartella dati del "
          "programma.");
    case SQLITE_FULL:
      return QStringLiteral("spazio su disco esaurito: liberare spazio sul disco e ripetere l'operazione.");
    case SQLITE_IOERR:
      return QStringLiteral(
          "errore di lettura o scrittura del disco dell'archivio dei dati: verificare il disco e "
          "ripetere l'operazione.");
    case SQLITE_CANTOPEN:
      return QStringLiteral(
          "impossibile aprire il file dell'archivio dei dati: verificare che la cartella dati "
          "esista e sia accessibile.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("l'archivio dei dati è in uso da un altro programma: riprovare più tardi.");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("accesso all'archivio dei dati non consentito.");
    case SQLITE_NOMEM: return QStringLiteral("memoria insufficiente: chiudere altri programmi e riprovare.");
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT: return QStringLiteral("operazione sull'archivio dei dati interrotta: ripeterla.");
    case SQLITE_PROTOCOL:
      return QStringLiteral(
          "impossibile bloccare l'archivio dei dati per l'uso esclusivo: riprovare più tardi.");
    case SQLITE_SCHEMA:
      return QStringLiteral("la struttura dell'archivio è cambiata durante l'operazione: ripeterla.");
    case SQLITE_TOOBIG: return QStringLiteral("dato troppo grande per l'archivio.");
    case SQLITE_CONSTRAINT:
      return QStringLiteral("dati non ammessi dall'archivio (valore doppio o mancante).");
    case SQLITE_MISMATCH: return QStringLiteral("tipo di dato non corrispondente a quello dell'archivio.");
    case SQLITE_RANGE:
    case SQLITE_MISUSE:
    case SQLITE_INTERNAL: return QStringLiteral("errore interno nell'uso dell'archivio dei dati.");
    case SQLITE_ERROR:
      return QStringLiteral(
          "errore nella struttura o nell'uso dell'archivio dei dati (manca una tabella o un campo).");
    default: return QStringLiteral("errore %1 dell'archivio dei dati.").arg(sqliteCode);
  }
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

QString archiveErrorText(const QSqlError& error) {
  const int code = archiveErrorCode(error);
  if (writtenForTheClerk(error)) return error.databaseText();
  if (code >= 0) return archiveErrorText(code);
  if (error.type() == QSqlError::ConnectionError)
    return QStringLiteral(
        "impossibile collegare l'archivio dei dati: verificare che la cartella dati esista e sia "
        "accessibile.");
  return QStringLiteral("errore dell'archivio dei dati.");
}

}  // namespace pelorin
