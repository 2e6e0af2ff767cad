#include <gtest/gtest.h>

#include <QListWidget>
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

}  // namespace
}  // namespace pelorin
