#include "desk/core/review/ReferenceList.h"
#include "desk/core/archive/ArchiveQuery.h"

#include <QSqlQuery>
#include <QVariant>

namespace pelorin {

QString stripLeadingZeros(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i) == QLatin1Char('0')) ++i;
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
  rows_.clear();
  ArchiveQuery q(db);
  q.prepare(QStringLiteral(
      "select distinct SEZIONE_AMM, SEZIONE,FOGLIO,NUMERO,DENOMINATORE,SUBALTERNO,EDIFICIALITA "
      "from UIU where (PROTOCOLLO = :prot)"));
  q.bindValue(QStringLiteral(":prot"), protocollo);
  if (!q.exec()) return false;
  while (q.next()) {
    rows_.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                  q.value(4).toString(), q.value(5).toString(), q.value(6).toString()});
  }
  return true;
}

}  // namespace pelorin
