/*
 * Builds the settings dialog's values from one municipality row, and runs the checks on the Ente
 * settings. pickFromComune fills the dialog; checkEnte lists what fails and problemsText turns
 * that list into the text of one message.
 */
#include "desk/core/frame/MunicipalityPick.h"

namespace pelorin {

MunicipalityPick pickFromComune(const QString& codice, const QString& nome, const QString& prov,
                                const QString& cap) {
  MunicipalityPick pick;
  pick.codice = codice;
  // The CAP is cut to five characters and the province to two; shorter values pass as they are.
  pick.cap = cap.left(5);
  pick.citta = nome;
  pick.denominazione = QStringLiteral("Comune di ") + nome;
  pick.provincia = prov.left(2);
  return pick;
}

QStringList checkEnte(const EnteSettings& ente) {
  QStringList problems;
  if (ente.denominazione.trimmed().isEmpty())
    problems << QStringLiteral("Denominazione Ente - campo obbligatorio");
  if (ente.indirizzo.trimmed().isEmpty()) problems << QStringLiteral("Indirizzo - campo obbligatorio");
  if (ente.cap.trimmed().isEmpty()) problems << QStringLiteral("CAP - campo obbligatorio");
  if (ente.citta.trimmed().isEmpty()) problems << QStringLiteral("Città - campo obbligatorio");
  if (ente.provincia.trimmed().isEmpty()) problems << QStringLiteral("Provincia - campo obbligatorio");
  // ente.belfiore must be exactly four characters once trimmed, so an empty value fails this check
  // as well.
  if (ente.belfiore.trimmed().size() != 4)
    problems << QStringLiteral("Codice Catastale Ente - valore errato o mancante");
  return problems;
}

QString problemsText(const QStringList& problems) {
  QString text = QStringLiteral("Sono stati riscontrati i seguenti problemi:\r");
  // Each problem takes its own line, ended by a carriage return, under the heading.
  for (const QString& p : problems) text += p + u'\r';
  return text;
}

}  // namespace pelorin
