// Install-time tool: makes the empty archive with its municipality register.
//   PelorinMakeArchive <archive file> [<municipality list (csv)>]
//   PelorinMakeArchive --servizio <service> [<municipality list (csv)>]
// Without a list it takes the one installed with the program (comuni/ beside it). A file
// is written under a temporary name and renamed at the end; on a server everything is made
// in one transaction. Either way a failure leaves nothing behind, and the rows of an
// existing archive are never touched: a server archive made by an earlier version only gets
// the indexes and the restore mark's table it lacks. The server is reached through a libpq
// service: no password passes through here (libpq's password file, or the server's own
// authentication).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerCommitCheck.h"
#include "desk/core/archive/ServerConnection.h"
#include "desk/core/archive/ServerSchema.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"
#include "desk/core/archive/SideConnection.h"
#include "desk/core/frame/ComuniList.h"

namespace {

const char kUsage[] =
    "uso: PelorinMakeArchive <archivio> [<elenco comuni csv>]\n"
    "     PelorinMakeArchive --servizio <servizio> [<elenco comuni csv>]\n"
    "     PelorinMakeArchive --help\n";

const char kHelp[] =
    "PelorinMakeArchive crea l'archivio dei dati di PELORIN, vuoto, con l'elenco dei comuni.\n"
    "\n"
    "  PelorinMakeArchive --servizio <servizio> [<elenco comuni csv>]\n"
    "      crea l'archivio sul server PostgreSQL indicato dal servizio di libpq <servizio>\n"
    "      (file dei servizi: quello indicato da PGSERVICEFILE, altrimenti ~/.pg_service.conf,\n"
    "      poi quello del sistema). Il database del servizio deve essere vuoto e del ruolo del\n"
    "      servizio; la password, se il server la chiede, sta nel file delle password di libpq\n"
    "      (~/.pgpass, leggibile solo dal suo proprietario). Su un database che contiene già\n"
    "      l'archivio aggiunge solo quello che manca (indici, tabella RIPRISTINO) e non tocca i dati:\n"
    "      eseguirlo di nuovo dopo un aggiornamento, quando nessuna postazione scrive nell'archivio.\n"
    "\n"
    "  PelorinMakeArchive <archivio> [<elenco comuni csv>]\n"
    "      crea il file dell'archivio <archivio>, se non esiste già.\n"
    "\n"
    "Senza elenco dei comuni usa quello installato con il programma (comuni/comuni_istat.csv\n"
    "nella cartella del programma). Uscita 0 se riuscito, 1 se non riuscito (la causa e il\n"
    "passo da fare sono scritti), 2 se il comando non è scritto bene.\n";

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

// A connection through the service that failed: the cause as the desk tells it (the server's
// user is the administrator's role), the administrator's one step, libpq's words last.
QString notConnected(const QString& service, const pelorin::ServerFault& fault, const QSqlError& first) {
  using Kind = pelorin::ServerFault::Kind;
  const QString detail =
      detailOf(fault.serverText.isEmpty()
                   ? first
                   : QSqlError(QString(), fault.serverText, QSqlError::ConnectionError, fault.sqlState));
  const QString again = QStringLiteral(", poi eseguire di nuovo il comando.");
  const QString passwordFile =
      fault.passwordFile.isEmpty() ? QStringLiteral("~/.pgpass") : fault.passwordFile;
  QString step;
  switch (fault.kind) {
    case Kind::BadName:
    case Kind::ServiceUnknown:
      return QStringLiteral(
                 "Il servizio %1 non è definito in nessun file dei servizi (%2). Aggiungere il "
                 "servizio al file dei servizi o indicare il nome giusto.%3")
          .arg(quoted(service), pelorin::serviceFiles().join(QStringLiteral(", ")), detail);
    case Kind::Unreachable:
      step = QStringLiteral("Controllare la rete e che il server sia in funzione") + again;
      break;
    case Kind::NotAccepting: step = QStringLiteral("Eseguire di nuovo il comando tra qualche minuto."); break;
    case Kind::Busy: step = QStringLiteral("Eseguire di nuovo il comando più tardi."); break;
    case Kind::PasswordMissing:
      step = QStringLiteral(
                 "Registrare la password del ruolo nel file delle password (%1, leggibile solo dal suo "
                 "proprietario)")
                 .arg(passwordFile) +
             again;
      break;
    case Kind::PasswordFileOpen:
      step = QStringLiteral("Renderlo leggibile solo dal suo proprietario (chmod 600 %1)").arg(passwordFile) +
             again;
      break;
    case Kind::PasswordRefused:
      step =
          QStringLiteral("Correggere la password del ruolo nel file delle password (%1)").arg(passwordFile) +
          again;
      break;
    case Kind::AccessRefused:
      step = QStringLiteral(
                 "Verificare il ruolo scritto nel servizio e che il server lo ammetta da questo computer "
                 "(pg_hba.conf)") +
             again;
      break;
    case Kind::DatabaseMissing:
      step =
          QStringLiteral(
              "Creare il database vuoto del ruolo come dice il primo passo dell'installazione (createdb -O "
              "%1 -E UTF8 -T template0 %2), o correggere il nome nel servizio")
              .arg(fault.user, fault.place.database) +
          again;
      break;
    case Kind::Other:
      step = QStringLiteral(
          "Eseguire di nuovo il comando; se il problema si ripete, rivolgersi a chi gestisce il server "
          "dell'archivio.");
      break;
  }
  return fault.cause(pelorin::ServerFault::Reader::Administrator) + u'\n' + step + detail;
}

// libpq writes some warnings (a password file others may read) straight to the standard
// error, in its own words: while it connects they are set aside, the tool tells the cause.
class LibpqWordsAside {
 public:
  LibpqWordsAside() : saved_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
  }
  ~LibpqWordsAside() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  LibpqWordsAside(const LibpqWordsAside&) = delete;
  LibpqWordsAside& operator=(const LibpqWordsAside&) = delete;

 private:
  int saved_;
};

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
  // The server's user is the administrator's role.
  const QString cause = coded.nativeErrorCode() == QLatin1String("42501")
                            ? QStringLiteral(
                                  "il server dell'archivio non permette questa operazione al ruolo "
                                  "con cui il comando si collega")
                            : pelorin::archiveErrorText(coded, pelorin::ArchiveAdvice::Left);
  return what + QStringLiteral(": ") + pelorin::asSentences(cause) + u'\n' + stepFor(coded, privileges) +
         (more.isEmpty() ? QString() : u'\n' + more) + detailOf(error);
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

// Where the session's search_path comes from, as pg_settings names its source.
QString searchPathFrom(const QString& source) {
  if (source == QLatin1String("client")) return QStringLiteral("dalle opzioni del servizio");
  if (source == QLatin1String("user") || source == QLatin1String("database user"))
    return QStringLiteral("dalle impostazioni del ruolo");
  if (source == QLatin1String("database")) return QStringLiteral("dalle impostazioni del database");
  return QStringLiteral("quello del server");
}

// The search_path's schema that keeps the archive out: which, why, and the statement that
// mends it.
QString schemaRefused(const QString& service, const pelorin::SchemaFault& f) {
  using Kind = pelorin::SchemaFault::Kind;
  const QString schema =
      QStringLiteral("lo schema \"%1\" del search_path (%2)").arg(f.schema, searchPathFrom(f.setBy));
  const QString role = QStringLiteral("Il ruolo \"%1\"").arg(f.role);
  QString cause;
  QString step;
  switch (f.kind) {
    case Kind::Missing:
      cause = u'L' + schema.mid(1) + QStringLiteral(" non esiste");
      step = QStringLiteral(
                 "Creare lo schema, del ruolo, poi eseguire di nuovo il comando: CREATE SCHEMA %1 "
                 "AUTHORIZATION %2")
                 .arg(f.schemaSql, f.roleSql);
      break;
    case Kind::NotUsable:
      cause = role + QStringLiteral(" non può usare ") + schema;
      step = QStringLiteral(
                 "Dare al ruolo il permesso di usare lo schema e di crearvi tabelle, poi eseguire di "
                 "nuovo il comando: GRANT USAGE, CREATE ON SCHEMA %1 TO %2")
                 .arg(f.schemaSql, f.roleSql);
      break;
    case Kind::NotWritable:
    case Kind::None:
      cause = role + QStringLiteral(" non può creare tabelle nello") + schema.mid(2);
      step = QStringLiteral(
                 "Dare al ruolo il permesso di crearvi tabelle, poi eseguire di nuovo il comando: GRANT "
                 "CREATE ON SCHEMA %1 TO %2")
                 .arg(f.schemaSql, f.roleSql);
      break;
  }
  return QStringLiteral("%1 nel database del servizio %2: l'archivio non viene creato.\n%3\n%4")
      .arg(cause, quoted(service), step, kNothingWritten);
}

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

// "È stata aggiunta la tabella ripristino", "Sono stati aggiunti la tabella ripristino e
// l'indice idx_uiu_reference": the server's own names (lower case: it folds the script's).
QString addedSentence(bool markMade, const QStringList& indexes) {
  QStringList added;
  if (markMade) added << QStringLiteral("la tabella ") + pelorin::restoreMarkTableName().toLower();
  if (indexes.size() == 1) added << QStringLiteral("l'indice ") + indexes.first().toLower();
  if (indexes.size() > 1)
    added << QStringLiteral("gli indici ") + indexes.join(QStringLiteral(", ")).toLower();
  const bool one = added.size() == 1 && indexes.size() <= 1;
  const bool feminine = markMade && indexes.isEmpty();
  return (one ? (feminine ? QStringLiteral("È stata aggiunta ") : QStringLiteral("È stato aggiunto "))
              : QStringLiteral("Sono stati aggiunti ")) +
         added.join(QStringLiteral(" e "));
}

// A role's name as a statement takes it: quoted unless plain.
QString sqlName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
  return plain.match(name).hasMatch() ? name
                                      : u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The restore mark's table still lacks rights the archive's tables give (`lacking`): it
// belongs to a role that did not give them, and only that role, or the server's
// administrator, can hand it to the archive's owner.
int refuseMarkRights(const QSqlDatabase& db, const QString& service, const QStringList& lacking,
                     const QString& markOwner, const QString& added) {
  bool may = false;
  QString owner;
  QString role;
  pelorin::mayMakeRestoreMarkTable(db, &may, &owner, &role);
  const QString table = pelorin::restoreMarkTableName();
  return failed(
      QStringLiteral(
          "Il database del servizio %1 contiene già l'archivio, ma la tabella %2 appartiene "
          "al ruolo \"%3\" e non permette ai ruoli dell'archivio ciò che permettono le altre "
          "tabelle: %4. Finché è così, il programma non legge l'archivio con quei ruoli.\n"
          "Eseguire, con il ruolo \"%3\" o come amministratore del server: ALTER TABLE %2 OWNER TO %5; "
          "poi eseguire di nuovo il comando.\n%6I dati dell'archivio non sono stati toccati.")
          .arg(
              quoted(service), table.toLower(), markOwner, namesOf(lacking),
              owner.isEmpty() ? QStringLiteral("<proprietario delle tabelle dell'archivio>") : sqlName(owner),
              added.isEmpty() ? QString() : added + QStringLiteral(". ")));
}

// What an existing archive of an earlier version lacks (the restore mark's table, this
// version's indexes), in one transaction; the mark's table given what the archive's tables
// give every role, as far as the tool's role may give it.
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
  QStringList lackingBefore, lacking;
  QString markOwner;
  pelorin::ArchiveTransaction updating(db);
  if (!updating.begin()) return refused(updating.error());
  if (const QSqlError error = pelorin::addRestoreMarkTable(db, &markMade); error.isValid())
    return refused(error);
  QSqlError shared = pelorin::findRestoreMarkShortfall(db, &lackingBefore, &markOwner);
  if (!shared.isValid()) shared = pelorin::shareRestoreMarkTable(db);
  if (!shared.isValid()) shared = pelorin::findRestoreMarkShortfall(db, &lacking, &markOwner);
  if (shared.isValid()) return refused(shared);
  if (const QSqlError error = pelorin::updateServerIndexes(db, &made); error.isValid()) return refused(error);
  // The catalogue's row of what it made, written by the transaction, proves it across a restart.
  const QString first =
      markMade || lackingBefore.size() > lacking.size() ? pelorin::restoreMarkTableName() : made.value(0);
  const pelorin::WrittenRow proof =
      first.isEmpty()
          ? pelorin::WrittenRow()
          : pelorin::WrittenRow{QStringLiteral("pg_class"), QStringLiteral("relname"), first.toLower()};
  if (updating.commit(proof) != pelorin::ArchiveWrite::Done) return refused(updating.error());
  const QString added = markMade || !made.isEmpty() ? addedSentence(markMade, made) : QString();
  if (!lacking.isEmpty()) return refuseMarkRights(db, service, lacking, markOwner, added);
  QStringList done;
  if (!added.isEmpty()) done << added;
  if (lackingBefore.size() > lacking.size())
    done << QStringLiteral("%1 tabella %2 sono stati dati i permessi che le altre tabelle danno a %3")
                .arg(done.isEmpty() ? QStringLiteral("Alla") : QStringLiteral("alla"),
                     pelorin::restoreMarkTableName().toLower(), namesOf(lackingBefore));
  if (done.isEmpty()) {
    std::fprintf(stderr, "Il database del servizio %s contiene già l'archivio: non viene toccato.\n",
                 qPrintable(quoted(service)));
    return 0;
  }
  std::printf("Il database del servizio %s contiene già l'archivio. %s; i dati non sono stati toccati.\n",
              qPrintable(quoted(service)), qPrintable(done.join(QStringLiteral("; "))));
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
  pelorin::SchemaFault schema;
  if (const QSqlError error = pelorin::findSchemaFault(db, &schema); error.isValid())
    return failed(serverFailure(
        db, QStringLiteral("Impossibile leggere il database del servizio %1").arg(quoted(service)), error,
        QStringLiteral("Eseguire di nuovo il comando con un ruolo che possa leggere il database.")));
  if (schema.kind != pelorin::SchemaFault::Kind::None) return failed(schemaRefused(service, schema));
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
    if (!db.isValid()) {
      rc =
          failed(QStringLiteral("Il driver PostgreSQL di Qt non è installato: installare il pacchetto "
                                "libqt6sql6-psql e riprovare."));
    } else {
      QSqlError refused;
      pelorin::ServerFault fault;
      {
        const LibpqWordsAside aside;
        // One wait for a connection in all: the try that finds out why takes what is left.
        QElapsedTimer trying;
        trying.start();
        refused = pelorin::openServerConnection(db);
        if (refused.isValid()) fault = pelorin::diagnoseServerConnection(service, trying.elapsed());
      }
      if (refused.isValid() ? fault.passwordInService : pelorin::servicePasswordUsed(db))
        std::fprintf(stderr, "%s\n", qPrintable(pelorin::servicePasswordWarning(service)));
      rc =
          refused.isValid() ? failed(notConnected(service, fault, refused)) : makeOnServer(db, service, list);
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return rc;
}

// The list installed with the program, beside the tool.
QString installedList() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("comuni/comuni_istat.csv"));
}

// The list named, else the installed one; empty (told) when neither is there.
QString listOf(const QStringList& args, qsizetype at) {
  if (args.size() > at) return args[at];
  const QString installed = installedList();
  if (QFileInfo::exists(installed)) return installed;
  failed(QStringLiteral("L'elenco dei comuni installato con il programma non c'è (%1): indicare l'elenco "
                        "sul comando, o installare di nuovo il programma.")
             .arg(QDir::toNativeSeparators(installed)));
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qtDefault = qInstallMessageHandler(quietQt);
  const QStringList args = app.arguments();
  if (args.size() == 2 && (args[1] == QStringLiteral("--help") || args[1] == QStringLiteral("-h"))) {
    std::printf("%s", kHelp);
    return 0;
  }
  const bool onService = args.size() >= 3 && args.size() <= 4 && args[1] == QStringLiteral("--servizio");
  const bool onFile = args.size() >= 2 && args.size() <= 3 && !args[1].startsWith(u'-');
  if (!onService && !onFile) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  const QString list = listOf(args, onService ? 3 : 2);
  if (list.isEmpty()) return 1;
  return onService ? makeOnService(args[2], list) : makeFile(args[1], list);
}
