#pragma once
// The archive's municipality register: filled from the ISTAT source list shipped
// with the program (UTF-8, ';'-separated, one header line naming the columns), and
// listed by name for the picker.

#include <QList>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>

#include "desk/core/context/Outcome.h"
#include "desk/core/frame/MunicipalityPick.h"

namespace pelorin {

// Appends one COMUNI row per municipality of the list (CODICE = belfiore,
// NOME = nome, PROV = sigla, CAP = cap), all in one transaction.
Outcome fillComuni(QSqlDatabase& db, const QString& csvFile, int* rows = nullptr);

// One municipality of the list.
struct ComuneRow {
  QString codice, nome, prov, cap;
};
// Every municipality of the list, in its order; nothing when the list cannot be read,
// lacks a column or has a short row (the failure says which).
Outcome readComuniList(const QString& csvFile, QList<ComuneRow>* rows);
// The same COMUNI rows as fillComuni, inside the transaction the caller holds (a server
// archive is made in one): nothing is begun, committed or rolled back here.
Outcome insertComuni(const QSqlDatabase& db, const QString& csvFile, int* rows = nullptr);

// The register by name (then by row, so that equal names keep one order), every
// row read at once: the picker scrolls and searches the whole list.
class ComuniListModel : public QSqlQueryModel {
 public:
  enum Column { kNome, kCodice, kProv, kCap, kId };
  explicit ComuniListModel(QObject* parent = nullptr) : QSqlQueryModel(parent) {}

  // Reads the register of `db` again.
  void read(const QSqlDatabase& db);

  qint64 idAt(int row) const;
  // The row of the municipality `id`; -1 when it is not listed.
  int rowOfId(qint64 id) const;
  // The first row whose name starts with `name` (any case); -1 when none does.
  int rowStartingWith(const QString& name) const;
  MunicipalityPick pickAt(int row) const;
};

}  // namespace pelorin
