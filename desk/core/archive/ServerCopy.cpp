#include "desk/core/archive/ServerCopy.h"

#include <libpq-fe.h>

#include <QDate>
#include <QRegularExpression>
#include <QSqlDriver>
#include <cmath>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorCode.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/archive/ServerSettings.h"

namespace pelorin {

namespace {

// Rows go to the server in blocks of about this size.
constexpr qsizetype kBlock = 64 * 1024;

bool isPlainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return plain.match(name).hasMatch();
}

QByteArray escapedText(const QByteArray& utf8) {
  QByteArray out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

QByteArray doubleText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  return QByteArray::number(d, 'g', 17);  // the same double read back
}

}  // namespace

// As Qt's drivers bind them: a null text is NULL, a date its ISO text, NULL when not valid.
QByteArray copyText(const QVariant& value) {
  if (value.isNull()) return "\\N";
  switch (value.typeId()) {
    case QMetaType::QString: {
      const QString& text = *static_cast<const QString*>(value.constData());
      return text.isNull() ? QByteArray("\\N") : escapedText(text.toUtf8());
    }
    case QMetaType::QDate: {
      const QDate date = value.toDate();
      return date.isValid() ? date.toString(Qt::ISODate).toLatin1() : QByteArray("\\N");
    }
    case QMetaType::QByteArray: return "\\\\x" + value.toByteArray().toHex();  // bytea's hex form
    case QMetaType::Bool: return value.toBool() ? "t" : "f";
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return QByteArray::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return doubleText(value.toDouble());
    default: return escapedText(value.toString().toUtf8());
  }
}

ServerCopy::ServerCopy(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : db_(db), columns_(int(columns.size())) {
  bool plain = isPlainName(table) && !columns.isEmpty();
  for (const QString& c : columns) plain = plain && isPlainName(c);
  if (plain)
    statement_ =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8();
}

ServerCopy::~ServerCopy() {
  if (copying_) endWith("copia interrotta");
}

bool ServerCopy::fail(const QString& text, const QString& state) {
  if (errorText_.isEmpty()) {
    errorText_ = text.trimmed();
    sqlState_ = cutByTimeLimit(db_, state) ? serverTimeLimitCode() : state;
    // The connection gone with the answer: the server's code (a full disk's, its shutdown
    // notice) is in its text alone (keepCodesInTexts, ArchiveConnection.h).
    if (sqlState_.isEmpty() && conn_ && PQstatus(conn_) == CONNECTION_BAD) {
      sqlState_ = serverCodeInText(errorText_);
      if (sqlState_.isEmpty()) sqlState_ = QStringLiteral("08006");
    }
  }
  return false;
}

bool ServerCopy::start() {
  conn_ = serverHandle(db_);
  closed_ = !conn_ && isServer(db_);
  // Qt's driver closes a connection the server ended: a lost one, for the caller.
  if (closed_) return fail(QStringLiteral("the connection is closed"), QStringLiteral("08003"));
  if (!conn_) return fail(QStringLiteral("not a connection of Qt's PostgreSQL driver"));
  if (statement_.isEmpty()) return fail(QStringLiteral("table or column names not plain"));
  PGresult* result = PQexec(conn_, statement_.constData());
  const bool started = PQresultStatus(result) == PGRES_COPY_IN;
  if (!started)
    fail(QString::fromUtf8(PQerrorMessage(conn_)),
         QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
  PQclear(result);
  copying_ = started;
  return started;
}

bool ServerCopy::add(const QVariantList& row) {
  if (!copying_) return fail(QStringLiteral("copy not started"));
  if (row.size() != columns_) {
    fail(QStringLiteral("a row of %1 values for %2 columns").arg(row.size()).arg(columns_));
    return endWith("numero di valori errato");
  }
  append(row);
  return buffer_.size() < kBlock || send();
}

void ServerCopy::append(const QVariantList& row) {
  for (qsizetype i = 0; i < row.size(); ++i) {
    if (i > 0) buffer_ += '\t';
    buffer_ += copyText(row[i]);
  }
  buffer_ += '\n';
  ++rows_;
}

// A row of the wrong size is told when the rows are sent: the copy is refused whole.
void ServerCopy::hold(const QVariantList& row) {
  if (row.size() != columns_) {
    if (heldWrong_.isEmpty())
      heldWrong_ = QStringLiteral("a row of %1 values for %2 columns").arg(row.size()).arg(columns_);
    return;
  }
  append(row);
}

void ServerCopy::holdText(const QList<QByteArray>& values) {
  if (values.size() != columns_) {
    if (heldWrong_.isEmpty())
      heldWrong_ = QStringLiteral("a row of %1 values for %2 columns").arg(values.size()).arg(columns_);
    return;
  }
  buffer_ += values.join('\t');
  buffer_ += '\n';
  ++rows_;
}

bool ServerCopy::sendHeld() {
  if (!heldWrong_.isEmpty()) {
    buffer_.clear();
    return fail(heldWrong_);
  }
  if (buffer_.isEmpty()) return true;
  QByteArray held;
  held.swap(buffer_);
  if (!start()) return false;
  buffer_.swap(held);
  return finish();
}

bool ServerCopy::send() {
  if (buffer_.isEmpty()) return true;
  if (PQputCopyData(conn_, buffer_.constData(), int(buffer_.size())) != 1) {
    fail(QString::fromUtf8(PQerrorMessage(conn_)));
    return endWith("invio non riuscito");
  }
  buffer_.clear();
  return true;
}

bool ServerCopy::finish() {
  if (!copying_) return fail(QStringLiteral("copy not started"));
  return send() && endWith(nullptr);
}

// Ends the copy (`abandon` a reason to throw it away, or null to keep it) and reads every
// result, so the connection is free for Qt's next statement.
bool ServerCopy::endWith(const char* abandon) {
  copying_ = false;
  buffer_.clear();
  if (PQputCopyEnd(conn_, abandon) != 1) fail(QString::fromUtf8(PQerrorMessage(conn_)));
  bool done = abandon == nullptr;
  while (PGresult* result = PQgetResult(conn_)) {
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK) {
      done = false;
      fail(QString::fromUtf8(PQresultErrorMessage(result)),
           QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
    }
    PQclear(result);
    // Still copying means the end could not be sent: asking again would never stop.
    if (status == PGRES_COPY_IN) break;
  }
  return done && errorText_.isEmpty();
}

}  // namespace pelorin
