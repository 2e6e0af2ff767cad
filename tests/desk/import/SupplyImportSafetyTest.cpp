// What an import leaves behind whatever the machine it runs on: decimals read the same
// in every locale.

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <string>

#include "SupplyBuilder.h"
#include "desk/core/SupplyImport.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

using test::SupplyBuilder;
using test::SupplyFiles;
using test::SupplyShape;

// Imports every supply of `folder`.
QList<SupplyResult> importAll(test::TestArchive& archive, const QString& folder) {
  SupplyImport import(archive.context());
  QList<SupplyItem> items;
  for (const QString& name : import.listSupplies(folder)) items.append({name, true});
  return import.importSupplies(folder, items, nullptr);
}

// The C and Qt locales of the process for one test, put back afterwards.
class ProcessLocale {
 public:
  ProcessLocale(const char* cLocale, const QLocale& qtLocale) : before_(std::setlocale(LC_ALL, nullptr)) {
    std::setlocale(LC_ALL, cLocale);
    QLocale::setDefault(qtLocale);
  }
  ~ProcessLocale() {
    QLocale::setDefault(QLocale::system());
    std::setlocale(LC_ALL, before_.c_str());
  }

 private:
  std::string before_;
};

// Also run with LC_ALL=C in the environment (see CMakeLists.txt), where the system's
// decimal separator is the point.
TEST(SupplyDecimals, CommaAndPointDecimalsAreKeptWhateverTheLocale) {
  const struct {
    const char* cLocale;
    QLocale qtLocale;
  } locales[] = {{"C", QLocale::c()}, {"it_IT.UTF-8", QLocale(QLocale::Italian, QLocale::Italy)}};
  for (const auto& locale : locales) {
    SCOPED_TRACE(locale.cLocale);
    const ProcessLocale scoped(locale.cLocale, locale.qtLocale);
    test::TestArchive archive;
    ASSERT_TRUE(archive.ok());
    QTemporaryDir incoming;
    SupplyShape shape;
    SupplyFiles files = SupplyBuilder(shape).files();
    // The first unit written with points, the others with the agency's commas.
    QByteArray& census = files.find(shape.stun + QStringLiteral("_DC.DAT"))->data;
    const QByteArray comma = "|5,5|95|1234,56|";
    const qsizetype first = census.indexOf(comma);
    ASSERT_GE(first, 0);
    census.replace(first, comma.size(), "|5.5|95|1234.56|");
    ASSERT_TRUE(SupplyBuilder::write(incoming.path(), shape.stun, files));

    ASSERT_EQ(importAll(archive, incoming.path()), QList<SupplyResult>{SupplyResult::Imported});
    EXPECT_EQ(archive.count(QStringLiteral("UIU")), 4);
    EXPECT_EQ(archive.value(QStringLiteral("SELECT count(*) FROM UIU WHERE CONSISTENZA = 5.5 AND RENDITA = 1234.56"))
                  .toInt(),
              4);
  }
}

}  // namespace
}  // namespace pelorin
