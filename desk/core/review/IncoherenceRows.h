#pragma once
// The building and unit incoherences of a document's outcome (ESITOFAB, ESITOUIU): a row
// as the outcome window edits it, the lists that show them, and their statements, run
// inside the outcome session's transaction.

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

#include "desk/core/review/Attachments.h"
#include "desk/core/review/ReferenceList.h"

namespace pelorin {

class ArchiveListModel;

enum class IncoherenceKind { Building, Unit };  // ESITOFAB, ESITOUIU

struct IncoherenceRow {
  qint64 id = 0;  // 0 until stored
  CadastralRef ref;
  QString sopralluogo = QStringLiteral("N");
  QDate ultimazLavori;  // null when not given
  Attachment allegato;
  // units only
  QString flagConsistenza = QStringLiteral("N");
  QString flagDestinazione = QStringLiteral("N");
  QString flagClassamento = QStringLiteral("N");
  QString flagPlanimetria = QStringLiteral("N");
};

// An incoherence row as a list or a statement holds it (the table's fields, any case).
IncoherenceRow incoherenceRow(IncoherenceKind kind, const QSqlRecord& record);

QString incoherenceTable(IncoherenceKind kind);
QString incoherenceKey(IncoherenceKind kind);
// The values a row added in place starts with: those an editor starts from.
QList<QPair<QString, QVariant>> incoherenceDefaults(IncoherenceKind kind);
// Sets `list` to the incoherences of one kind of the document `idOrvel` (select() reads them).
void listIncoherences(ArchiveListModel& list, IncoherenceKind kind, qint64 idOrvel);

// Whether two lists hold the same rows, keys and values, in the same order.
bool sameIncoherences(IncoherenceKind kind, const QList<IncoherenceRow>& a, const QList<IncoherenceRow>& b);

// The incoherences of one document, read and written through its archive connection;
// each statement's error, none when it ran.
class DocumentIncoherences {
 public:
  DocumentIncoherences(const QSqlDatabase& db, qint64 idOrvel) : db_(db), idOrvel_(idOrvel) {}

  // In key order.
  QSqlError read(IncoherenceKind kind, QList<IncoherenceRow>* rows) const;
  std::optional<IncoherenceRow> row(IncoherenceKind kind, qint64 id) const;
  int count(IncoherenceKind kind) const;

  // `insert` sets row.id.
  QSqlError insert(IncoherenceKind kind, IncoherenceRow& row) const;
  QSqlError update(IncoherenceKind kind, const IncoherenceRow& row) const;
  QSqlError remove(IncoherenceKind kind, qint64 id) const;
  // Makes the rows `read` into the rows `shown`: a row read and not shown is removed, a row
  // shown whose key was not read is added (with a key of its own), a row changed is written.
  QSqlError writeOver(IncoherenceKind kind, const QList<IncoherenceRow>& read,
                      const QList<IncoherenceRow>& shown) const;

 private:
  QSqlDatabase db_;
  qint64 idOrvel_;
};

}  // namespace pelorin
