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
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerCommitCheck.h"
#include "desk/core/archive/ServerSchema.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"
#include "desk/core/archive/SideConnection.h"
#include "desk/core/frame/ComuniList.h"

namespace {

const char kUsage[] =
    "uso: PelorinMakeArchive <archivio> <elenco comuni csv>\n"
    "     PelorinMakeArchive --servizio <servizio> <elenco comuni csv>\n";

// The texts are the desk's, whose lines a carriage return separates: here each is a line.
int failed(const QString& text) {
  std::fprintf(stderr, "%s\n", qPrintable(QString(text).replace(u'\r', u'\n')));
  return 1;
}

// Qt's own warnings (a prepared statement it cannot free in a transaction the server
// refused, say) are in English and say nothing the tool's texts do not: they stay out of
// what the administrator reads. A fatal one still ends the tool with its words.
QtMessageHandler qtDefault = nullptr;
void quietQt(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg && qtDefault) qtDefault(type, context, text);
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

// The service as the desk's texts name it.
QString quoted(const QString& service) { return QStringLiteral("\"%1\"").arg(service); }

// The server's own words on a line of their own, with its code: what the administrator may
// look up.
QString detailOf(const QSqlError& error) {
  const QString words = pelorin::archiveErrorWords(error);
  if (words.isEmpty()) return {};
  const QString code = error.nativeErrorCode();
  return QStringLiteral("\nDettaglio: ") + words +
         (code.isEmpty() ? QString() : QStringLiteral(" (codice %1)").arg(code));
}

// Why the connection failed, with libpq's own text below (it never holds a password).
QString notConnected(const QString& service, const QSqlError& error) {
  if (!pelorin::serviceDefined(service))
    return QStringLiteral(
               "Il servizio %1 non è definito in nessun file dei servizi (%2). Aggiungere il "
               "servizio al file dei servizi o indicare il nome giusto.%3")
        .arg(quoted(service), pelorin::serviceFiles().join(QStringLiteral(", ")), detailOf(error));
  return QStringLiteral(
             "Impossibile collegarsi al server dell'archivio (servizio %1). Controllare il "
             "servizio, la rete e che il server sia acceso, o rivolgersi a chi gestisce il server "
             "dell'archivio.%2")
      .arg(quoted(service), detailOf(error));
}

// What the administrator does about a cause the server gave, on the tool's own terms;
// `privileges` where the role may not do what the tool does.
QString stepFor(const QSqlError& error, const QString& privileges) {
  const QString code = error.nativeErrorCode();
  const auto is = [&code](const char* c) { return code == QLatin1String(c); };
  if (is("42501") || code.startsWith(QLatin1String("28"))) return privileges;
  if (is("55P03") || is("40P01") || is("40001"))
    return QStringLiteral("Eseguire di nuovo il comando quando le postazioni non scrivono nell'archivio.");
  if (is("53100"))
    return QStringLiteral(
        "Liberare spazio sul disco del server e riavviarlo, se si è arrestato, poi eseguire di nuovo il "
        "comando.");
  if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57")))
    return QStringLiteral(
        "Controllare la rete e che il server sia in funzione, poi eseguire di nuovo il comando.");
  return QStringLiteral(
      "Eseguire di nuovo il comando; se il problema si ripete, rivolgersi a chi gestisce il server "
      "dell'archivio.");
}

// A step on the server that failed: `what` and the cause in words (by the server's code; a
// connection that the network or the server ended, as such), the step, `more` (what was
// left as it was), and the server's own words last.
QString serverFailure(const QSqlDatabase& db, const QString& what, const QSqlError& error,
                      const QString& privileges, const QString& more = {}) {
  const QSqlError coded = pelorin::withLostConnectionCode(db, error);
  return what + QStringLiteral(": ") +
         pelorin::asSentences(pelorin::archiveErrorText(coded, pelorin::ArchiveAdvice::Left)) + u'\n' +
         stepFor(coded, privileges) + (more.isEmpty() ? QString() : u'\n' + more) + detailOf(error);
}

QString namesOf(const QStringList& tables) { return tables.join(QStringLiteral(", ")); }

// A database that holds anything is refused, unless it holds exactly the archive.
int refuseFound(const QString& service, const pelorin::ServerTables& found) {
  QString what;
  if (!found.others.isEmpty())
    what += QStringLiteral("\nTabelle estranee all'archivio: %1.").arg(namesOf(found.others));
  if (!found.archive.isEmpty())
    what += QStringLiteral("\nTabelle dell'archivio presenti: %1; mancanti: %2.")
                .arg(namesOf(found.archive),
                     found.missing.isEmpty() ? QStringLiteral("nessuna") : namesOf(found.missing));
  return failed(QStringLiteral("Il database del servizio %1 non è vuoto: l'archivio non viene creato.%2\n"
                               "Creare l'archivio in un database nuovo e vuoto, indicato nel servizio.")
                    .arg(quoted(service), what));
}

const QString kNothingWritten = QStringLiteral("Nel database non è stato scritto nulla.");

// `unknown`: the commit's error, where its answer was lost and the server could not be asked
// whether it made the archive, or could no longer tell (a lost answer it could be asked about
// is done or not).
pelorin::Outcome createOnServer(const QSqlDatabase& db, const QString& service, const QString& list,
                                int* rows, QSqlError* unknown) {
  const auto failure = [&](const QSqlError& e) {
    return pelorin::Outcome::failure(serverFailure(
        db, QStringLiteral("Impossibile creare l'archivio sul servizio %1").arg(quoted(service)), e,
        QStringLiteral("Eseguire di nuovo il comando con un ruolo che possa creare tabelle nel database (il "
                       "suo proprietario)."),
        kNothingWritten));
  };
  pelorin::ArchiveTransaction making(db);
  if (!making.begin()) return failure(making.error());
  pelorin::Outcome made = pelorin::Outcome::success();
  if (const QSqlError created = pelorin::createServerTables(db); created.isValid())
    made = failure(created);
  else if (made = pelorin::insertComuni(db, list, rows); !made)
    made.message += u'\n' + kNothingWritten;
  // Left without its commit, the transaction is rolled back.
  if (!made) return made;
  // The archive's tables are new in the transaction: the catalogue's row of one of them, written
  // by it, proves the making across a restart of the server.
  switch (making.commit({QStringLiteral("pg_class"), QStringLiteral("relname"), QStringLiteral("orvel")})) {
    // A server's commit is on its disk once it answers: never DiskUnconfirmed.
    case pelorin::ArchiveWrite::Done:
    case pelorin::ArchiveWrite::DiskUnconfirmed: return made;
    case pelorin::ArchiveWrite::NotDone:
      if (pelorin::connectionLost(db, making.error()))
        return pelorin::Outcome::failure(
            QStringLiteral(
                "Il collegamento con il server si è interrotto prima che l'archivio fosse creato: il "
                "server ha annullato la creazione.\n%1\nEseguire di nuovo il comando quando il "
                "server è raggiungibile.")
                .arg(kNothingWritten));
      return failure(making.error());
    case pelorin::ArchiveWrite::Unknown: *unknown = making.error(); return made;
  }
  return made;
}

// What an existing archive of an earlier version lacks (the restore mark's table, this
// version's indexes), in one transaction.
int updateArchive(const QSqlDatabase& db, const QString& service) {
  const auto refused = [&](const QSqlError& error) {
    return failed(serverFailure(
        db,
        QStringLiteral("Il database del servizio %1 contiene già l'archivio, ma non è stato possibile "
                       "aggiornarlo")
            .arg(quoted(service)),
        error,
        QStringLiteral("Eseguire di nuovo il comando con un ruolo proprietario delle tabelle dell'archivio."),
        QStringLiteral("I dati dell'archivio non sono stati toccati.")));
  };
  QStringList made;
  bool markMade = false;
  pelorin::ArchiveTransaction updating(db);
  if (!updating.begin()) return refused(updating.error());
  if (const QSqlError error = pelorin::addRestoreMarkTable(db, &markMade); error.isValid())
    return refused(error);
  if (const QSqlError error = pelorin::updateServerIndexes(db, &made); error.isValid()) return refused(error);
  // The catalogue's row of what it made, written by the transaction, proves it across a restart.
  const QString first = markMade ? pelorin::restoreMarkTableName() : made.value(0);
  const pelorin::WrittenRow proof =
      first.isEmpty()
          ? pelorin::WrittenRow()
          : pelorin::WrittenRow{QStringLiteral("pg_class"), QStringLiteral("relname"), first.toLower()};
  if (updating.commit(proof) != pelorin::ArchiveWrite::Done) return refused(updating.error());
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
    return failed(serverFailure(
        db, QStringLiteral("Impossibile leggere il database del servizio %1").arg(quoted(service)), error,
        QStringLiteral("Eseguire di nuovo il comando con un ruolo che possa leggere il "
                       "database.")));
  if (found.wholeArchive()) return updateArchive(db, service);
  if (!found.empty()) return refuseFound(service, found);
  int rows = 0;
  QSqlError unknown;
  if (const pelorin::Outcome made = createOnServer(db, service, list, &rows, &unknown); !made)
    return failed(made.message);
  // Run again, the tool itself tells which: the archive there, or an empty database to make it in.
  if (unknown.isValid() && pelorin::unprovenAfterRestart(unknown))
    return failed(
        QStringLiteral("Non è certo che l'archivio sia stato creato sul servizio %1: il server si è "
                       "riavviato prima di rispondere, e dopo il riavvio non è più possibile saperlo.\n"
                       "Eseguire di nuovo lo stesso comando: se l'archivio è stato creato, lo dirà.")
            .arg(quoted(service)));
  if (unknown.isValid())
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
  qtDefault = qInstallMessageHandler(quietQt);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == QStringLiteral("--servizio")) return makeOnService(args[2], args[3]);
  if (args.size() == 3 && !args[1].startsWith(u'-')) return makeFile(args[1], args[2]);
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}
