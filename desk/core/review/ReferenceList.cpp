/*
 * Reads the distinct cadastral references of one protocol's units into a ReferenceList, and strips
 * the leading zeros the editors leave out of a row.
 */
#include "desk/core/review/ReferenceList.h"
#include "desk/core/archive/ArchiveQuery.h"

#include <QVariant>

namespace pelorin {

QString stripLeadingZeros(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i) == QLatin1Char('0')) ++i;
  // A text of zeros only runs `i` to its end and gives the empty string; an empty text stays
  // empty.
  return text.mid(i);
}

CadastralRef referenceForRow(const CadastralRef& r) {
  return {r.sezioneAmm,
          stripLeadingZeros(r.sezione),
          stripLeadingZeros(r.foglio),
          stripLeadingZeros(r.numero),
          stripLeadingZeros(r.denominatore),
          stripLeadingZeros(r.subalterno),
          r.edificialita};
}

bool ReferenceList::fill(const QSqlDatabase& db, const QString& protocollo) {
  // Cleared first, so a failed query leaves the list empty rather than holding the previous
  // protocol's references.
  rows_.clear();
  ArchiveQuery q(db);
  // Each reference once, in the order of its first unit (as the file's index of the
  // protocol's units gives them): the server's DISTINCT would give them sorted.
  q.prepare(QStringLiteral(
      "select SEZIONE_AMM, SEZIONE, FOGLIO, NUMERO, DENOMINATORE, SUBALTERNO, EDIFICIALITA from "
      "(select SEZIONE_AMM, SEZIONE, FOGLIO, NUMERO, DENOMINATORE, SUBALTERNO, EDIFICIALITA, ID_IMMOBILE, "
      "ID_UIU, row_number() over (partition by SEZIONE_AMM, SEZIONE, FOGLIO, NUMERO, DENOMINATORE, "
      "SUBALTERNO, EDIFICIALITA order by ID_IMMOBILE nulls first, ID_UIU) as N "
      "from UIU where (PROTOCOLLO = :prot)) as R "
      "where N = 1 order by ID_IMMOBILE nulls first, ID_UIU"));
  q.bindValue(QStringLiteral(":prot"), protocollo);
  if (!q.exec()) return false;
  while (q.next()) {
    // Columns are read by position in the select's order into the fields in their declared order;
    // a null value becomes an empty string.
    rows_.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                  q.value(4).toString(), q.value(5).toString(), q.value(6).toString()});
  }
  return true;
}

}  // namespace pelorin
