// Install-time tool: makes the empty archive with its municipality register.
//   PelorinMakeArchive <archive file> <municipality list (csv)>
//   PelorinMakeArchive --servizio <service> <municipality list (csv)>
// A file is written under a temporary name and renamed at the end; on a server everything
// is made in one transaction. Either way a failure leaves nothing behind, and the rows of an
// existing archive are never touched: a server archive made by an earlier version only gets
// the indexes and the restore mark's table it lacks. The server is reached through a libpq
// service: no password passes through here (libpq's password file, or the server's own
// authentication).

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerSchema.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"
#include "desk/core/archive/SideConnection.h"
#include "desk/core/frame/ComuniList.h"

namespace {

const char kUsage[] =
    "uso: PelorinMakeArchive <archivio> <elenco comuni csv>\n"
    "     PelorinMakeArchive --servizio <servizio> <elenco comuni csv>\n";

int failed(const QString& text) {
  std::fprintf(stderr, "%s\n", qPrintable(text));
  return 1;
}

int makeFile(const QString& archive, const QString& list) {
  if (QFileInfo::exists(archive)) {
    std::fprintf(stderr, "L'archivio %s esiste già: non viene toccato.\n", qPrintable(archive));
    return 0;
  }
  const QString work = archive + QStringLiteral(".nuovo");
  QFile::remove(work);
  pelorin::Outcome result = pelorin::createArchiveFile(work);
  int rows = 0;
  if (result) {
    const pelorin::SideConnection side(work, pelorin::SideConnection::Mode::ReadWrite, QLatin1String("make"));
    QSqlDatabase db = side.db();
    result = db.open() ? pelorin::fillComuni(db, list, &rows)
                       : pelorin::Outcome::failure(QStringLiteral("Impossibile aprire %1").arg(work));
  }
  if (result && !QFile::rename(work, archive))
    result = pelorin::Outcome::failure(QStringLiteral("Impossibile creare %1").arg(archive));
  if (!result) {
    QFile::remove(work);
    return failed(result.message);
  }
  std::printf("Archivio creato: %s (%d comuni)\n", qPrintable(archive), rows);
  return 0;
}

QString quoted(const QString& service) { return QStringLiteral("«%1»").arg(service); }

// Why the connection failed, with libpq's own text below (it never holds a password).
QString notConnected(const QString& service, const QSqlError& error) {
  const QString detail =
      error.databaseText().trimmed().isEmpty() ? error.driverText() : error.databaseText().trimmed();
  if (!pelorin::serviceDefined(service))
    return QStringLiteral(
               "Il servizio %1 non è definito in nessun file dei servizi (%2). Aggiungere il "
               "servizio al file dei servizi o indicare il nome giusto.\nDettaglio: %3")
        .arg(quoted(service), pelorin::serviceFiles().join(QStringLiteral(", ")), detail);
  return QStringLiteral(
             "Impossibile collegarsi al server dell'archivio (servizio %1). Controllare il "
             "servizio, la rete e che il server sia acceso, o rivolgersi a chi gestisce il server "
             "dell'archivio.\n"
             "Dettaglio: %2")
      .arg(quoted(service), detail);
}

QString namesOf(const QStringList& tables) { return tables.join(QStringLiteral(", ")); }

// A database that holds anything is refused, unless it holds exactly the archive.
int refuseFound(const QString& service, const pelorin::ServerTables& found) {
  QString what;
  if (!found.others.isEmpty())
    what += QStringLiteral("\nTabelle estranee all'archivio: %1").arg(namesOf(found.others));
  if (!found.archive.isEmpty())
    what += QStringLiteral("\nTabelle dell'archivio presenti: %1; mancanti: %2")
                .arg(namesOf(found.archive),
                     found.missing.isEmpty() ? QStringLiteral("nessuna") : namesOf(found.missing));
  return failed(QStringLiteral("Il database del servizio %1 non è vuoto: l'archivio non viene creato.%2\n"
                               "Creare l'archivio in un database nuovo e vuoto, indicato nel servizio.")
                    .arg(quoted(service), what));
}

// `unknown`: the server's answer to the commit was lost and the server could not be
// asked whether it made the archive (a lost answer it could be asked about is done or not).
pelorin::Outcome createOnServer(const QSqlDatabase& db, const QString& list, int* rows, bool* unknown) {
  const auto failure = [](const QSqlError& e) {
    return pelorin::Outcome::failure(
        QStringLiteral(
            "Errore nella creazione dell'archivio sul server: %1\nIl ruolo del servizio deve "
            "poter creare tabelle nel database (esserne il proprietario) e il server avere spazio.")
            .arg(e.text().trimmed()));
  };
  pelorin::ArchiveTransaction making(db);
  if (!making.begin()) return failure(making.error());
  pelorin::Outcome made = pelorin::Outcome::success();
  if (const QSqlError created = pelorin::createServerTables(db); created.isValid())
    made = failure(created);
  else
    made = pelorin::insertComuni(db, list, rows);
  // Left without its commit, the transaction is rolled back.
  if (!made) return made;
  switch (making.commit()) {
    // A server's commit is on its disk once it answers: never DiskUnconfirmed.
    case pelorin::ArchiveWrite::Done:
    case pelorin::ArchiveWrite::DiskUnconfirmed: return made;
    case pelorin::ArchiveWrite::NotDone:
      if (pelorin::connectionLost(db, making.error()))
        return pelorin::Outcome::failure(QStringLiteral(
            "Il collegamento con il server si è interrotto prima che l'archivio fosse creato: il server ha "
            "annullato la creazione. Eseguire di nuovo il comando quando il server è raggiungibile."));
      return failure(making.error());
    case pelorin::ArchiveWrite::Unknown: *unknown = true; return made;
  }
  return made;
}

// What an existing archive of an earlier version lacks (the restore mark's table, this
// version's indexes), in one transaction.
int updateArchive(const QSqlDatabase& db, const QString& service) {
  const auto refused = [&](const QSqlError& error) {
    return failed(
        QStringLiteral("Il database del servizio %1 contiene già l'archivio, ma non è stato possibile "
                       "aggiornarlo: %2\nI dati dell'archivio non sono stati toccati. "
                       "Eseguire di nuovo il comando quando le postazioni non scrivono nell'archivio, "
                       "con un ruolo proprietario delle sue tabelle.")
            .arg(quoted(service), error.text()));
  };
  QStringList made;
  bool markMade = false;
  pelorin::ArchiveTransaction updating(db);
  if (!updating.begin()) return refused(updating.error());
  if (const QSqlError error = pelorin::addRestoreMarkTable(db, &markMade); error.isValid())
    return refused(error);
  if (const QSqlError error = pelorin::updateServerIndexes(db, &made); error.isValid()) return refused(error);
  if (updating.commit() != pelorin::ArchiveWrite::Done) return refused(updating.error());
  QStringList added;
  if (markMade) added << QStringLiteral("la tabella %1").arg(pelorin::restoreMarkTableName());
  if (!made.isEmpty()) added << QStringLiteral("gli indici ") + made.join(QStringLiteral(", "));
  if (added.isEmpty())
    std::fprintf(stderr, "Il database del servizio %s contiene già l'archivio: non viene toccato.\n",
                 qPrintable(quoted(service)));
  else
    std::printf(
        "Il database del servizio %s contiene già l'archivio: %s %s, i dati non sono stati toccati.\n",
        qPrintable(quoted(service)), markMade && made.isEmpty() ? "aggiunta" : "aggiunti",
        qPrintable(added.join(QStringLiteral(" e "))));
  return 0;
}

int makeOnServer(const QSqlDatabase& db, const QString& service, const QString& list) {
  pelorin::ServerTables found;
  if (const QSqlError error = pelorin::findServerTables(db, &found); error.isValid())
    return failed(QStringLiteral("Impossibile leggere il database del servizio %1: %2")
                      .arg(quoted(service), error.text()));
  if (found.wholeArchive()) return updateArchive(db, service);
  if (!found.empty()) return refuseFound(service, found);
  int rows = 0;
  bool unknown = false;
  if (const pelorin::Outcome made = createOnServer(db, list, &rows, &unknown); !made)
    return failed(made.message + QStringLiteral("\nNel database non è stato scritto nulla."));
  // Run again, the tool itself tells which: the archive there, or an empty database to make it in.
  if (unknown)
    return failed(
        QStringLiteral("Non è certo che l'archivio sia stato creato sul servizio %1: il collegamento "
                       "con il server si è interrotto prima che il server rispondesse, e non è "
                       "stato possibile ricollegarsi per saperlo.\nQuando il server sarà di nuovo "
                       "raggiungibile, eseguire di nuovo lo stesso comando: se l'archivio è stato "
                       "creato, lo dirà.")
            .arg(quoted(service)));
  std::printf("Archivio creato sul servizio %s (%d comuni)\n", qPrintable(quoted(service)), rows);
  return 0;
}

int makeOnService(const QString& service, const QString& list) {
  if (!pelorin::isServiceName(service))
    return failed(
        QStringLiteral("Nome di servizio non valido: %1. Il nome del servizio può contenere solo lettere, "
                       "cifre, trattini (-), trattini bassi (_) e punti (.).")
            .arg(quoted(service)));
  const QString connection = QStringLiteral("make-server");
  int rc = 0;
  {
    QSqlDatabase db = pelorin::addServiceConnection(service, connection);
    if (!db.isValid())
      rc =
          failed(QStringLiteral("Il driver PostgreSQL di Qt non è installato: installare il pacchetto "
                                "libqt6sql6-psql e riprovare."));
    else if (const QSqlError refused = pelorin::openServerConnection(db); refused.isValid())
      rc = failed(notConnected(service, refused));
    else
      rc = makeOnServer(db, service, list);
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == QStringLiteral("--servizio")) return makeOnService(args[2], args[3]);
  if (args.size() == 3 && !args[1].startsWith(u'-')) return makeFile(args[1], args[2]);
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}
