#pragma once
// The rules of the outcome window that need no archive: which groups an outcome enables,
// the outcomes and their texts, what keeps "Salva" from closing the window, and the
// questions the window asks.

#include <QString>
#include <QStringList>

namespace pelorin {

class Messages;

// The values of the document row that the dialog edits.
struct CheckOutcome {
  qint64 idOrvel = 0;
  QString protocollo;
  QString esito;         // "", "DC", "DI", "AI"
  QString tipoCoerenza;  // "", "C", "D"
  QString daInviare;     // "S" marked for the next transmission
  QString dataInvio;     // stored form, read only
};

// Which group of the dialog the outcome enables; disabling keeps what a group holds.
struct OutcomeGroups {
  bool coherent = false;    // "Dichiarazione Coerente"
  bool incoherent = false;  // "Dichiarazione Incoerente"
};
OutcomeGroups outcomeGroups(const QString& esito);

// The outcome codes in the order the dialog and the legend show them, and their texts.
const QStringList& outcomeCodes();
QString outcomeLabel(const QString& esito);

// The one problem that keeps the dialog open, or empty.
QString outcomeProblem(const CheckOutcome& outcome, int buildingRows, int unitRows);

// "Salva": reports the problem if there is one, then (in every case) offers to mark
// the document for the next transmission when it is not marked. True when the
// dialog may close with OK.
bool confirmSave(CheckOutcome& outcome, int buildingRows, int unitRows, Messages& messages);

// The clerk's text when a write of the document meets it held by another user (on the
// server: the wait for its row ran out), nothing written.
QString documentInUseText(const QString& protocollo);

// The question asked before the dialog closes other than by "Salva".
bool confirmCancel(Messages& messages);
// The question asked by "Elimina".
bool confirmDeleteRow(Messages& messages);

}  // namespace pelorin
