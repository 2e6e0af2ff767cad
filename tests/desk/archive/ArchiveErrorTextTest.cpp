// SQLite's errors, and the server's classes of errors, reach the clerk in Italian, with
// what to do; a full disk during a restore is named as such.

#include <gtest/gtest.h>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>
#include <zip.h>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/ServerConnection.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/context/SystemErrorText.h"
#include "support/FileSizeLimit.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

using pelorin::archiveErrorText;
using pelorin::test::readAll;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

namespace {

// The error of `sql` on a connection to `file` made with `options`.
QSqlError errorOf(const QString& file, const QString& sql, const QString& options = {}) {
  QSqlError error;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "errore");
    db.setDatabaseName(file);
    db.setConnectOptions(options);
    if (!db.open()) {
      error = db.lastError();
    } else {
      QSqlQuery q(db);
      if (q.exec(sql))
        while (q.next()) {
        }
      error = q.lastError();
    }
  }
  QSqlDatabase::removeDatabase("errore");
  return error;
}

}  // namespace

// A cause ends without a full stop, as the system's causes do; its step (damage's way out
// too) is a sentence of its own, on its own line; one a caller puts inside a text that gives
// its own next step comes without the archive's.
TEST(ArchiveErrorText, TheErrorsAClerkCanMeetHaveItalianTextsWithTheWayOut) {
  const QString wayOut = pelorin::archiveDamageWayOut();
  const struct {
    int code;
    QString text;
    QString withoutAdvice;
  } cases[] = {
      {SQLITE_CORRUPT, QString::fromUtf8("l'archivio dei dati è danneggiato\r") + wayOut,
       QString::fromUtf8("l'archivio dei dati è danneggiato")},
      {SQLITE_CORRUPT_INDEX, QString::fromUtf8("l'archivio dei dati è danneggiato\r") + wayOut,
       QString::fromUtf8("l'archivio dei dati è danneggiato")},
      {SQLITE_NOTADB,
       QString::fromUtf8(
           "il file dell'archivio dei dati non è un archivio valido (danneggiato o sostituito)\r") +
           wayOut,
       QString::fromUtf8(
           "il file dell'archivio dei dati non è un archivio valido (danneggiato o sostituito)")},
      {SQLITE_READONLY,
       QString::fromUtf8("l'archivio dei dati è in sola lettura\rVerificare di poter scrivere nella "
                         "cartella dei dati del programma"),
       QString::fromUtf8("l'archivio dei dati è in sola lettura")},
      {SQLITE_FULL, "spazio su disco esaurito\rLiberare spazio sul disco e ripetere l'operazione",
       "spazio su disco esaurito"},
      {SQLITE_IOERR_SHORT_READ,
       "errore di lettura o scrittura del disco dell'archivio dei dati\rVerificare il disco e "
       "ripetere l'operazione",
       "errore di lettura o scrittura del disco dell'archivio dei dati"},
      {SQLITE_BUSY,
       QString::fromUtf8("l'archivio dei dati è in uso da un altro programma\rRiprovare più tardi"),
       QString::fromUtf8("l'archivio dei dati è in uso da un altro programma")},
      {SQLITE_CANTOPEN,
       "impossibile aprire il file dell'archivio dei dati\rVerificare che la cartella dei dati esista e "
       "sia accessibile",
       "impossibile aprire il file dell'archivio dei dati"},
      {SQLITE_CONSTRAINT_NOTNULL, "dati non ammessi dall'archivio (valore doppio o mancante)",
       "dati non ammessi dall'archivio (valore doppio o mancante)"},
      // A step that stands alone names what to repeat.
      {SQLITE_INTERRUPT, "operazione sull'archivio dei dati interrotta\rRipetere l'operazione",
       "operazione sull'archivio dei dati interrotta"},
      {SQLITE_SCHEMA,
       QString::fromUtf8("la struttura dell'archivio è cambiata durante l'operazione\rRipetere l'operazione"),
       QString::fromUtf8("la struttura dell'archivio è cambiata durante l'operazione")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(archiveErrorText(c.code), c.text);
    EXPECT_EQ(archiveErrorText(c.code, pelorin::ArchiveAdvice::Left), c.withoutAdvice);
  }
  // No code gives SQLite's English text, or a first line ending with a full stop.
  for (int code = 0; code <= SQLITE_NOTADB; ++code) {
    SCOPED_TRACE(code);
    const QString english = QString::fromUtf8(sqlite3_errstr(code));
    EXPECT_NE(archiveErrorText(code).toLower(), english.toLower());
    EXPECT_FALSE(archiveErrorText(code).contains("database")) << archiveErrorText(code).toStdString();
    for (const auto advice : {pelorin::ArchiveAdvice::Given, pelorin::ArchiveAdvice::Left}) {
      EXPECT_FALSE(archiveErrorText(code, advice).section(u'\r', 0, 0).endsWith(u'.'))
          << archiveErrorText(code, advice).toStdString();
      EXPECT_FALSE(archiveErrorText(code, advice).contains("cartella dati"));
    }
  }
}

// The server's classes come to the file's causes where there is one, and name the server
// (service and host) where the fault is its own, once: the step names it, and its
// administrator, in short. Never the server's own text, which is the log's.
TEST(ArchiveErrorText, TheServersClassesOfErrorsAreToldAsTheFilesCauses) {
  // The texts name the server of the connection placed last.
  const QString placed = QStringLiteral("placed");
  QSqlDatabase::addDatabase("QSQLITE", placed);
  pelorin::connectionState(QSqlDatabase::database(placed, false))
      ->setPlace({"archivio", "/srv/pg", "pelorin"});
  const QString server = QString::fromUtf8("server dell'archivio (servizio \"archivio\", host /srv/pg)");
  const QString who = QString::fromUtf8("rivolgersi a chi gestisce il server");
  const struct {
    const char* state;
    QString text;
  } cases[] = {
      {"23505", archiveErrorText(SQLITE_CONSTRAINT)},
      {"23514", archiveErrorText(SQLITE_CONSTRAINT)},
      {"22P02", archiveErrorText(SQLITE_MISMATCH)},
      {"42P01", archiveErrorText(SQLITE_ERROR)},
      {"08006", "il collegamento con il " + server +
                    " si è interrotto\rRipetere l'operazione; se il problema si ripete, " + who},
      // The server's shutdown notice and its other ends, in words: never "si è interrotto".
      {"57P01", "il " + server +
                    " ha chiuso il collegamento (è stato arrestato o riavviato, oppure sono stati chiusi i "
                    "suoi collegamenti)\rAttendere che il server sia di nuovo in funzione, poi ripetere "
                    "l'operazione; se il problema si ripete, " +
                    who},
      {"57P02",
       "il " + server +
           " si è arrestato per un guasto e ha chiuso il collegamento\rAttendere che il server sia di "
           "nuovo in funzione, poi ripetere l'operazione; se il problema si ripete, " +
           who},
      {"57P03", "il " + server +
                    " non accetta ancora collegamenti (si sta avviando o arrestando)\rRiprovare tra qualche "
                    "minuto; se il problema si ripete, " +
                    who},
      {"28000",
       QString::fromUtf8("accesso all'archivio dei dati non ammesso dal ") + server + "\rR" + who.mid(1)},
      {"42501",
       "il " + server +
           " non permette questa operazione all'utente con cui il programma si collega\rPer avere il "
           "permesso, " +
           who},
      {"53100",
       "spazio su disco esaurito sul " + server +
           "\rChiedere a chi gestisce il server di liberare spazio sul suo disco e di riavviarlo, se si è "
           "arrestato, poi ripetere l'operazione"},
      {"53300",
       "troppi utenti collegati al " + server + "\rRiprovare più tardi; se il problema si ripete, " + who},
      {"53200", "risorse esaurite sul " + server + "\rRiprovare più tardi; se il problema si ripete, " + who},
      {"40P01", QString::fromUtf8("l'archivio dei dati è in uso da un altro utente\rRipetere l'operazione")},
      // Damage is XX001 and XX002 only; XX000 is the server's own fault.
      {"XX001", "il " + server + " segnala dati danneggiati\rR" + who.mid(1)},
      {"XX002", "il " + server + " segnala dati danneggiati\rR" + who.mid(1)},
      {"XX000", "errore interno del " + server + "\rRipetere l'operazione; se il problema si ripete, " + who},
      // A class without a cause of its own: words and the code, never the code alone.
      {"0A000", "il " + server +
                    " ha rifiutato l'operazione (codice 0A000)\rRipetere l'operazione; se il "
                    "problema si ripete, " +
                    who},
      {"58030", "errore di lettura o scrittura del disco sul " + server + "\rR" + who.mid(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const QSqlError error("", "ERRORE:  testo del server", QSqlError::StatementError, c.state);
    EXPECT_TRUE(pelorin::isServerError(error));
    EXPECT_EQ(pelorin::archiveErrorCode(error), -1);
    EXPECT_EQ(archiveErrorText(error), c.text);
  }
  QSqlDatabase::removeDatabase(placed);
  EXPECT_FALSE(pelorin::placeInTexts().known()) << "gone with its connection";
}

// The server's code read out of libpq's words, where a connection ended with them: the last
// one where several stand, as the last is what ended the work (the host tried last, the
// session's end after a statement's error); none in libpq's own words or in the details.
TEST(ArchiveErrorText, TheServersCodeIsReadOutOfItsLastWords) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {
      {"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATALE:  28P01: autenticazione "
       "con password fallita per l'utente \"pelorin\"",
       "28P01"},
      {"connection to server at \"a\" (10.0.0.1), port 5432 failed: FATALE:  57P03: il sistema di "
       "database si sta avviando\nconnection to server at \"b\" (10.0.0.2), port 5432 failed: FATALE:  "
       "28000: nessuna voce in pg_hba.conf",
       "28000"},
      {"ERRORE:  53100: spazio esaurito sul dispositivo\nFATALE:  57P01: interruzione della connessione "
       "su comando dell'amministratore\nserver closed the connection unexpectedly",
       "57P01"},
      {"PANICO:  53100: scrittura del file \"pg_wal/xlogtemp.9\" non riuscita: spazio esaurito\n"
       "LOCALIZZAZIONE:  XLogFileInitInternal, xlog.c:2981",
       "53100"},
      {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally",
       ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pelorin::serverCodeInText(QString::fromUtf8(c.text)), QString::fromUtf8(c.code));
  }
}

// A box's sentences end with a full stop: the cause under "Errore dell'archivio: ", and
// damage's first line before its way out; a trigger's text stays as its author wrote it.
TEST(ArchiveErrorText, AMessageEndsEachOfItsSentencesWithAFullStop) {
  const struct {
    const char* what;
    QSqlError error;
    QString told;
  } cases[] = {
      {"a cause and its step",
       QSqlError("", "database is locked", QSqlError::StatementError, QString::number(SQLITE_BUSY)),
       QString::fromUtf8("Errore dell'archivio: l'archivio dei dati è in uso da un altro "
                         "programma.\rRiprovare più tardi.")},
      {"the layer's own refusal", pelorin::layerRefusal("l'operazione non è stata eseguita", "nel log"),
       QString::fromUtf8("Errore dell'archivio: l'operazione non è stata eseguita.")},
      {"a trigger's refusal",
       QSqlError("", "Invio bloccato", QSqlError::StatementError, QString::number(SQLITE_CONSTRAINT_TRIGGER)),
       "Invio bloccato"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pelorin::archiveFailureMessage(c.error), c.told);
  }
  EXPECT_EQ(pelorin::asSentences(archiveErrorText(SQLITE_CORRUPT)),
            QString::fromUtf8("l'archivio dei dati è danneggiato.\r") + pelorin::archiveDamageWayOut());
}

// Under "Errore dell'archivio: " every server cause stays one sentence with one colon, its
// step on a line of its own; the box names the server in full once, and its administrator
// once.
TEST(ArchiveErrorText, AServerCauseAndItsStepAreSentencesOfTheirOwnThatNameTheServerOnce) {
  const QString placed = QStringLiteral("placed");
  QSqlDatabase::addDatabase("QSQLITE", placed);
  pelorin::connectionState(QSqlDatabase::database(placed, false))
      ->setPlace({"archivio", "/srv/pg", "pelorin"});
  QList<QSqlError> errors;
  for (const char* state :
       {"08001", "08006", "08S01", "57P01", "57P02", "57P03", "57P05", "57000", "28000", "28P01",
        "42501", "53100", "53200", "53300", "55P03", "25006", "XX000", "XX001", "58030", "0A000"})
    errors << QSqlError("", "ERRORE:  testo del server", QSqlError::StatementError, state);
  errors << pelorin::layerRefusal("una causa del programma\rIl passo da fare", "nel log");
  for (const QSqlError& error : errors) {
    SCOPED_TRACE(error.nativeErrorCode().toStdString());
    const QString told = pelorin::archiveFailureMessage(error);
    for (const QString& line : told.split(u'\r')) {
      EXPECT_TRUE(line.endsWith(u'.')) << told.toStdString();
      EXPECT_LE(line.count(u':'), 1) << told.toStdString();
    }
    EXPECT_LE(told.count("server dell'archivio"), 1) << told.toStdString();
    EXPECT_LE(told.count("chi gestisce"), 1) << told.toStdString();
    // Without its step, a cause is its first line alone.
    EXPECT_FALSE(pelorin::archiveErrorText(error, pelorin::ArchiveAdvice::Left).contains(u'\r'));
  }
  QSqlDatabase::removeDatabase(placed);
}

TEST(ArchiveErrorText, RealErrorsOfTheDriverAreTold) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(600);
  const QString archive = t.context().paths.archiveFile();
  t.archive().close();
  const QString text = t.programFolder() + "/testo.db";
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("solo testo\r\n").repeated(500));
  }
  const QString cut = t.programFolder() + "/dimezzato.db";
  ASSERT_TRUE(QFile::copy(archive, cut));
  ASSERT_TRUE(QFile(cut).resize(QFile(cut).size() / 2));

  const struct {
    const char* what;
    QSqlError error;
    int code;
  } cases[] = {
      {"file is not a database", errorOf(text, "SELECT * FROM sqlite_master"), SQLITE_NOTADB},
      {"database disk image is malformed", errorOf(cut, "SELECT * FROM ORVEL"), SQLITE_CORRUPT},
      {"attempt to write a readonly database", errorOf(archive, "DELETE FROM ORVEL", "QSQLITE_OPEN_READONLY"),
       SQLITE_READONLY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.error.text().contains(c.what)) << c.error.text().toStdString();
    EXPECT_EQ(pelorin::archiveErrorCode(c.error), c.code);
    EXPECT_EQ(archiveErrorText(c.error), archiveErrorText(c.code));
  }
}

TEST(ArchiveErrorText, ARestoreOntoAFullDiskSaysSoAndKeepsTheArchive) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(50);
  t.archive().close();
  const QString archive = t.context().paths.archiveFile();
  const QByteArray before = readAll(archive);
  const QString saved = t.programFolder() + "/salvato.zip";
  {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(saved).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    zip_source_t* src = zip_source_file(z, QFile::encodeName(archive).constData(), 0, -1);
    ASSERT_GE(zip_file_add(z, "archivio.db", src, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
  }
  t.messages.clear();

  bool restored = true;
  {
    const pelorin::test::FileSizeLimit full(4096);
    ASSERT_TRUE(full.ok());
    restored = pelorin::runRestore(pelorin::BackupSettings::forRestore(t.context().paths), saved, t.messages);
  }

  EXPECT_FALSE(restored);
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
  EXPECT_TRUE(t.messages.lastText().endsWith(pelorin::fileWriteErrorText(EFBIG) + "."))
      << t.messages.lastText().toStdString();
  EXPECT_EQ(readAll(archive), before);
  EXPECT_EQ(QDir(t.context().paths.dati()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"archivio.db"});
}
