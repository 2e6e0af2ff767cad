// What the outcome window tells when "Salva" is not done: one step for one act, the cause's own
// step first where it asks more than pressing Salva again, and, where no connection could be
// made, the step the cause's code calls for.
#include <gtest/gtest.h>

#include <QSqlError>

#include "desk/core/review/OutcomeTexts.h"

namespace pelorin::test {
namespace {

const QString kNotSaved = QString::fromUtf8(
    "L'esito del documento RM1000002 non è stato salvato: nell'archivio non è stato scritto nulla, e le "
    "modifiche fatte sono ancora nella finestra.\r");
const QString kKept = QString::fromUtf8("Le modifiche fatte sono ancora nella finestra: ");
const QString kIfRepeated =
    QString::fromUtf8("; se il problema si ripete, rivolgersi a chi gestisce il server.");

QSqlError coded(const char* code) {
  return QSqlError(QString(), QString(), QSqlError::StatementError, QLatin1String(code));
}

TEST(OutcomeTexts, ASaveNotDoneGivesOneStepTheCausesOwnFirst) {
  const struct {
    const char* code;
    QString told;  // after the lead
  } cases[] = {
      // SQLite's busy file and the server's lost connection: doing it again is all.
      {"5",
       QString::fromUtf8("L'archivio dei dati è in uso da un altro programma.\rPer riprovare, premere di "
                         "nuovo Salva.")},
      {"08006",
       QString::fromUtf8("Il collegamento con il server dell'archivio si è interrotto.\rPer riprovare, "
                         "premere di nuovo Salva") +
           kIfRepeated},
      {"23505",
       QString::fromUtf8("Dati non ammessi dall'archivio (valore doppio o mancante).\rPer riprovare, "
                         "premere di nuovo Salva.")},
      // A full disk, no rights: what to do first, then Salva.
      {"13", QString::fromUtf8("Spazio su disco esaurito.\rLiberare spazio sul disco, poi premere di nuovo "
                               "Salva.")},
      {"53100",
       QString::fromUtf8("Spazio su disco esaurito sul server dell'archivio.\rChiedere a chi gestisce il "
                         "server di liberare spazio sul suo disco e di riavviarlo, se si è arrestato, "
                         "poi premere di nuovo Salva.")},
      {"42501",
       QString::fromUtf8("Il server dell'archivio non permette questa operazione all'utente con cui il "
                         "programma si collega.\rPer avere il permesso, rivolgersi a chi gestisce il "
                         "server, poi premere di nuovo Salva.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(outcomeNotSavedText("RM1000002", coded(c.code)), kNotSaved + c.told);
  }
  // Written again after the session was lost: the same step after the work kept.
  EXPECT_EQ(WriteAgainTexts("RM1000002", OutcomeKept::Lost, "57P01").failed(coded("13")),
            QString::fromUtf8(
                "L'esito del documento RM1000002 non è stato salvato: il collegamento con il server "
                "dell'archivio si è interrotto mentre l'esito era aperto e, ripreso il collegamento, la "
                "registrazione non è riuscita; nell'archivio non è stato scritto nulla.\rSpazio su disco "
                "esaurito.\r") +
                kKept + "liberare spazio sul disco, poi premere di nuovo Salva.");
}

// The code of the connection's loss, or of the connection refused: a server that stopped, or
// refuses connections, is waited for; only a network that dropped without a word is checked.
TEST(OutcomeTexts, NoConnectionMadeAgainIsToldWithTheStepOfItsCause) {
  const QString notConnected = QString::fromUtf8(
      "L'esito del documento RM1000002 non è stato salvato: non è stato possibile collegarsi con il server "
      "dell'archivio.\r");
  const QString wait = kKept +
                       QString::fromUtf8(
                           "attendere che il server sia di nuovo in funzione, poi premere di nuovo "
                           "Salva") +
                       kIfRepeated;
  const QString network =
      kKept + QString::fromUtf8("verificare il collegamento alla rete, poi premere di nuovo Salva") +
      kIfRepeated;
  const struct {
    const char* name;
    OutcomeKept kept;
    const char* loss;
    const char* refused;
    QString told;
  } cases[] = {
      {"a save refused, then the server stopped", OutcomeKept::NotSaved, "", "08001", notConnected + wait},
      {"the session ended by the server's stop", OutcomeKept::Lost, "57P01", "08001",
       notConnected +
           QString::fromUtf8(
               "Il server ha chiuso il collegamento (è stato arrestato o riavviato, oppure sono "
               "stati chiusi i suoi collegamenti).\r") +
           wait},
      {"the server crashed", OutcomeKept::Lost, "57P02", "08001",
       notConnected +
           QString::fromUtf8("Il server si è arrestato per un guasto e ha chiuso il collegamento.\r") + wait},
      {"the server stopped on a full disk", OutcomeKept::Lost, "53100", "08001",
       notConnected + QString::fromUtf8("Spazio su disco esaurito sul server.\r") + kKept +
           QString::fromUtf8("chiedere a chi gestisce il server di liberare spazio sul suo disco e di "
                             "riavviarlo, se si è arrestato, poi premere di nuovo Salva.")},
      {"the session closed without the server's words", OutcomeKept::Lost, "08006", "08001",
       notConnected + wait},
      {"a network gone silent", OutcomeKept::Lost, "08S01", "08001",
       notConnected + QString::fromUtf8("Il server non risponde.\r") + network},
      {"a save not known to be done, the network silent now", OutcomeKept::Unknown, "08006", "08S01",
       QString::fromUtf8("Non è certo che l'esito del documento RM1000002 sia stato salvato: non è stato "
                         "possibile collegarsi con il server dell'archivio.\rIl server non risponde.\r") +
           network},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WriteAgainTexts texts("RM1000002", c.kept, QLatin1String(c.loss));
    const QSqlError refused(QString(), QStringLiteral("connection refused"), QSqlError::ConnectionError,
                            QLatin1String(c.refused));
    EXPECT_EQ(texts.notConnected(refused), c.told);
  }
}

}  // namespace
}  // namespace pelorin::test
