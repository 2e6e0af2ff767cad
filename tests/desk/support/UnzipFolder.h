#pragma once
// A folder to unpack zips into, for the unzip's tests and the import's: "target" to
// unpack into and "outside" beside it, which an unpacking must leave alone.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/SupplyBuilder.h"

namespace pelorin::test {

class SafeUnzipTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("target")));
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("outside")));
  }
  QString path(const QString& relative) const { return root_.filePath(relative); }
  QString zip(const QList<ZipEntry>& entries, const QString& name = QStringLiteral("in.zip")) {
    QString error;
    EXPECT_TRUE(writeZip(path(name), entries, &error)) << error.toStdString();
    return path(name);
  }
  // A file that is not there reads as "<missing>", so that it never equals an empty one.
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir root_;
};

}  // namespace pelorin::test
