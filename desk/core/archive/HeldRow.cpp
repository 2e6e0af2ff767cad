#include "desk/core/archive/HeldRow.h"

#include <QRegularExpression>

#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ServerCommitCheck.h"

namespace pelorin {

namespace {

// The rule of "as read" (HeldRow.h). A number read by one statement as text and by another
// as a number is the same value, and so is a NaN read twice; bytes are never read as text
// (two attachments whose bytes differ may read as the same text).
bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  const bool bytes = a.typeId() == QMetaType::QByteArray;
  if (bytes || b.typeId() == QMetaType::QByteArray)
    return bytes && b.typeId() == QMetaType::QByteArray && a.toByteArray() == b.toByteArray();
  return a == b || a.toString() == b.toString();
}

bool sameFields(const QVariantList& a, const QVariantList& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (!sameValue(a.at(i), b.at(i))) return false;
  return true;
}

// Names go into the statement as they are: only plain ones are taken.
bool plainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return plain.match(name).hasMatch();
}

}  // namespace

HeldRow::HeldRow(const QSqlDatabase& db, const QString& table, const QString& keyField,
                 const QStringList& fields)
    : db_(db), table_(table), keyField_(keyField) {
  for (const QString& field : fields)
    if (plainName(field)) fields_ << field;
}

QString HeldRow::selectStatement() const {
  return QStringLiteral("SELECT %1, %2 FROM %3 WHERE (%4 = :key)")
      .arg(fields_.join(QStringLiteral(", ")), rowVersion(db_), table_, keyField_);
}

bool HeldRow::readRow(const QString& clause, QVariantList* fields, QVariant* version) {
  error_ = QSqlError();
  ArchiveQuery q(db_);
  q.prepare(selectStatement() + clause);
  q.bindValue(QStringLiteral(":key"), key_);
  if (!q.exec()) {
    error_ = q.lastError();
    return false;
  }
  if (!q.next()) return false;
  fields->clear();
  for (qsizetype i = 0; i < fields_.size(); ++i) fields->append(q.value(int(i)));
  *version = q.value(int(fields_.size()));
  return true;
}

HeldRow::Found HeldRow::read(qint64 key) {
  key_ = key;
  holderXact_.clear();
  versionKnown_ = true;
  if (readRow({}, &asRead_, &version_)) return Found::AsRead;
  return error_.isValid() ? Found::Failed : Found::Gone;
}

void HeldRow::shown(qint64 key, const QSqlRecord& shown) {
  key_ = key;
  holderXact_.clear();
  versionKnown_ = false;
  asRead_.clear();
  for (const QString& field : fields_) asRead_.append(shown.value(field));
}

QVariant HeldRow::value(const QString& field) const {
  for (qsizetype i = 0; i < fields_.size(); ++i)
    if (fields_.at(i).compare(field, Qt::CaseInsensitive) == 0) return asRead_.value(i);
  return {};
}

HeldRow::Found HeldRow::hold(Wait wait) {
  QVariantList now;
  QVariant version;
  if (!readRow(lockedForWrite(db_, wait == Wait::Bounded), &now, &version)) {
    if (!error_.isValid()) return Found::Gone;
    return rowHeldByAnother(error_) ? Found::HeldByAnother : Found::Failed;
  }
  // The session that holds it, to be ended should it outlive its connection.
  const ServerTransactionId holder = openTransactionId(db_);
  holderXact_ = holder.xact;
  holderPid_ = holder.pid;
  holderRun_ = holder.serverRun;
  const bool asRead = sameFields(now, asRead_) && (!versionKnown_ || sameValue(version, version_));
  return asRead ? Found::AsRead : Found::Changed;
}

HeldRow::Found HeldRow::holdAgainEndingOurOwn(ArchiveTransaction& transaction, Wait wait) {
  const ServerTransactionId old{holderXact_, holderPid_, holderRun_};
  // The refused hold spoilt the transaction: it ends here, and the next begins on the same
  // connection.
  transaction.rollback();
  if (!endLingeringSession(db_, old)) return Found::HeldByAnother;
  if (!transaction.begin()) {
    error_ = transaction.error();
    return Found::Failed;
  }
  return hold(wait);
}

}  // namespace pelorin
