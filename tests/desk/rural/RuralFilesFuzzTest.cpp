// Spoiled rural-buildings files: each sample, then a fixed series of mutations of it
// (bytes changed, cut, repeated), read into the archive. Whatever the bytes, a file is
// read whole, and what is stored keeps the tables' rules.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <random>
#include <string_view>

#include "desk/core/RuralFiles.h"
#include "support/ByteMutations.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

// Bytes the readers treat specially.
constexpr char kInteresting[] = {'|', '\r', '\n', '\x1a', '\0', ' ', '-', '9', 'P', '\xe0', '\xff'};

QByteArray mutate(const QByteArray& sample, std::mt19937& random) {
  return test::mutate(sample, random, std::string_view(kInteresting, sizeof kInteresting), 1200);
}

TEST(RuralFilesFuzz, SpoiledFilesAreReadWhole) {
  test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QList<std::pair<RuralKind, QByteArray>> samples{
      {RuralKind::Ter, "H501|x|12|T|1|0|5|00123|0|0002|E|2|1|20|30\r\nH501|x|13|T|2|0|5|00124|0|0003||2|1|20|30\r\n"},
      {RuralKind::Tit, "H501|x|7|P|12|T|1t|T1|1|2|C|0\r\nH501|x|8|G|13|T| 10 |T2|1|1|D|7\r\n"},
      {RuralKind::Sog, "H501|x|7|P|ROSSI|MARIO|1|05031950|H501|CF|\xe0\r\nH501|x|8|G|ENTE|H501|0123|x\r\n"},
  };
  std::mt19937 random(20261214);
  RuralFiles files(t.context());
  int n = 0;
  for (const auto& [kind, sample] : samples) {
    for (int i = 0; i <= 40; ++i) {
      const QByteArray bytes = i == 0 ? sample : mutate(sample, random);
      const QString path = QDir(t.programFolder()).filePath(QStringLiteral("H501_%1.%2").arg(++n).arg(ruralTableName(kind)));
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
      f.close();
      EXPECT_EQ(files.readFile(kind, path), RuralReadResult::Read) << bytes.toHex().toStdString();
    }
  }
  EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
  QSqlQuery q(t.db());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT NATOIL, SESSO, TIPO_SOG FROM SOG")));
  while (q.next()) {
    if (q.value(2).toString() != QLatin1String("P")) {
      EXPECT_TRUE(q.value(0).isNull() && q.value(1).isNull());
      continue;
    }
    EXPECT_TRUE(q.value(1).toString() == QLatin1String("M") || q.value(1).toString() == QLatin1String("F"));
    if (!q.value(0).isNull()) {
      EXPECT_GT(QDate::fromString(q.value(0).toString(), Qt::ISODate), QDate(1899, 12, 30));
    }
  }
  EXPECT_EQ(t.value(QStringLiteral("SELECT count(*) FROM TIT WHERE DIRITTO IS NULL OR DIRITTO = ''")).toInt(), 0);
}

}  // namespace
}  // namespace pelorin
