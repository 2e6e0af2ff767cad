#pragma once
// Fills the archive's municipality register from the ISTAT source list shipped with
// the program (UTF-8, ';'-separated, one header line naming the columns).

#include <QSqlDatabase>
#include <QString>

#include "desk/core/Outcome.h"

namespace pelorin {

// Appends one COMUNI row per municipality of the list (CODICE = belfiore,
// NOME = nome, PROV = sigla, CAP = cap), all in one transaction.
Outcome fillComuni(QSqlDatabase& db, const QString& csvFile, int* rows = nullptr);

}  // namespace pelorin
