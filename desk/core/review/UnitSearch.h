#pragma once
// The unit search of the packages window: SQL text built from fixed lines, every
// typed value bound as a parameter.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace pelorin {

struct UnitSearchQuery {
  QStringList lines;                         // the SQL, one condition a line
  QList<QPair<QString, QVariant>> bindings;  // in the order of the lines

  QString sql() const { return lines.join(QLatin1Char('\n')); }
  // The conditions of the lines on the units table, as a list's filter.
  QString condition() const;
};

struct ReferenceSearch {
  QString sezione;  // free text, bound as typed
  int foglio = 0;   // the numeric inputs count when above 0
  int numero = 0;
  int denominatore = 0;
  int subalterno = 0;
};

struct AddressSearch {
  QString toponimo;
  QString indirizzo;
};

// `onlySupply` limits the search to the supply `idPacchetto`.
UnitSearchQuery referenceSearch(const ReferenceSearch& in, bool onlySupply, qint64 idPacchetto);
UnitSearchQuery addressSearch(const AddressSearch& in, bool onlySupply, qint64 idPacchetto);

// Upper case for the letters a to z only, as the search compares them.
QString upperAsciiLetters(const QString& text);

}  // namespace pelorin
