#pragma once
// The distinct cadastral references of one document's units, offered by the
// incoherence editors (typed in, picked from the list, or taken at once when
// the document has only one).

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace pelorin {

struct CadastralRef {
  QString sezioneAmm;    // 1
  QString sezione;       // 3
  QString foglio;        // 4
  QString numero;        // 5
  QString denominatore;  // 4
  QString subalterno;    // 4
  QString edificialita;  // 1

  bool operator==(const CadastralRef&) const = default;
};

// "0012" -> "12", "0000" -> "".
QString stripLeadingZeros(const QString& text);

// The reference as the editors copy it into a row: the administrative section and
// the building-plot mark unchanged, the other five without their leading zeros.
CadastralRef referenceForRow(const CadastralRef& fromUnits);

class ReferenceList {
 public:
  // Fills the list from the units carrying `protocollo`, in every supply, in the
  // order the database returns them. False (list empty) when the query fails.
  bool fill(const QSqlDatabase& db, const QString& protocollo);
  void clear() { rows_.clear(); }

  const QList<CadastralRef>& rows() const { return rows_; }
  int size() const { return int(rows_.size()); }
  // The only reference when there is exactly one, which the editors take at once.
  const CadastralRef* single() const { return rows_.size() == 1 ? &rows_.front() : nullptr; }

 private:
  QList<CadastralRef> rows_;
};

}  // namespace pelorin
