// A table repair makes again the indexes that the archive lost, taking them from the
// installation's structure, whatever the table.

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/whole/TableRepair.h"
#include "support/TestArchive.h"

using pelorin::TableRepair;
using pelorin::test::TestArchive;

namespace {

// Every index of the archive with its statement, one a line, by name.
std::string archiveIndexes(TestArchive& t) {
  QStringList indexes;
  QSqlQuery q(t.db());
  EXPECT_TRUE(
      q.exec("SELECT name || ': ' || sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
             "ORDER BY name"));
  while (q.next()) indexes << q.value(0).toString();
  return indexes.join('\n').toStdString();
}

}  // namespace

TEST(IndexRepair, DroppedIndexesOfEveryTableAreMadeAgain) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const std::string installed = archiveIndexes(t);
  ASSERT_FALSE(installed.empty());
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(t.exec("INSERT INTO ORVEL (ID_PACCHETTO, PROTOCOLLO) VALUES (1, ?)", {QString::number(i)}));
  for (const QString& line : QString::fromStdString(installed).split('\n'))
    ASSERT_TRUE(t.exec("DROP INDEX \"" + line.section(':', 0, 0) + "\""));
  ASSERT_TRUE(archiveIndexes(t).empty());
  t.archive().close();

  TableRepair repair(t.archive());
  for (const QString& table : pelorin::archiveTableNames())
    EXPECT_EQ(repair.repair(table, nullptr), "Tabella " + table + ": Riparata.");

  ASSERT_TRUE(t.archive().open().ok);
  EXPECT_EQ(archiveIndexes(t), installed);
  // Made in place: the rows are all there and no rebuilt archive took the file's place.
  EXPECT_EQ(t.count("ORVEL"), 50);
  EXPECT_TRUE(QDir(t.context().paths.dati()).entryList({"*danneggiato*"}, QDir::Files).isEmpty());
}

TEST(IndexRepair, OnlyTheRepairedTableGetsItsIndexesBack) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_TRUE(t.exec("DROP INDEX idx_ORVEL_PROTOCOLLO"));
  ASSERT_TRUE(t.exec("DROP INDEX idx_md_UIU"));
  t.archive().close();

  TableRepair repair(t.archive());
  EXPECT_EQ(repair.repair("ORVEL", nullptr), "Tabella ORVEL: Riparata.");
  ASSERT_TRUE(t.archive().open().ok);
  EXPECT_EQ(t.value("SELECT count(*) FROM sqlite_master WHERE name='idx_ORVEL_PROTOCOLLO'").toInt(), 1);
  EXPECT_EQ(t.value("SELECT count(*) FROM sqlite_master WHERE name='idx_md_UIU'").toInt(), 0);
}
