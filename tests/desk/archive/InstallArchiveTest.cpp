// The archive laid down at install is built from the shipped structure script.

#include <gtest/gtest.h>

#include <QFile>

#include "desk/core/archive/SchemaScript.h"
#include "support/TestArchive.h"

TEST(InstallArchive, BuiltInStructureIsTheShippedScript) {
  QFile f(pelorin::test::schemaFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(pelorin::archiveSchema(), QString::fromUtf8(f.readAll()));
}
