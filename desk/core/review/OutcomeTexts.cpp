#include "desk/core/review/OutcomeTexts.h"

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

namespace {

const QString kKept = QStringLiteral("Le modifiche fatte sono ancora nella finestra");
const QString kKeptSoFar = QStringLiteral("Le modifiche fatte finora sono ancora nella finestra");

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

QString outcomeLostText(const QString& protocollo) {
  return QStringLiteral(
             "Il collegamento con il server dell'archivio si è interrotto mentre l'esito del documento %1 "
             "era aperto: la modifica non è stata registrata.\r%2: premere Salva per registrarle.")
      .arg(protocollo, kKeptSoFar);
}

QString outcomeRowsRefusedText(const QString& protocollo, OutcomeKept kept) {
  const QString why =
      kept == OutcomeKept::Lost
          ? QStringLiteral(
                "Il collegamento con il server dell'archivio si è interrotto mentre l'esito del "
                "documento %1 era aperto")
      : kept == OutcomeKept::Unknown
          ? QStringLiteral("Non è certo che l'esito del documento %1 sia stato salvato")
          : QStringLiteral("L'esito del documento %1 non è stato salvato");
  return why.arg(protocollo) +
         QStringLiteral(
             ": ora non si possono aggiungere, modificare né eliminare voci.\r%1: premere "
             "Salva per registrarle, poi aprire di nuovo l'esito per continuare.")
             .arg(kKeptSoFar);
}

QString outcomeNotSavedText(const QString& protocollo, const QSqlError& cause) {
  return QStringLiteral(
             "L'esito del documento %1 non è stato salvato: nell'archivio non è stato scritto nulla, e le "
             "modifiche fatte sono ancora nella finestra.\r%2\rPer riprovare, premere di nuovo Salva.")
      .arg(protocollo, ownSentence(archiveFailureCause(cause)));
}

QString outcomeDiskUnconfirmedText(const QSqlDatabase& db, const QString& protocollo) {
  return diskUnconfirmedText(
      db, QStringLiteral("L'esito del documento %1 è stato salvato nell'archivio").arg(protocollo),
      QStringLiteral("Se dopo un'interruzione di corrente l'esito del documento %1 non "
                     "fosse quello salvato, inserirlo di nuovo")
          .arg(protocollo));
}

QString outcomeUnknownText(const QSqlError& lost, const QString& protocollo) {
  return writeUnknownText(lost, QStringLiteral("l'esito salvato del documento %1").arg(protocollo),
                          kKept + QStringLiteral(": premere di nuovo Salva; se l'archivio non le contiene, "
                                                 "vengono registrate"));
}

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

QString WriteAgainTexts::gone() const {
  return lead() +
         QStringLiteral(
             " e nel frattempo un altro utente ha eliminato il documento dall'archivio.\rL'esito non "
             "può più essere salvato: chiudere la finestra con Annulla.");
}

// After a save not known to be done, the document changed may be that save's own work.
QString WriteAgainTexts::changed() const {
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

QString WriteAgainTexts::refused(const QSqlError& error) const {
  return lead() + QStringLiteral(".\r") + ownSentence(archiveFailureCause(error));
}

// The loss's own cause is kept: a server that stopped is waited for, not the network checked.
QString WriteAgainTexts::notConnected(const QSqlError& error) const {
  if (lossState_.startsWith(QLatin1String("57")))
    return lead() + QStringLiteral(
                        ", perché il server è stato arrestato o riavviato (oppure sono stati chiusi i suoi "
                        "collegamenti), e non è ancora stato possibile riprenderlo.\r%1: attendere che il "
                        "server sia di nuovo in funzione, poi premere di nuovo Salva; se il problema si "
                        "ripete, rivolgersi a chi gestisce il server.")
                        .arg(kKept);
  return lead() + QStringLiteral(
                      " e non è stato possibile riprenderlo.\r%1\r%2: verificare il collegamento "
                      "alla rete, poi premere di nuovo Salva; se il problema si ripete, rivolgersi "
                      "a chi gestisce il server.")
                      .arg(ownSentence(archiveFailureCause(error, ArchiveAdvice::Left)), kKept);
}

QString WriteAgainTexts::failed(const QSqlError& error) const {
  if (kept_ == OutcomeKept::Unknown)
    return lead() + QStringLiteral(
                        ".\r%1\r%2: premere di nuovo Salva; se il problema si ripete, rivolgersi a "
                        "chi gestisce il server.")
                        .arg(ownSentence(archiveFailureCause(error, ArchiveAdvice::Left)), kKept);
  if (kept_ != OutcomeKept::Lost) return outcomeNotSavedText(protocollo_, error);
  return lead() + QStringLiteral(
                      " e, ripreso il collegamento, la registrazione non è riuscita; nell'archivio non è "
                      "stato scritto nulla.\r%1\r%2: premere di nuovo Salva; se il problema si ripete, "
                      "rivolgersi a chi gestisce il server.")
                      .arg(ownSentence(archiveFailureCause(error, ArchiveAdvice::Left)), kKept);
}

}  // namespace pelorin
