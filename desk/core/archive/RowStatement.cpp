/*
 * Writes rows through SQLite directly, beneath QtSql: `sqliteHandle` takes the raw connection from
 * a QtSql one, `prepare` compiles one statement on it, and each `insert` binds one row by
 * position, steps it and resets it for the next row. `bind` converts each QVariant to the SQLite
 * type QtSql would use, and `failure` turns SQLite's last error into the archive's wording.
 */
#include "desk/core/archive/RowStatement.h"

#include <QDate>
#include <QSqlDriver>

#include <sqlite3.h>

#include "desk/core/archive/ArchiveErrorText.h"

namespace pelorin {

RowStatement::~RowStatement() { sqlite3_finalize(stmt_); }

Outcome RowStatement::prepare(sqlite3* db, const QString& sql) {
  // Kept before preparing so that `failure` can read the error of a failed prepare from this
  // connection.
  db_ = db;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
    return failure();
  return Outcome::success();
}

Outcome RowStatement::insert(const QVariantList& leading, const QVariantList& values) {
  int index = 0;
  // Positions count from 1: with two leading values and three others, the others take 3, 4 and 5.
  for (const QVariant& value : leading) bind(++index, value);
  for (const QVariant& value : values) bind(++index, value);
  const int stepped = sqlite3_step(stmt_);
  // The reset lets the same statement be stepped for the next row; every position is bound again
  // by that row.
  sqlite3_reset(stmt_);
  return stepped == SQLITE_DONE ? Outcome::success() : failure();
}

void RowStatement::bind(int index, const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int: sqlite3_bind_int(stmt_, index, value.toInt()); return;
    case QMetaType::LongLong: sqlite3_bind_int64(stmt_, index, value.toLongLong()); return;
    case QMetaType::Double: sqlite3_bind_double(stmt_, index, value.toDouble()); return;
    case QMetaType::QDate: {
      int year = 0, month = 0, day = 0;
      value.toDate().getDate(&year, &month, &day);  // all 0 for a date that is not valid
      // Years 1 to 9999 fit the four digits written below; any other, including an invalid date,
      // binds NULL.
      if (year < 1 || year > 9999) break;
      char iso[10];
      iso[0] = char('0' + year / 1000);
      iso[1] = char('0' + year / 100 % 10);
      iso[2] = char('0' + year / 10 % 10);
      iso[3] = char('0' + year % 10);
      iso[4] = '-';
      iso[5] = char('0' + month / 10);
      iso[6] = char('0' + month % 10);
      iso[7] = '-';
      iso[8] = char('0' + day / 10);
      iso[9] = char('0' + day % 10);
      sqlite3_bind_text(stmt_, index, iso, 10, SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QString: {
      // The row's values outlive the step that reads them; each row binds anew.
      const QString& text = *static_cast<const QString*>(value.constData());
      if (text.isNull()) break;
      sqlite3_bind_text16(stmt_, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
      return;
    }
    default: {
      if (value.isNull()) break;
      const QByteArray text = value.toString().toUtf8();
      sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      return;
    }
  }
  sqlite3_bind_null(stmt_, index);
}

Outcome RowStatement::failure() const {
  const int code = sqlite3_extended_errcode(db_);
  // Built as a QtSql database error, with SQLite's extended code as its native code, so that it is
  // worded like any other archive error.
  return Outcome::failure(archiveFailureMessage(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db_)),
                                                          QSqlError::StatementError, QString::number(code))));
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  // QtSql's SQLite driver hands out its connection as a QVariant of type "sqlite3*"; another
  // driver's handle has another type name.
  if (qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.data());
}

}  // namespace pelorin
