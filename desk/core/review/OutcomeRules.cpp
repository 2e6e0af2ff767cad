/*
 * Implements the outcome window's archive-free rules as plain functions of the outcome code and
 * the row counts, plus the questions and notices it raises through Messages. confirmSave builds on
 * outcomeProblem. The codes, labels and groups all key on the same three codes "DC", "DI" and
 * "AI", and any other text counts as no outcome.
 */
#include "desk/core/review/OutcomeRules.h"

#include "desk/core/context/Messages.h"

namespace pelorin {

namespace {
const QString kConferma = QStringLiteral("Conferma");
}  // namespace

// Each flag is an exact match, so "DC" gives {true, false} and "DI" gives {false, true}, while
// "AI" or an empty code enables neither group.
OutcomeGroups outcomeGroups(const QString& esito) {
  return {esito == QLatin1String("DC"), esito == QLatin1String("DI")};
}

const QStringList& outcomeCodes() {
  // The leading empty entry stands for an outcome not yet chosen, and outcomeLabel gives it an
  // empty text.
  static const QStringList codes{QString(), QStringLiteral("DC"), QStringLiteral("DI"), QStringLiteral("AI")};
  return codes;
}

QString outcomeLabel(const QString& esito) {
  if (esito == QLatin1String("DC")) return QStringLiteral("Dichiarazione Coerente");
  if (esito == QLatin1String("DI")) return QStringLiteral("Dichiarazione Incoerente");
  if (esito == QLatin1String("AI")) return QStringLiteral("Assenza Informazioni");
  return {};
}

// Checked in code order: "DC" needs a coherence type, "DI" needs at least one row in either list
// (0 buildings and 2 units passes), "AI" needs nothing, and anything else, the empty code
// included, asks for an outcome.
QString outcomeProblem(const CheckOutcome& o, int buildingRows, int unitRows) {
  if (o.esito == QLatin1String("DC"))
    return o.tipoCoerenza.isEmpty() ? QStringLiteral("Indicare il tipo di coerenza riscontrato") : QString();
  if (o.esito == QLatin1String("DI"))
    return buildingRows + unitRows == 0
               ? QStringLiteral("Indicare almeno un elemento nei fabbricati o nelle U.I.U")
               : QString();
  if (o.esito == QLatin1String("AI")) return {};
  return QStringLiteral("Indicare l'esito del controllo");
}

bool confirmSave(CheckOutcome& o, int buildingRows, int unitRows, Messages& messages) {
  const QString problem = outcomeProblem(o, buildingRows, unitRows);
  if (!problem.isEmpty())
    messages.information(QStringLiteral("Sono stati rilevati i seguenti problemi:") + QLatin1Char('\r') +
                         problem);
  // Asked even after a problem: the mark is kept in the row being edited.
  if (o.daInviare != QLatin1String("S") &&
      messages.question(QStringLiteral("Si vogliono inviare i dati con la prossima trasmissione?"), kConferma,
                        Messages::Default::Yes))
    o.daInviare = QStringLiteral("S");
  return problem.isEmpty();
}

QString documentInUseText(const QString& protocollo) {
  return QStringLiteral(
             "Il documento %1 è in uso da un altro utente (per esempio ne sta modificando l'esito): la "
             "modifica non è stata registrata.\rAttendere che l'altro utente abbia terminato, poi ripetere "
             "l'operazione.")
      .arg(protocollo);
}

bool confirmCancel(Messages& messages) {
  return messages.question(QStringLiteral("Annullare l'operazione?"), kConferma, Messages::Default::No);
}

bool confirmDeleteRow(Messages& messages) {
  return messages.question(QStringLiteral("Si vuole eliminare la voce selezionata?"), kConferma,
                           Messages::Default::No);
}

}  // namespace pelorin
