#pragma once
// One urban unit as the detail dialog shows it: its census row, its room polygons
// and its plan sheets (the last two by protocol number and unit id, in every supply).

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace pelorin {

// "vani", "metri cubi" or "metri quadri" by the first letter of CATEGORIA.
QString consistencyUnit(const QString& categoria);
// "Bene comune non censibile" for "A", "Bene comune censibile" for "0".
QString specialPartText(const QString& partSpeciale);
// Italian separators: "€ 1.234,50" with `decimals` decimals; empty for NULL.
QString formatEuro(const QVariant& value, int decimals);
// Italian separators, one decimal.
QString formatConsistency(const QVariant& value);
// A stored yyyy-mm-dd date as dd/mm/yyyy; empty stays empty.
QString formatDate(const QVariant& stored);

class UnitDetail {
 public:
  explicit UnitDetail(const QSqlDatabase& db) : db_(db) {}

  // Loads the UIU row `idUiu` and the polygons and sheets of its protocol and unit id.
  bool open(qint64 idUiu);
  void close();

  const QSqlRecord& unit() const { return unit_; }
  QString text(const char* field) const { return unit_.value(QLatin1String(field)).toString(); }
  QSqlQueryModel* polygons() { return &polygons_; }  // qDM
  QSqlQueryModel* sheets() { return &sheets_; }      // qSC

  // The plan sheet at `row` of the sheets list.
  QString sheetName(int row) const;
  int sheetNumber(int row) const;

 private:
  QSqlDatabase db_;
  QSqlRecord unit_;
  QSqlQueryModel polygons_;
  QSqlQueryModel sheets_;
};

}  // namespace pelorin
