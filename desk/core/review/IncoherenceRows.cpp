/*
 * Maps a document's incoherences to and from ESITOUIU (units) or ESITOFAB. incoherenceRow() reads
 * one record, and values() lays a row out in the order columns() gives, which the insert and the
 * update bind by position. DocumentIncoherences reads, counts, inserts, updates and deletes, with
 * every statement also held to its own ID_ORVEL. writeOver() compares the list read earlier with
 * the list shown and writes only the differences, using the same value lists that
 * sameIncoherences() uses to compare two lists. The unit kind adds four flag columns after the
 * common ones.
 */
#include "desk/core/review/IncoherenceRows.h"

#include <algorithm>

#include <QSet>

#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/ArchiveQuery.h"

namespace pelorin {

namespace {

// A valid date is stored as ISO text, such as "2021-03-05", which incoherenceRow() reads back with
// Qt::ISODate; an invalid one is stored as no value.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }

// Columns every incoherence row has, in the order they are bound.
const QStringList kCommonColumns{
    QStringLiteral("SEZIONE_AMM"),  QStringLiteral("SEZIONE"),      QStringLiteral("FOGLIO"),
    QStringLiteral("NUMERO"),       QStringLiteral("DENOMINATORE"), QStringLiteral("SUBALTERNO"),
    QStringLiteral("EDIFICIALITA"), QStringLiteral("SOPRALLUOGO"),  QStringLiteral("ULTIMAZ_LAVORI"),
    QStringLiteral("ALLEGATO"),     QStringLiteral("TIPO_ALLEGATO")};
const QStringList kUnitColumns{QStringLiteral("FLAG_CONSISTENZA"), QStringLiteral("FLAG_DESTINAZIONE"),
                               QStringLiteral("FLAG_CLASSAMENTO"), QStringLiteral("FLAG_PLANIMETRIA")};

QStringList columns(IncoherenceKind kind) {
  return kind == IncoherenceKind::Unit ? kCommonColumns + kUnitColumns : kCommonColumns;
}

QVariantList values(IncoherenceKind kind, const IncoherenceRow& r) {
  QVariantList v{
      r.ref.sezioneAmm,
      r.ref.sezione,
      r.ref.foglio,
      r.ref.numero,
      r.ref.denominatore,
      r.ref.subalterno,
      r.ref.edificialita,
      r.sopralluogo,
      dateOrNull(r.ultimazLavori),
      r.allegato.data.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(r.allegato.data),
      r.allegato.data.isEmpty() ? QVariant(QString()) : QVariant(r.allegato.kind)};
  if (kind == IncoherenceKind::Unit)
    v << r.flagConsistenza << r.flagDestinazione << r.flagClassamento << r.flagPlanimetria;
  return v;
}

}  // namespace

IncoherenceRow incoherenceRow(IncoherenceKind kind, const QSqlRecord& rec) {
  IncoherenceRow r;
  auto s = [&](const char* f) { return rec.value(QLatin1String(f)).toString(); };
  // The key column depends on the kind, so a unit record gives its ID_ESITOUIU and a building
  // record its ID_ESITOFAB.
  r.id = rec.value(incoherenceKey(kind)).toLongLong();
  r.ref = {s("SEZIONE_AMM"),  s("SEZIONE"),    s("FOGLIO"),      s("NUMERO"),
           s("DENOMINATORE"), s("SUBALTERNO"), s("EDIFICIALITA")};
  r.sopralluogo = s("SOPRALLUOGO");
  r.ultimazLavori = QDate::fromString(s("ULTIMAZ_LAVORI"), Qt::ISODate);
  r.allegato.data = rec.value(QStringLiteral("ALLEGATO")).toByteArray();
  r.allegato.kind = s("TIPO_ALLEGATO");
  if (kind == IncoherenceKind::Unit) {
    r.flagConsistenza = s("FLAG_CONSISTENZA");
    r.flagDestinazione = s("FLAG_DESTINAZIONE");
    r.flagClassamento = s("FLAG_CLASSAMENTO");
    r.flagPlanimetria = s("FLAG_PLANIMETRIA");
  }
  return r;
}

QString incoherenceTable(IncoherenceKind kind) {
  return kind == IncoherenceKind::Unit ? QStringLiteral("ESITOUIU") : QStringLiteral("ESITOFAB");
}

QString incoherenceKey(IncoherenceKind kind) {
  return kind == IncoherenceKind::Unit ? QStringLiteral("ID_ESITOUIU") : QStringLiteral("ID_ESITOFAB");
}

void listIncoherences(ArchiveListModel& list, IncoherenceKind kind, qint64 idOrvel) {
  list.setList(incoherenceTable(kind), incoherenceKey(kind));
  // The document's key is a number from the archive; written into the filter, the
  // rows the list's own edits read back are filtered alike.
  list.setFilter(QStringLiteral("ID_ORVEL = %1").arg(idOrvel));
}

QList<QPair<QString, QVariant>> incoherenceDefaults(IncoherenceKind kind) {
  // The defaults come from a default-built row, so a new row in the list starts as a fresh
  // IncoherenceRow would.
  const IncoherenceRow fresh;
  QList<QPair<QString, QVariant>> values{{QStringLiteral("SOPRALLUOGO"), fresh.sopralluogo}};
  if (kind == IncoherenceKind::Unit)
    values << QPair<QString, QVariant>{kUnitColumns.at(0), fresh.flagConsistenza}
           << QPair<QString, QVariant>{kUnitColumns.at(1), fresh.flagDestinazione}
           << QPair<QString, QVariant>{kUnitColumns.at(2), fresh.flagClassamento}
           << QPair<QString, QVariant>{kUnitColumns.at(3), fresh.flagPlanimetria};
  return values;
}

bool sameIncoherences(IncoherenceKind kind, const QList<IncoherenceRow>& a, const QList<IncoherenceRow>& b) {
  if (a.size() != b.size()) return false;
  // The comparison follows the order of the lists and checks ids as well as values, so the same
  // rows in another order count as different.
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a.at(i).id != b.at(i).id || values(kind, a.at(i)) != values(kind, b.at(i))) return false;
  return true;
}

QSqlError DocumentIncoherences::read(IncoherenceKind kind, QList<IncoherenceRow>* rows) const {
  // Rows are cleared first, so a failed query leaves the list empty; the order by the key keeps
  // the order of reading stable.
  rows->clear();
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select * from %1 where (ID_ORVEL = :id) order by %2")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), idOrvel_);
  if (!q.exec()) return q.lastError();
  while (q.next()) rows->append(incoherenceRow(kind, q.record()));
  return {};
}

int DocumentIncoherences::count(IncoherenceKind kind) const {
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select count(*) from %1 where (ID_ORVEL = :id)").arg(incoherenceTable(kind)));
  q.bindValue(QStringLiteral(":id"), idOrvel_);
  // A failed query also gives 0, so 0 cannot tell an empty document from an error.
  return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

std::optional<IncoherenceRow> DocumentIncoherences::row(IncoherenceKind kind, qint64 id) const {
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select * from %1 where (%2 = :id) and (ID_ORVEL = :orvel)")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), id);
  q.bindValue(QStringLiteral(":orvel"), idOrvel_);
  // The document's key is matched too, so the id of another document's row gives nothing.
  if (!q.exec() || !q.next()) return std::nullopt;
  return incoherenceRow(kind, q.record());
}

QSqlError DocumentIncoherences::insert(IncoherenceKind kind, IncoherenceRow& row) const {
  const QStringList cols = columns(kind);
  QStringList marks;
  // The loop runs to cols.size() inclusive: one mark for ID_ORVEL plus one per column, so a unit
  // row has 16 marks for its 15 columns.
  for (qsizetype i = 0; i <= cols.size(); ++i) marks << QStringLiteral("?");
  ArchiveQuery q(db_);
  q.prepareInsert(
      QStringLiteral("insert into %1 (ID_ORVEL, %2) values (%3)")
          .arg(incoherenceTable(kind), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
      incoherenceKey(kind));
  q.addBindValue(idOrvel_);
  for (const QVariant& v : values(kind, row)) q.addBindValue(v);
  if (!q.exec()) return q.lastError();
  // The new key goes back into the caller's row.
  row.id = q.insertedKey();
  return {};
}

QSqlError DocumentIncoherences::update(IncoherenceKind kind, const IncoherenceRow& row) const {
  QStringList sets;
  for (const QString& c : columns(kind)) sets << c + QStringLiteral(" = ?");
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("update %1 set %2 where (%3 = ?) and (ID_ORVEL = ?)")
                .arg(incoherenceTable(kind), sets.join(QStringLiteral(", ")), incoherenceKey(kind)));
  // The binding order follows the statement: the column values, then the row's key, then the
  // document's key.
  for (const QVariant& v : values(kind, row)) q.addBindValue(v);
  q.addBindValue(row.id);
  q.addBindValue(idOrvel_);
  return q.exec() ? QSqlError() : q.lastError();
}

QSqlError DocumentIncoherences::remove(IncoherenceKind kind, qint64 id) const {
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("delete from %1 where (%2 = :id) and (ID_ORVEL = :orvel)")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), id);
  q.bindValue(QStringLiteral(":orvel"), idOrvel_);
  return q.exec() ? QSqlError() : q.lastError();
}

QSqlError DocumentIncoherences::writeOver(IncoherenceKind kind, const QList<IncoherenceRow>& read,
                                          const QList<IncoherenceRow>& shown) const {
  // Removals come first, then additions and changes; the first error stops the rest, and changes
  // already made stay made. With read {1, 2, 3} and shown {2, 7}, rows 1 and 3 are deleted, 7 is
  // inserted under a new key, and 2 is updated only when its values differ.
  QSet<qint64> kept;
  for (const IncoherenceRow& r : shown) kept.insert(r.id);
  for (const IncoherenceRow& r : read)
    if (!kept.contains(r.id))
      if (const QSqlError error = remove(kind, r.id); error.isValid()) return error;
  for (const IncoherenceRow& r : shown) {
    const auto before =
        std::find_if(read.begin(), read.end(), [&r](const IncoherenceRow& x) { return x.id == r.id; });
    QSqlError error;
    if (before == read.end()) {
      // Added meanwhile: its key (if any) was the lost transaction's.
      IncoherenceRow added = r;
      error = insert(kind, added);
    } else if (values(kind, r) != values(kind, *before)) {
      error = update(kind, r);
    }
    if (error.isValid()) return error;
  }
  return {};
}

}  // namespace pelorin
