/*
 * Builds the Italian messages the outcome session shows the clerk, each with the document's
 * protocol. The free functions cover a change refused at once, a session lost while the window is
 * open, and a save not done, not confirmed by the disk, or not known to be done. WriteAgainTexts
 * covers "Salva" writing the work again: most of its texts start with lead(), chosen by why the
 * work is kept, then add the cause and the step. Cause sentences and steps come from the archive
 * helpers, and the shared phrases below keep the wording the same across messages. Within a
 * message, '\r' separates its lines.
 */
#include "desk/core/review/OutcomeTexts.h"

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

namespace {

// kKept names the work when the transaction is already gone and "Salva" is the next step;
// kKeptSoFar is used where the clerk was still typing; kSaveAgain is lowercase so it can follow a
// colon or "poi".
const QString kKept = QStringLiteral("Le modifiche fatte sono ancora nella finestra");
const QString kKeptSoFar = QStringLiteral("Le modifiche fatte finora sono ancora nella finestra");
const QString kSaveAgain = QStringLiteral("premere di nuovo Salva");

}  // namespace

QString outcomeHeldText(const QString& protocollo) {
  return QStringLiteral(
             "L'esito del documento %1 non può essere modificato ora: un altro utente lo sta modificando.\r"
             "La finestra viene chiusa: attendere che l'altro utente abbia terminato, poi aprire di nuovo "
             "l'esito e ripetere le modifiche.")
      .arg(protocollo);
}

QString outcomeChangedText(const QString& protocollo) {
  return QStringLiteral(
             "L'esito del documento %1 non può essere modificato: dopo l'apertura della finestra un altro "
             "utente ha modificato il documento.\rLa finestra viene chiusa e l'elenco mostra il documento "
             "com'è ora nell'archivio: aprire di nuovo l'esito per ripetere le modifiche.")
      .arg(protocollo);
}

QString outcomeGoneText(const QString& protocollo) {
  return QStringLiteral(
             "L'esito del documento %1 non può essere modificato: dopo l'apertura della finestra un altro "
             "utente ha eliminato il documento dall'archivio.\rLa finestra viene chiusa e l'elenco mostra i "
             "documenti come sono ora nell'archivio.")
      .arg(protocollo);
}

// The two-argument arg fills %1 and %2 in one pass, so a '%' inside the protocol is never replaced
// a second time.
QString outcomeLostText(const QString& protocollo) {
  return QStringLiteral(
             "Il collegamento con il server dell'archivio si è interrotto mentre l'esito del documento %1 "
             "era aperto: la modifica non è stata registrata.\r%2: premere Salva per registrarle.")
      .arg(protocollo, kKeptSoFar);
}

// The opening is picked by `kept`: Lost names the dropped connection, Unknown says the save is
// uncertain, and every other value says "not saved".
QString outcomeRowsRefusedText(const QString& protocollo, OutcomeKept kept) {
  const QString why =
      kept == OutcomeKept::Lost
          ? QStringLiteral(
                "Il collegamento con il server dell'archivio si è interrotto mentre l'esito del "
                "documento %1 era aperto")
      : kept == OutcomeKept::Unknown
          ? QStringLiteral("Non è certo che l'esito del documento %1 sia stato salvato")
          : QStringLiteral("L'esito del documento %1 non è stato salvato");
  // The protocol is filled into `why` before the tail is joined, so the tail's own %1 is filled
  // only by kKeptSoFar.
  return why.arg(protocollo) +
         QStringLiteral(
             ": ora non si possono aggiungere, modificare né eliminare voci.\r%1: premere "
             "Salva per registrarle, poi aprire di nuovo l'esito per continuare.")
             .arg(kKeptSoFar);
}

QString outcomeNotSavedText(const QString& protocollo, const QSqlError& cause) {
  const ArchiveCauseFirst told = archiveCauseFirst(cause);
  return QStringLiteral(
             "L'esito del documento %1 non è stato salvato: nell'archivio non è stato scritto nulla, e le "
             "modifiche fatte sono ancora nella finestra.\r%2\r%3")
      .arg(protocollo, ownSentence(told.cause),
           told.sentence(kSaveAgain, QStringLiteral("Per riprovare, premere di nuovo Salva")));
}

// The shared disk text gets what was saved, and the advice to enter the outcome again if a power
// cut lost it.
QString outcomeDiskUnconfirmedText(const QSqlDatabase& db, const QString& protocollo) {
  return diskUnconfirmedText(
      db, QStringLiteral("L'esito del documento %1 è stato salvato nell'archivio").arg(protocollo),
      QStringLiteral("Se dopo un'interruzione di corrente l'esito del documento %1 non "
                     "fosse quello salvato, inserirlo di nuovo")
          .arg(protocollo));
}

// The shared unknown-write text gets the error the save ended with, what is not known to be in the
// archive, and the kept-work sentence.
QString outcomeUnknownText(const QSqlError& lost, const QString& protocollo) {
  return writeUnknownText(lost, QStringLiteral("l'esito salvato del documento %1").arg(protocollo),
                          kKept + QStringLiteral(": premere di nuovo Salva; se l'archivio non le contiene, "
                                                 "vengono registrate"));
}

// The text ends without punctuation, because each caller adds either a clause or ".\r".
// InTransaction and NotSaved share the last opening.
QString WriteAgainTexts::lead() const {
  if (kept_ == OutcomeKept::Unknown)
    return QStringLiteral("Non è certo che l'esito del documento %1 sia stato salvato").arg(protocollo_);
  if (kept_ == OutcomeKept::Lost)
    return QStringLiteral(
               "L'esito del documento %1 non è stato salvato: il collegamento con il server dell'archivio si "
               "è interrotto mentre l'esito era aperto")
        .arg(protocollo_);
  return QStringLiteral("L'esito del documento %1 non è stato salvato").arg(protocollo_);
}

QString WriteAgainTexts::heldByAnother() const {
  return lead() + QStringLiteral(
                      ", e ora un altro utente ne sta modificando l'esito.\r%1: attendere che l'altro utente "
                      "abbia terminato, poi premere di nuovo Salva.")
                      .arg(kKept);
}

// No "Salva" step here: with the document removed, the only way out is Annulla.
QString WriteAgainTexts::gone() const {
  return lead() +
         QStringLiteral(
             " e nel frattempo un altro utente ha eliminato il documento dall'archivio.\rL'esito non "
             "può più essere salvato: chiudere la finestra con Annulla.");
}

// After a save not known to be done, the document changed may be that save's own work.
QString WriteAgainTexts::changed() const {
  // Only here does Unknown skip lead(). The clerk is asked to note the work and compare it with
  // the archive, not to repeat it blindly.
  if (kept_ == OutcomeKept::Unknown)
    return QStringLiteral(
               "L'esito del documento %1 nell'archivio non è più com'era all'apertura della finestra: è "
               "stato "
               "salvato con il Salva precedente, oppure nel frattempo un altro utente ha modificato il "
               "documento.\r%2: prenderne nota, chiudere la finestra con Annulla, poi aprire di nuovo "
               "l'esito e, se non fosse quello salvato, ripeterle sul documento com'è ora.")
        .arg(protocollo_, kKept);
  return lead() + QStringLiteral(
                      " e nel frattempo un altro utente ha modificato il documento.\r%1: prenderne nota, "
                      "chiudere la finestra con Annulla, poi aprire di nuovo l'esito e ripeterle sul "
                      "documento com'è ora.")
                      .arg(kKept);
}

// The cause comes from archiveFailureCause, not archiveCauseFirst, so no step follows it.
QString WriteAgainTexts::refused(const QSqlError& error) const {
  return lead() + QStringLiteral(".\r") + ownSentence(archiveFailureCause(error));
}

// No connection could be made: the step by the cause's code. The server's own stop, where
// the loss or the failure named one, is waited for as its table says; a network that dropped
// without a word is checked; a connection refused is the server not in service.
QString WriteAgainTexts::notConnected(const QSqlError& error) const {
  const ServerPlace place = placeInTexts();
  // Unlike lead(), Lost here only says "not saved": the failed reconnection is told next, not the
  // earlier drop.
  QString told = (kept_ == OutcomeKept::Unknown
                      ? QStringLiteral("Non è certo che l'esito del documento %1 sia stato salvato")
                      : QStringLiteral("L'esito del documento %1 non è stato salvato"))
                     .arg(protocollo_) +
                 QStringLiteral(": non è stato possibile collegarsi con il server dell'archivio") +
                 (place.known() ? QStringLiteral(" (%1).\r").arg(place.named()) : QStringLiteral(".\r"));
  // Example: if the reconnect fails with no code the stop table knows, but the loss had a known
  // server stop code, that stop's cause and step are used.
  const ServerStop* stop = serverStop(error.nativeErrorCode());
  if (!stop) stop = serverStop(lossState_);
  // These are the defaults when no stop is known: wait for the server, and ask the administrator
  // if it happens again.
  QString step = waitForTheServerStep();
  bool ask = true;
  if (stop) {
    told += ownSentence(stop->cause.arg(QLatin1String(stop->article) + QStringLiteral(" server"))) + u'\r';
    step = stop->step;
    ask = stop->askIfRepeated;
  } else if (serverSilent(error) || lossState_ == serverSilentCode()) {
    told += QStringLiteral("Il server non risponde.\r");
    step = checkTheNetworkStep();
  }
  // The message ends with "work kept: step, then press Salva again", plus the administrator
  // sentence only when `ask` is set.
  return told +
         QStringLiteral("%1: %2, poi %3%4.")
             .arg(kKept, step, kSaveAgain,
                  ask ? QStringLiteral("; se il problema si ripete, rivolgersi a chi gestisce il server")
                      : QString());
}

// The cause's own step first where it is more than doing it again; else the administrator,
// should it happen again.
QString WriteAgainTexts::failed(const QSqlError& error) const {
  // NotSaved and InTransaction reuse the plain not-saved text, which already says nothing was
  // written; Lost and Unknown go on below.
  if (kept_ == OutcomeKept::NotSaved || kept_ == OutcomeKept::InTransaction)
    return outcomeNotSavedText(protocollo_, error);
  const ArchiveCauseFirst told = archiveCauseFirst(error);
  const QString step = told.before.isEmpty()
                           ? kSaveAgain + QStringLiteral(
                                              "; se il problema si ripete, rivolgersi a chi "
                                              "gestisce il server")
                           : told.step(kSaveAgain);
  // For Lost, the message adds that the reconnection worked but the write failed with nothing
  // written; Unknown only closes the opening.
  const QString what = kept_ == OutcomeKept::Unknown
                           ? QStringLiteral(".\r")
                           : QStringLiteral(
                                 " e, ripreso il collegamento, la registrazione non è riuscita; "
                                 "nell'archivio non è stato scritto nulla.\r");
  return lead() + what + QStringLiteral("%1\r%2: %3.").arg(ownSentence(told.cause), kKept, step);
}

}  // namespace pelorin
