/*
 * Drives the supply-reading dialog offscreen against a test archive. One test checks that a
 * running import keeps the dialog open and ignores a second start, ending accepted with one
 * package. The other reads a large and a small supply. It checks that the progress bar only rises,
 * passes through both halves of a supply's share and ends back at 0. A timer must keep firing
 * meanwhile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include "SupplyBuilder.h"
#include "desk/gui/TdlgLettura.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

TEST(LetturaDialog, CannotBeClosedOrStartedAgainWhileItImports) {
  test::TestArchive archive;
  ASSERT_TRUE(archive.ok()) << archive.error().toStdString();
  QTemporaryDir incoming;
  test::SupplyBuilder builder({});
  ASSERT_TRUE(test::SupplyBuilder::write(incoming.path(), builder.shape().stun, builder.files()));

  TdlgLettura dialog(archive.context(), nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lettura file catasto"));
  dialog.show();
  dialog.listFolder(incoming.path());
  auto* list = dialog.findChild<QListWidget*>();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);

  bool sawBusy = false, closed = true;
  // startImport only returns when the import ends. A zero-delay timer, fired by the events
  // processed during the import, makes these checks while it runs.
  QTimer::singleShot(0, &dialog, [&] {
    sawBusy = dialog.busy();
    closed = dialog.close();
    dialog.startImport();  // ignored while the first one runs
  });
  dialog.startImport();
  EXPECT_TRUE(sawBusy);
  EXPECT_FALSE(closed);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 1);
  EXPECT_EQ(archive.messages.texts(), QStringList{QStringLiteral("Procedura di lettura terminata")});
}

// The bar moves supply by supply with the documents and units read, and the window's
// event loop keeps running meanwhile.
TEST(LetturaDialog, TheBarRisesWithTheWorkWhileTheWindowKeepsRunning) {
  test::TestArchive archive;
  ASSERT_TRUE(archive.ok()) << archive.error().toStdString();
  QTemporaryDir incoming;
  test::SupplyShape large, small;
  // 300 documents of 4 units each give the bar many steps to take.
  large.documents = 300;
  large.unitsPerDocument = 4;
  small.stun = QStringLiteral("H501_202302");
  for (const test::SupplyShape& shape : {large, small}) {
    ASSERT_TRUE(test::SupplyBuilder::write(incoming.path(), shape.stun, test::SupplyBuilder(shape).files()));
  }

  TdlgLettura dialog(archive.context(), nullptr);
  dialog.show();
  dialog.listFolder(incoming.path());
  auto* bar = dialog.findChild<QProgressBar*>();
  QList<int> values;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { values.append(value); });
  int ticks = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] { ticks += dialog.busy() ? 1 : 0; });
  timer.start();
  dialog.startImport();

  EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 2);
  ASSERT_FALSE(values.isEmpty());
  // takeLast drops the final reset to 0. The remaining values can then be checked for rising and
  // ending at the maximum.
  EXPECT_EQ(values.takeLast(), 0) << "the bar goes back to 0 at the end";
  EXPECT_GE(values.size(), 10);
  // With less_equal, is_sorted also rejects equal neighbours, so the values must strictly rise.
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), std::less_equal<int>())) << "the bar went back";
  ASSERT_FALSE(values.isEmpty());
  EXPECT_EQ(values.last(), bar->maximum());
  // Within the large supply, in its documents' half and in its units' half.
  const int perSupply = bar->maximum() / 2;
  auto within = [&](int from, int to) {
    return std::any_of(values.begin(), values.end(), [&](int v) { return v > from && v < to; });
  };
  EXPECT_TRUE(within(0, perSupply / 2));
  EXPECT_TRUE(within(perSupply / 2, perSupply));
  // At 5 ms intervals, two ticks or more seen while busy mean the timer kept running during the
  // import.
  EXPECT_GE(ticks, 2) << "the window's events waited for the end of the import";
}

}  // namespace
}  // namespace pelorin
