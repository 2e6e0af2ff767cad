#pragma once
// What the settings dialog does besides showing boxes: the checks of "Salva" and
// the values a chosen municipality gives.

#include <QString>
#include <QStringList>

#include "desk/core/context/EnteSettings.h"

namespace pelorin {

// The five values a municipality chosen in the picker puts in the dialog.
struct MunicipalityPick {
  QString denominazione;
  QString cap;
  QString citta;
  QString provincia;
  QString codice;
};

// From one COMUNI row.
MunicipalityPick pickFromComune(const QString& codice, const QString& nome, const QString& prov,
                                const QString& cap);

// The lines of the failed checks, in the order of the checks (empty when all pass).
QStringList checkEnte(const EnteSettings& ente);
// The text shown when some check failed: the heading and one line per problem,
// each ended by a carriage return.
QString problemsText(const QStringList& problems);

}  // namespace pelorin
