/*
 * Helpers turn census codes and stored values into display text for the unit detail.
 * UnitDetail.open first clears everything, then loads the UIU row. It then loads the DM polygons
 * and SC sheets that share that row's PROTOCOLLO and ID_IMMOBILE. Both models are fetched to the
 * end, so row counts and record(row) cover every row. open returns false at the first query that
 * fails, keeping whatever it had loaded up to then.
 */
#include "desk/core/review/UnitDetail.h"
#include "desk/core/archive/ArchiveQuery.h"

#include <QDate>
#include <QLocale>

namespace pelorin {

// Only the first character counts and the match is case-sensitive: "A/2" gives "vani", while
// "a/2", empty or any other letter gives empty.
QString consistencyUnit(const QString& categoria) {
  if (categoria.isEmpty()) return {};
  switch (categoria.at(0).unicode()) {
    case 'A': return QStringLiteral("vani");
    case 'B': return QStringLiteral("metri cubi");
    case 'C': return QStringLiteral("metri quadri");
    default: return {};
  }
}

QString specialPartText(const QString& partSpeciale) {
  if (partSpeciale == QLatin1String("A")) return QStringLiteral("Bene comune non censibile");
  if (partSpeciale == QLatin1String("0")) return QStringLiteral("Bene comune censibile");
  return {};
}

// NULL gives empty; 1234.5 with 2 decimals gives "€ 1.234,50". The locale is built once and
// reused.
QString formatEuro(const QVariant& value, int decimals) {
  if (value.isNull()) return {};
  static const QLocale it(QLocale::Italian, QLocale::Italy);
  return QStringLiteral("€ ") + it.toString(value.toDouble(), 'f', decimals);
}

QString formatConsistency(const QVariant& value) {
  if (value.isNull()) return {};
  static const QLocale it(QLocale::Italian, QLocale::Italy);
  return it.toString(value.toDouble(), 'f', 1);
}

// Text that is not yyyy-MM-dd, including empty, is returned exactly as stored.
QString formatDate(const QVariant& stored) {
  const QString s = stored.toString();
  const QDate d = QDate::fromString(s, Qt::ISODate);
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : s;
}

bool UnitDetail::open(qint64 idUiu) {
  // Clearing first means a failed open never shows the previous unit's rows.
  close();
  ArchiveQuery u(db_);
  u.prepare(QStringLiteral("select * from UIU where (ID_UIU = :id)"));
  u.bindValue(QStringLiteral(":id"), idUiu);
  // A failed query and a missing row both return false.
  if (!u.exec() || !u.next()) return false;
  unit_ = u.record();
  const QVariant prot = unit_.value(QStringLiteral("PROTOCOLLO"));
  const QVariant id = unit_.value(QStringLiteral("ID_IMMOBILE"));

  // The unit's polygons and sheets, by its protocol and building number.
  const auto rowsOf = [&](QSqlQueryModel& model, const QString& sql) {
    ArchiveQuery q(db_);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":prot"), prot.toString());
    q.bindValue(QStringLiteral(":id"), id.toLongLong());
    if (!q.exec()) return false;
    model.setQuery(q.takeRows());
    return true;
  };
  if (!rowsOf(polygons_,
              QStringLiteral("select * from DM where (PROTOCOLLO = :prot) and (ID_IMMOBILE = :id)\n"
                             "order by PROG_POLIGONO")) ||
      !rowsOf(sheets_, QStringLiteral("select * from SC where (PROTOCOLLO = :prot) and (ID_IMMOBILE = :id)\n"
                                      "order by NUM_SCHEDA")))
    return false;
  while (sheets_.canFetchMore()) sheets_.fetchMore();
  while (polygons_.canFetchMore()) polygons_.fetchMore();
  return true;
}

void UnitDetail::close() {
  polygons_.clear();
  sheets_.clear();
  unit_ = QSqlRecord();
}

// A row outside the model gives an empty record, so the result is "" here and 0 in sheetNumber.
QString UnitDetail::sheetName(int row) const {
  return sheets_.record(row).value(QStringLiteral("NOME_FILE_PLAN")).toString();
}

int UnitDetail::sheetNumber(int row) const {
  return sheets_.record(row).value(QStringLiteral("NUM_SCHEDA")).toInt();
}

}  // namespace pelorin
