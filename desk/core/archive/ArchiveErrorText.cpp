#include "desk/core/archive/ArchiveErrorText.h"

#include <sqlite3.h>

#include <QMutex>
#include <QRegularExpression>

#include <optional>
#include <utility>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/context/ProgramLog.h"

namespace pelorin {

namespace {

// Every server cause names the server first, in full (theServer): its step, a sentence of
// its own, names it and its administrator in short ("il server", "chi gestisce il server").
const QString kWhoLooksAfter = QStringLiteral("rivolgersi a chi gestisce il server");
const QString kIfRepeated = QStringLiteral("; se il problema si ripete, ") + kWhoLooksAfter;
const QString kRepeat = QStringLiteral("ripetere l'operazione");
const QString kAndRepeat = QStringLiteral(" e ripetere l'operazione");
const QString kLater = QStringLiteral("riprovare più tardi");

// What happened, and what to do about it: first what the clerk does (`before`, empty where
// doing it again is all), then the repeat as the step says it, joined to it; the
// administrator named should it happen again where `asks`. No step at all where the clerk can
// do nothing.
struct Cause {
  Cause(QString what, QString before = {}, QString repeat = {}, bool asks = false)
      : what(std::move(what)), before(std::move(before)), repeat(std::move(repeat)), asks(asks) {}

  QString advice() const { return before + repeat + (asks ? kIfRepeated : QString()); }

  QString what;
  QString before;
  QString repeat;
  bool asks;
};

Cause causeOf(int sqliteCode) {
  switch (sqliteCode & 0xFF) {
    case SQLITE_OK: return {QStringLiteral("nessun errore")};
    case SQLITE_READONLY:
      return {QStringLiteral("l'archivio dei dati è in sola lettura"),
              QStringLiteral("verificare di poter scrivere nella cartella dei dati del programma")};
    case SQLITE_FULL:
      return {QStringLiteral("spazio su disco esaurito"), QStringLiteral("liberare spazio sul disco"),
              kAndRepeat};
    case SQLITE_IOERR:
      return {QStringLiteral("errore di lettura o scrittura del disco dell'archivio dei dati"),
              QStringLiteral("verificare il disco"), kAndRepeat};
    case SQLITE_CANTOPEN:
      return {QStringLiteral("impossibile aprire il file dell'archivio dei dati"),
              QStringLiteral("verificare che la cartella dei dati esista e sia accessibile")};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {QStringLiteral("l'archivio dei dati è in uso da un altro programma"), {}, kLater};
    case SQLITE_PERM:
    case SQLITE_AUTH: return {QStringLiteral("accesso all'archivio dei dati non ammesso")};
    case SQLITE_NOMEM:
      return {QStringLiteral("memoria insufficiente"), QStringLiteral("chiudere altri programmi"),
              QStringLiteral(" e riprovare")};
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT: return {QStringLiteral("operazione sull'archivio dei dati interrotta"), {}, kRepeat};
    case SQLITE_PROTOCOL:
      return {QStringLiteral("impossibile bloccare l'archivio dei dati per l'uso esclusivo"), {}, kLater};
    case SQLITE_SCHEMA:
      return {QStringLiteral("la struttura dell'archivio è cambiata durante l'operazione"), {}, kRepeat};
    case SQLITE_TOOBIG: return {QStringLiteral("dato troppo grande per l'archivio")};
    case SQLITE_CONSTRAINT:
      return {QStringLiteral("dati non ammessi dall'archivio (valore doppio o mancante)")};
    case SQLITE_MISMATCH: return {QStringLiteral("tipo di dato non corrispondente a quello dell'archivio")};
    case SQLITE_RANGE:
    case SQLITE_MISUSE:
    case SQLITE_INTERNAL: return {QStringLiteral("errore interno nell'uso dell'archivio dei dati")};
    case SQLITE_ERROR:
      return {QStringLiteral(
          "errore nella struttura o nell'uso dell'archivio dei dati (manca una tabella o un campo)")};
    default: return {QStringLiteral("errore %1 dell'archivio dei dati").arg(sqliteCode)};
  }
}

// "il server dell'archivio (servizio "X", host H)", as far as it is known; `article` is the
// article as a preposition takes it ("il", "sul", "dal"). The server has this one name in
// every text, and its administrator is "chi gestisce il server dell'archivio".
QString theServer(const char* article = "il") {
  const ServerPlace place = placeInTexts();
  const QString server = QLatin1String(article) + QStringLiteral(" server dell'archivio");
  return place.known() ? server + QStringLiteral(" (%1)").arg(place.named()) : server;
}

// The server's classes of errors, as the file's causes where there is one, and the
// server's own (stopped, disk full, privileges) named as the server gave them, each with
// the step the clerk can take.
Cause serverCauseOf(const QString& state) {
  const auto is = [&state](const char* code) { return state == QLatin1String(code); };
  const auto inClass = [&state](const char* prefix) { return state.startsWith(QLatin1String(prefix)); };
  // The server's own stops, worded with the step the clerk takes (ServerCauses.h).
  if (const ServerStop* stop = serverStop(state))
    return {stop->cause.arg(theServer(stop->article)), stop->step,
            QStringLiteral(", poi ripetere l'operazione"), stop->askIfRepeated};
  const QString network = checkTheNetworkStep();
  if (is("08001") || is("08004"))
    return {QStringLiteral("impossibile collegarsi con %1").arg(theServer()), network, kAndRepeat, true};
  // The network dropped every packet without a word, past the connection's bounds.
  if (state == serverSilentCode())
    return {QStringLiteral("%1 non risponde").arg(theServer()), network, kAndRepeat, true};
  if (inClass("08"))
    return {QStringLiteral("il collegamento con %1 si è interrotto").arg(theServer()), {}, kRepeat, true};
  if (is("57P03"))
    return {
        QStringLiteral("%1 non accetta ancora collegamenti (si sta avviando o arrestando)").arg(theServer()),
        {},
        QStringLiteral("riprovare tra qualche minuto"),
        true};
  if (is("57P05"))
    return {QStringLiteral("%1 ha chiuso il collegamento rimasto inattivo").arg(theServer()), {}, kRepeat};
  // The office's limit on each statement: no repeat passes it. (57014 without one is a cancel.)
  if (state == serverTimeLimitCode() || (is("57014") && timeLimitInTexts()))
    return {QStringLiteral("%1 ha interrotto l'operazione, che ha superato il limite di tempo fissato sul "
                           "server per ogni istruzione (statement_timeout)")
                .arg(theServer()),
            QStringLiteral("chiedere a chi gestisce il server di aumentare o togliere questo limite per "
                           "l'utente con cui il programma si collega")};
  if (inClass("57"))
    return {QStringLiteral("%1 ha interrotto l'operazione per ordine di chi lo gestisce").arg(theServer()),
            {},
            kRepeat,
            true};
  if (inClass("28"))
    return {QStringLiteral("accesso all'archivio dei dati non ammesso %1").arg(theServer("dal")),
            kWhoLooksAfter};
  if (is("42501"))
    return {QStringLiteral("%1 non permette questa operazione all'utente con cui il programma si collega")
                .arg(theServer()),
            QStringLiteral("per avere il permesso, ") + kWhoLooksAfter};
  if (inClass("23")) return causeOf(SQLITE_CONSTRAINT);
  if (inClass("22")) return causeOf(SQLITE_MISMATCH);
  if (is("53300"))
    return {QStringLiteral("troppi utenti collegati %1").arg(theServer("al")), {}, kLater, true};
  if (inClass("53")) return {QStringLiteral("risorse esaurite %1").arg(theServer("sul")), {}, kLater, true};
  if (inClass("54")) return causeOf(SQLITE_TOOBIG);
  if (is("40001") || is("40P01") || is("55P03"))
    return {QStringLiteral("l'archivio dei dati è in uso da un altro utente"), {}, kRepeat};
  if (is("25006"))
    return {QStringLiteral("l'archivio dei dati sul server è in sola lettura"), kWhoLooksAfter};
  if (inClass("25") || inClass("40")) return causeOf(SQLITE_INTERRUPT);
  // The archive's schema, or a table of it, gone or closed to the role since it was found
  // there: a table not found, or no schema left to make one in.
  if (const ServerPlace place = placeInTexts(); (is("42P01") || is("3F000")) && !place.schema.isEmpty())
    return {QStringLiteral("%1 non trova più l'archivio dei dati nello schema \"%2\" del database %3, dove "
                           "era all'avvio (lo schema o una sua tabella non c'è più, o l'utente con cui il "
                           "programma si collega non può più usarlo)")
                .arg(theServer(), place.schema, place.database),
            kWhoLooksAfter + QStringLiteral(", poi riavviare il programma")};
  if (inClass("42") || inClass("3D") || inClass("3F")) return causeOf(SQLITE_ERROR);
  if (is("XX001") || is("XX002"))
    return {QStringLiteral("%1 segnala dati danneggiati").arg(theServer()), kWhoLooksAfter};
  if (inClass("XX")) return {QStringLiteral("errore interno %1").arg(theServer("del")), {}, kRepeat, true};
  if (inClass("58"))
    return {QStringLiteral("errore di lettura o scrittura del disco %1").arg(theServer("sul")),
            kWhoLooksAfter};
  return {
      QStringLiteral("%1 ha rifiutato l'operazione (codice %2)").arg(theServer(), state), {}, kRepeat, true};
}

// The first line of the server's text, without its severity ("ERRORE:  ") and its code
// ("P0001: "), where the connection's texts carry it.
QString serverMessage(const QSqlError& error) {
  const QString first = error.databaseText().section(u'\n', 0, 0);
  const qsizetype colon = first.indexOf(QLatin1String(":  "));
  QString text = colon < 0 ? first : first.mid(colon + 3);
  static const QRegularExpression code(QStringLiteral("^[0-9A-Z]{5}: "));
  return text.remove(code).trimmed();
}

QMutex logLock;
QString logFile;

// The step on a line of its own, as a sentence: a cause and its step in one sentence would
// hold two colons under "Errore dell'archivio: ".
QString told(const Cause& cause, ArchiveAdvice advice) {
  QString step = cause.advice();
  if (advice == ArchiveAdvice::Left || step.isEmpty()) return cause.what;
  step[0] = step[0].toUpper();
  return cause.what + u'\r' + step;
}

}  // namespace

QString archiveDamageWayOut() {
  return QStringLiteral(
      "Usare la funzione \"Riparazione archivi\" del menu Utilità, oppure \"Ripristino dati\" per riprendere "
      "i dati dall'ultimo salvataggio.");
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

bool writtenForTheClerk(const QSqlError& error) {
  // The server's refusal raised by its author (a trigger's RAISE EXCEPTION).
  if (isServerError(error)) return error.nativeErrorCode() == QLatin1String("P0001");
  bool ok = false;
  const int extended = error.nativeErrorCode().toInt(&ok);
  return ok && (extended == SQLITE_CONSTRAINT_TRIGGER ||
                (extended == SQLITE_CONSTRAINT &&
                 !error.databaseText().contains(QLatin1String("constraint failed"))));
}

namespace {
// Neither an SQLSTATE (five characters) nor SQLite's code (a number).
const QString kLayerRefusal = QStringLiteral("archivio");
}  // namespace

QSqlError layerRefusal(const QString& cause, const QString& logged) {
  return QSqlError(cause, logged, QSqlError::ConnectionError, kLayerRefusal);
}

bool isLayerRefusal(const QSqlError& error) { return error.nativeErrorCode() == kLayerRefusal; }

namespace {

// The cause of an error told with a step of the table's: none for the layer's own refusals, a
// trigger's and damage, whose texts are their own.
std::optional<Cause> tableCauseOf(const QSqlError& error) {
  if (isLayerRefusal(error) || writtenForTheClerk(error)) return std::nullopt;
  if (isServerError(error)) return serverCauseOf(error.nativeErrorCode());
  if (const int code = archiveErrorCode(error); code >= 0)
    return isArchiveDamage(code) ? std::nullopt : std::optional<Cause>(causeOf(code));
  if (error.type() == QSqlError::ConnectionError)
    return Cause{QStringLiteral("impossibile collegare l'archivio dei dati"),
                 QStringLiteral("verificare che la cartella dei dati esista e sia accessibile")};
  return Cause{QStringLiteral("errore dell'archivio dei dati")};
}

}  // namespace

QString archiveErrorText(const QSqlError& error, ArchiveAdvice advice) {
  // The layer's own refusal gives its step on the lines after the cause.
  if (isLayerRefusal(error))
    return advice == ArchiveAdvice::Left ? error.driverText().section(u'\r', 0, 0) : error.driverText();
  if (writtenForTheClerk(error)) return isServerError(error) ? serverMessage(error) : error.databaseText();
  if (const std::optional<Cause> cause = tableCauseOf(error)) return told(*cause, advice);
  return archiveErrorText(archiveErrorCode(error), advice);
}

QString ArchiveCauseFirst::step(const QString& act) const {
  return (before.isEmpty() ? act : before + QStringLiteral(", poi ") + act) +
         (askIfRepeated ? kIfRepeated : QString());
}

QString ArchiveCauseFirst::sentence(const QString& act, const QString& alone) const {
  QString text = before.isEmpty() ? alone + (askIfRepeated ? kIfRepeated : QString()) : step(act);
  text[0] = text[0].toUpper();
  return text + u'.';
}

QString archiveStartFailure(const QString& lead, const QSqlError& error) {
  const ArchiveCauseFirst told = archiveCauseFirst(error);
  const QString again = QStringLiteral("avviare di nuovo il programma");
  return lead + asSentences(told.cause) + u'\r' + told.sentence(again, again + QStringLiteral(" più tardi"));
}

ArchiveCauseFirst archiveCauseFirst(const QSqlError& error) {
  const std::optional<Cause> cause = tableCauseOf(error);
  if (!cause) return {archiveFailureCause(error), {}, false};
  return {archiveFailureCause(error, ArchiveAdvice::Left), cause->before, cause->asks};
}

QString archiveErrorWords(const QSqlError& error) {
  if (isLayerRefusal(error)) return {};
  return serverMessage(error);
}

QString archiveFailureCause(const QSqlError& error, ArchiveAdvice advice) {
  if (isArchiveDamage(archiveErrorCode(error))) ArchiveDamageWatch::told();
  // The clerk reads the cause; the log keeps the server's own words.
  if (isServerError(error))
    logArchiveError(error, QStringLiteral("Errore del server dell'archivio (%1)").arg(placeInTexts().text()));
  return archiveErrorText(error, advice);
}

QString archiveFailureMessage(const QSqlError& error, ArchiveAdvice advice) {
  const QString cause = archiveFailureCause(error, advice);
  return writtenForTheClerk(error) ? cause : QStringLiteral("Errore dell'archivio: ") + asSentences(cause);
}

void setArchiveLogFile(const QString& file) {
  const QMutexLocker locked(&logLock);
  logFile = file;
}

void logArchiveError(const QSqlError& error, const QString& heading) {
  QString file;
  {
    const QMutexLocker locked(&logLock);
    file = logFile;
  }
  QString line = heading;
  if (error.isValid()) {
    const QString own = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    line += QStringLiteral(": [%1] %2")
                .arg(error.nativeErrorCode(), QString(own).replace(u'\n', u' ').simplified());
  }
  ProgramLog(file).append({line});
}

}  // namespace pelorin
