#include "desk/core/archive/Archive.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveFolderSync.h"
#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/archive/ArchiveWaits.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/ListStatistics.h"
#include "desk/core/archive/ServerConnection.h"
#include "desk/core/archive/ServerRestoreMark.h"
#include "desk/core/archive/ServerSchema.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"

namespace pelorin {

namespace {
QAtomicInt connectionSerial;

QString newConnectionName() {
  return QStringLiteral("pelorin-archive-%1").arg(connectionSerial.fetchAndAddRelaxed(1));
}
}  // namespace

Archive::Archive(const QString& file)
    : kind_(ArchiveKind::File), file_(file), connection_(newConnectionName()) {
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db_.setDatabaseName(file_);
  // Another copy of the program may be writing: wait for it rather than fail at once.
  setBusyTimeout(int(kFileBusyWait.count()));
}

Archive::Archive(const Service& service)
    : kind_(ArchiveKind::Server), service_(service.name), connection_(newConnectionName()) {
  // A name that is no service's makes no connection: open() says why.
  db_ = addServiceConnection(service_, connection_);
  if (ConnectionState* state = connectionState(db_)) state->setPlace({service_, {}, {}});
}

void Archive::setBusyTimeout(int milliseconds) {
  if (kind_ == ArchiveKind::File)
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(milliseconds));
}

Archive::~Archive() {
  close();
  forgetConnectionState(db_);
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

Outcome Archive::open() { return kind_ == ArchiveKind::Server ? openServer() : openFile(); }

Outcome Archive::openFile() {
  // Left without its side files by a replace that failed, it is not whole: never opened
  // again in this run.
  if (archiveStranded(file_)) return Outcome::failure(strandedText(file_));
  if (db_.isOpen()) return Outcome::success();
  const QFileInfo info(file_);
  if (!info.exists()) {
    return Outcome::failure(
        QStringLiteral("Archivio dei dati non trovato:\r%1\rReinstallare il programma o ripristinare "
                       "un salvataggio dei dati.")
            .arg(QDir::toNativeSeparators(file_)));
  }
  if (!info.isFile()) {
    return Outcome::failure(QStringLiteral("Il percorso dell'archivio dei dati non è un file:\r%1")
                                .arg(QDir::toNativeSeparators(file_)));
  }
  if (!db_.open()) {
    return Outcome::failure(
        QStringLiteral("Impossibile aprire l'archivio dei dati %1:\r%2")
            .arg(QDir::toNativeSeparators(file_), asSentences(archiveFailureCause(db_.lastError()))));
  }
  // A damaged file refuses the level too, and is opened all the same: nothing can be
  // written through a schema that cannot be read, and the checks that follow tell the
  // clerk what to do. Anything else, a lock held past the wait above all, refuses the
  // open: the connection never writes below the level.
  if (const QSqlError error = makeCommitsDurable(db_);
      error.isValid() && !isArchiveDamage(archiveErrorCode(error))) {
    db_.close();
    return Outcome::failure(
        QStringLiteral("Impossibile aprire l'archivio dei dati %1:\r%2")
            .arg(QDir::toNativeSeparators(file_), asSentences(archiveFailureCause(error))));
  }
  ArchiveDamageWatch::watch(file_);
  return Outcome::success();
}

Outcome Archive::openServer() {
  if (db_.isOpen()) return Outcome::success();
  if (!db_.isValid() && isServiceName(service_)) {
    logArchiveError({}, QStringLiteral("Driver QPSQL di Qt non disponibile: l'archivio sul server (servizio "
                                       "\"%1\") non può essere collegato")
                            .arg(service_));
    return Outcome::failure(QStringLiteral(
        "Manca il componente del programma che collega l'archivio sul server.\rReinstallare il "
        "programma; se il problema si ripete, chiamare l'assistenza."));
  }
  // One wait for a connection in all: the second try, which finds out why the first failed,
  // takes only what the first left.
  QElapsedTimer trying;
  trying.start();
  if (!db_.isValid() || openServerConnection(db_).isValid()) {
    const ServerFault fault = diagnoseServerConnection(service_, trying.elapsed());
    if (ConnectionState* state = connectionState(db_)) state->setPlace(fault.place);
    logArchiveError(
        QSqlError(QString(), fault.serverText, QSqlError::ConnectionError, fault.sqlState),
        QStringLiteral("Collegamento con il server dell'archivio non riuscito (%1)").arg(fault.place.text()));
    if (fault.passwordInService) logArchiveError({}, servicePasswordWarning(service_));
    return Outcome::failure(fault.text());
  }
  keepCodesInTexts(db_);
  ConnectionState* state = connectionState(db_);
  state->setPlace(serverPlaceOf(db_, service_));
  if (servicePasswordUsed(db_)) logArchiveError({}, servicePasswordWarning(service_));
  Outcome ready = checkServerTables();
  if (ready) ready = holdServer();
  if (!ready) {
    db_.close();
    return ready;
  }
  state->setAfterReconnect([this](const QSqlDatabase& db) { return holdAgain(db); });
  return Outcome::success();
}

Outcome Archive::holdServer() {
  const ArchiveLocks::Answer held = ArchiveLocks(db_).holdArchive();
  if (!held) {
    logArchiveError(
        held.error,
        QStringLiteral("Archivio sul server non tenuto (%1): %2").arg(place().text(), held.cause));
    return Outcome::failure(held.message);
  }
  QString mark;
  if (const QSqlError error = readRestoreMark(db_, &mark); error.isValid())
    return Outcome::failure(archiveStartFailure(QStringLiteral("L'archivio non può essere letto: "), error));
  connectionState(db_)->knowRestoreMark(mark);
  return Outcome::success();
}

QSqlError Archive::holdAgain(const QSqlDatabase& db) {
  const ArchiveLocks::Answer held = ArchiveLocks(db).holdArchive();
  if (held.result == ArchiveLocks::Answer::Result::Held)
    return layerRefusal(
        QStringLiteral("un altro utente sta usando l'archivio dei dati in modo esclusivo (per esempio per un "
                       "ripristino dei dati)\rAttendere che abbia terminato, poi ripetere l'operazione"),
        held.cause);
  if (!held) return held.error;
  QString mark;
  if (const QSqlError error = readRestoreMark(db, &mark); error.isValid()) return error;
  ConnectionState* state = connectionState(db);
  if (!state->restoreMarkKnown(mark)) {
    state->hearOtherRestore();
    if (whenReplaced_) whenReplaced_();
    return layerRefusal(
        QStringLiteral("un altro utente ha ripristinato l'archivio dei dati mentre questo programma era "
                       "scollegato dal server, e l'operazione non è stata eseguita\rChiudere il programma e "
                       "avviarlo di nuovo"),
        QStringLiteral("archivio ripristinato da un altro utente mentre la sessione era chiusa (ora: %1)")
            .arg(mark.isEmpty() ? QStringLiteral("nessun segno") : mark));
  }
  state->knowRestoreMark(mark);
  return {};
}

Outcome Archive::checkServerTables() {
  ServerTables found;
  if (const QSqlError error = findServerTables(db_, &found); error.isValid())
    return Outcome::failure(
        archiveStartFailure(QStringLiteral("Le tabelle dell'archivio non possono essere lette: "), error));
  QString problem = notWholeArchiveText(found, place());
  if (problem.isEmpty()) {
    // Where the archive is: named should it go while the desk runs.
    if (ConnectionState* state = connectionState(db_)) {
      ServerPlace at = state->place();
      at.schema = found.schema;
      state->setPlace(at);
    }
    return checkServerPrivileges();
  }
  // Nothing found where the archive is looked for: a schema missing or closed says why.
  if (SchemaFault schema; found.empty() && !findSchemaFault(db_, &schema).isValid())
    if (const QString missing = schemaFaultText(schema, place()); !missing.isEmpty()) problem = missing;
  logArchiveError({}, QStringLiteral("Tabelle trovate sul server dell'archivio (%1): %2; mancanti: %3")
                          .arg(place().text(), QStringList(found.archive + found.others).join(u' '),
                               found.missing.join(u' ')));
  return Outcome::failure(problem);
}

// A role that may only read the archive would start, list and end without a word, and
// have its first import, transmission or outcome refused: told at the start instead.
Outcome Archive::checkServerPrivileges() {
  QStringList unchangeable;
  QString role;
  if (const QSqlError error = findUnchangeableTables(db_, &unchangeable, &role); error.isValid())
    return Outcome::failure(archiveStartFailure(
        QStringLiteral("I permessi dell'utente sull'archivio non possono essere letti: "), error));
  if (unchangeable.isEmpty()) return Outcome::success();
  logArchiveError({}, QStringLiteral("Tabelle dell'archivio che l'utente %1 non può modificare (%2): %3")
                          .arg(role, place().text(), unchangeable.join(u' ')));
  return Outcome::failure(
      QStringLiteral(
          "Il server dell'archivio (%1) permette all'utente \"%2\" solo di leggere "
          "l'archivio: non può registrarvi forniture, trasmissioni né esiti.\rPer avere il permesso "
          "di modificare l'archivio, rivolgersi a chi gestisce il server.")
          .arg(place().named(), role));
}

QString Archive::description() const {
  if (kind_ == ArchiveKind::File) return QDir::toNativeSeparators(file_);
  return QStringLiteral("sul server (%1)").arg(place().text());
}

ServerPlace Archive::place() const {
  if (kind_ == ArchiveKind::File) return {};
  const ConnectionState* state = connectionState(db_);
  return state ? state->place() : ServerPlace{service_, {}, {}};
}

void Archive::setWhenReplaced(std::function<void()> heard) { whenReplaced_ = std::move(heard); }

void Archive::close() {
  endListStatistics(db_);
  if (!db_.isOpen()) return;
  db_.close();
  if (kind_ == ArchiveKind::File) ArchiveDamageWatch::unwatch(file_);
}

bool Archive::isOpen() const { return db_.isOpen(); }

}  // namespace pelorin
