/*
 * Test helpers that seed archives and compare them value by value. shapes() builds each table's
 * key and typed columns once, by applying the archive schema to an in-memory SQLite database.
 * tableContent() reads a table in key order and writes each value as a tagged string (NULL, i:,
 * d:, x: or t:), so two archives, even of different kinds, compare as plain text. archiveContent()
 * gathers every table, sameRows() names the first row and column that differ, and plantEveryKind()
 * fills every table with planted keys and edge values chosen by column kind.
 */
#include "support/ArchiveRows.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/SchemaScript.h"

namespace pelorin::test {

namespace {

struct Column {
  QString name;
  int kind;  // as Qt reads the declared type of the archive file's structure
};

struct Shape {
  QString key;
  QList<Column> columns;
};

// Every table's columns from the archive's own structure, the same whichever archive is
// read (the server gives its names in lower case).
const QMap<QString, Shape>& shapes() {
  // The static local is built on first use and then shared by every later call.
  static const QMap<QString, Shape> all = [] {
    QMap<QString, Shape> found;
    const QString name = QStringLiteral("pelorin-test-archive-rows");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(QStringLiteral(":memory:"));
      // If opening the database or applying the schema fails, the map stays empty, and every
      // lookup then gives an empty shape.
      if (db.open() && applySchema(db, archiveSchema())) {
        for (const QString& table : archiveTableNames()) {
          Shape& shape = found[table];
          // The key is the first field of the primary index; tables are ordered by it and it
          // receives the planted keys.
          shape.key = db.primaryIndex(table).fieldName(0);
          const QSqlRecord record = db.record(table);
          for (int i = 0; i < record.count(); ++i)
            shape.columns.append({record.fieldName(i), record.field(i).metaType().id()});
        }
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
  }();
  return all;
}

bool isNumber(int kind) { return kind == QMetaType::Int || kind == QMetaType::LongLong; }

QString written(const QVariant& v, int kind) {
  if (v.isNull()) return QStringLiteral("NULL");
  // Byte arrays are written as hex before the column kind is checked, so blobs compare byte for
  // byte.
  if (v.typeId() == QMetaType::QByteArray)
    return QStringLiteral("x:") + QString::fromLatin1(v.toByteArray().toHex());
  bool ok = true;
  if (isNumber(kind)) {
    const qlonglong n = v.toLongLong(&ok);
    // A value that does not convert falls through to text: "abc" in a number column gives "t:abc".
    if (ok) return QStringLiteral("i:%1").arg(n);
  } else if (kind == QMetaType::Double) {
    const double d = v.toDouble(&ok);
    // 17 significant digits tell any two doubles apart, so a lossy round trip shows up as a
    // difference.
    if (ok) return QStringLiteral("d:") + QString::number(d, 'g', 17);
  }
  return QStringLiteral("t:") + v.toString();
}

// The checked date columns take only dates (or NULL).
bool isDate(const QString& column) {
  static const QStringList dates{"DATA",
                                 "DATA_INVIO",
                                 "DATA_REG",
                                 "DOC_DATA_ESTRAZIONE",
                                 "DC_DATA_ESTRAZIONE",
                                 "PL_DATA_ESTRAZIONE",
                                 "ULTIMAZ_LAVORI",
                                 "NATOIL"};
  return dates.contains(column);
}

QByteArray everyByte() {
  QByteArray bytes;
  for (int i = 0; i < 256; ++i) bytes += char(i);
  return bytes;
}

QByteArray noise(qsizetype size) {
  // The fixed seed gives the same bytes on every run, so expected and actual contents can match.
  QRandomGenerator random(46);
  QByteArray bytes(size, Qt::Uninitialized);
  random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

QVariantList valuesFor(const QString& column, int kind) {
  if (isDate(column))
    return {QVariant(), QStringLiteral("2024-02-29"), QStringLiteral("1999-12-31"),
            QStringLiteral("0001-01-01")};
  if (isNumber(kind))
    return {QVariant(),
            qlonglong(0),
            qlonglong(-1),
            qlonglong(9007199254740993),
            std::numeric_limits<qlonglong>::max(),
            std::numeric_limits<qlonglong>::min(),
            qlonglong(12)};
  if (kind == QMetaType::Double)
    return {QVariant(), 0.0, 0.1, -1234.5678901234567, 1e300, 5.0, 2.2250738585072014e-308};
  if (kind == QMetaType::QByteArray)
    return {QVariant(), QByteArray(""), everyByte(), QByteArray("%PDF-1.4\n\\x00\\N\t"), noise(256 * 1024)};
  return {QVariant(),
          QString(""),
          QStringLiteral("0012"),
          QString::fromUtf8("Perù – àèìòù «1° piano» ß"),
          QStringLiteral("a\tb\nc\\N\\\\d\r"),
          QStringLiteral("'; DROP TABLE ORVEL; --\""),
          QStringLiteral("0")};
}

qsizetype shapeKeyAt(const QString& table) {
  const Shape& shape = shapes().value(table);
  for (qsizetype i = 0; i < shape.columns.size(); ++i)
    if (shape.columns[i].name == shape.key) return i;
  // When the key is not found among the columns, 0 is used, so the first column stands in when a
  // failure is reported.
  return 0;
}

}  // namespace

QString keyOf(const QString& table) { return shapes().value(table).key; }

QList<qint64> plantedKeys() { return {1, 2, 5, 1000, 65536, 9007199254740993, 1000000000000000003}; }

QList<QStringList> tableContent(const QSqlDatabase& db, const QString& table) {
  const Shape& shape = shapes().value(table);
  QStringList names;
  for (const Column& c : shape.columns) names << c.name;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  QList<QStringList> rows;
  // Rows are ordered by the key so that both archives list them in the same order. A failing query
  // is reported and gives an empty list.
  if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(names.join(", "), table, shape.key))) {
    ADD_FAILURE() << table.toStdString() << ": " << q.lastError().text().toStdString();
    return rows;
  }
  while (q.next()) {
    QStringList row;
    for (int i = 0; i < shape.columns.size(); ++i) row << written(q.value(i), shape.columns[i].kind);
    rows << row;
  }
  return rows;
}

ArchiveContent archiveContent(const QSqlDatabase& db) {
  ArchiveContent content;
  for (const QString& table : archiveTableNames()) content.insert(table, tableContent(db, table));
  return content;
}

::testing::AssertionResult sameRows(const ArchiveContent& expected, const ArchiveContent& actual) {
  for (const QString& table : archiveTableNames()) {
    const QList<QStringList> want = expected.value(table);
    const QList<QStringList> got = actual.value(table);
    for (qsizetype r = 0; r < qMax(want.size(), got.size()); ++r) {
      // Reaching a row that one side lacks means the row counts differ, and that is reported
      // instead of comparing cells.
      if (r >= want.size() || r >= got.size())
        return ::testing::AssertionFailure()
               << table.toStdString() << ": " << got.size() << " rows, expected " << want.size();
      for (qsizetype c = 0; c < want[r].size(); ++c) {
        // Only the expected columns are walked, and a column the actual row lacks shows as
        // "(none)".
        const QString theirs = c < got[r].size() ? got[r][c] : QStringLiteral("(none)");
        if (want[r][c] != theirs)
          return ::testing::AssertionFailure()
                 << table.toStdString() << " row " << r << " (key "
                 << want[r].value(shapeKeyAt(table)).toStdString() << ") column "
                 << shapes().value(table).columns[c].name.toStdString() << ": "
                 << theirs.left(80).toStdString() << ", expected " << want[r][c].left(80).toStdString();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

void plantEveryKind(const QSqlDatabase& db, int seed) {
  const QList<qint64> keys = plantedKeys();
  for (const QString& table : archiveTableNames()) {
    SCOPED_TRACE(table.toStdString());
    QSqlQuery q(db);
    // The table is emptied first, so the keys planted below are the only rows.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM %1").arg(table))) << q.lastError().text().toStdString();
    const Shape& shape = shapes().value(table);
    QStringList names;
    for (const Column& c : shape.columns) names << c.name;
    ASSERT_TRUE(
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                      .arg(table, names.join(", "), QStringLiteral(", ?").repeated(names.size() - 1))));
    for (int r = 0; r < keys.size(); ++r) {
      for (int c = 0; c < shape.columns.size(); ++c) {
        const Column& column = shape.columns[c];
        const QVariantList values = valuesFor(column.name, column.kind);
        // The key column takes the planted key; every other column takes the value at (r + c +
        // seed) modulo its list size, so rows, columns and seeds rotate through different edge
        // values. For example, r=0, c=1, seed=0 on the 7 text values picks index 1, the empty
        // string.
        q.bindValue(c, column.name == shape.key ? QVariant(keys[r]) : values[(r + c + seed) % values.size()]);
      }
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
  }
}

}  // namespace pelorin::test
