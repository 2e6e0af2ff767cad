#pragma once
// The archive's rows as tests compare them, on either archive: every table in key order,
// each value written out by the type its column declares (NULL apart from the empty text,
// a number by its digits, bytes in hex), so two archives compare equal only when they hold
// the same rows with the same keys. And rows of every kind planted in every table.
//
//   pelorin::test::plantEveryKind(db);
//   const ArchiveContent before = pelorin::test::archiveContent(db);
//   EXPECT_TRUE(pelorin::test::sameRows(before, pelorin::test::archiveContent(other)));

#include <gtest/gtest.h>

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace pelorin::test {

// Table name (as the archive's structure writes it) to its rows, each a list of values
// written out.
using ArchiveContent = QMap<QString, QList<QStringList>>;

// Every table of the archive on `db`, an archive file or a server; a table that cannot be
// read fails the test.
ArchiveContent archiveContent(const QSqlDatabase& db);

// Equal, or the first table, row and column where they part, told readably.
::testing::AssertionResult sameRows(const ArchiveContent& expected, const ArchiveContent& actual);

// The same for one table.
QList<QStringList> tableContent(const QSqlDatabase& db, const QString& table);

// Every table emptied, then given rows of every kind under keys with gaps and large ones
// (up to 10^18): NULL, the empty text, "0012", accents, COPY's separators and escapes,
// quotes; integers past 2^53 and at both ends of 64 bits; doubles that need every digit;
// attachments of no bytes, of every byte value, and one of 256 KiB. `seed` shifts which
// value falls in which row (two plantings with different seeds differ everywhere). Fails
// the test on any refusal.
void plantEveryKind(const QSqlDatabase& db, int seed = 0);

// The keys plantEveryKind gives, in order.
QList<qint64> plantedKeys();

// The archive's key column of `table`.
QString keyOf(const QString& table);

}  // namespace pelorin::test
