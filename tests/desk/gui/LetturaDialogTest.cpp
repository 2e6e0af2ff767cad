#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "desk/gui/RunImport.h"
#include "desk/gui/TdlgLettura.h"
#include "support/SupplyBuilder.h"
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

// The bar moves supply by supply with the documents and units read, and the window's
// event loop keeps running meanwhile. The packages' unpacking, on a thread of its own,
// adds to the bar as far as it has come, so where the bar stands at a given row hangs on
// the machine's speed; that it rises while the rows are read does not.
TEST(LetturaDialog, TheBarRisesWithTheWorkWhileTheWindowKeepsRunning) {
  test::TestArchive archive;
  ASSERT_TRUE(archive.ok()) << archive.error().toStdString();
  QTemporaryDir incoming;
  test::SupplyShape large, small;
  large.documents = 300;
  large.unitsPerDocument = 4;
  small.stun = QStringLiteral("H501_202302");
  for (const test::SupplyShape& shape : {large, small}) {
    ASSERT_TRUE(test::SupplyBuilder::write(incoming.path(), shape.stun, test::SupplyBuilder(shape).files()));
  }
  const int largeUnits = large.documents * large.unitsPerDocument;

  TdlgLettura dialog(archive.context(), nullptr);
  dialog.show();
  dialog.listFolder(incoming.path());
  auto* bar = dialog.findChild<QProgressBar*>();
  // Every value the bar takes; and those it takes while the large supply (read first) has
  // some of its documents read, then all of them and some of its units: the import's rows,
  // counted on its own connection.
  QList<int> values, whileDocuments, whileUnits;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
    values.append(value);
    const int documents = archive.count(QStringLiteral("ORVEL"));
    const int units = archive.count(QStringLiteral("UIU"));
    if (documents > 0 && documents < large.documents) whileDocuments.append(value);
    if (documents == large.documents && units > 0 && units < largeUnits) whileUnits.append(value);
  });
  int ticks = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] { ticks += dialog.busy() ? 1 : 0; });
  timer.start();
  dialog.startImport();

  EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 2);
  ASSERT_FALSE(values.isEmpty());
  EXPECT_EQ(values.takeLast(), 0) << "the bar goes back to 0 at the end";
  EXPECT_GE(values.size(), 10);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), std::less_equal<int>())) << "the bar went back";
  ASSERT_FALSE(values.isEmpty());
  EXPECT_EQ(values.last(), bar->maximum());
  // Within the large supply's share, the bar rises step by step while its documents are
  // read, and again while its units are.
  const int perSupply = bar->maximum() / 2;
  for (const auto& [shown, what] : {std::pair{whileDocuments, "documents"}, std::pair{whileUnits, "units"}}) {
    SCOPED_TRACE(what);
    EXPECT_GE(shown.size(), 10);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [&](int v) { return v > 0 && v < perSupply; }))
        << shown.first() << ".." << shown.last();
  }
  EXPECT_GE(ticks, 2) << "the window's events waited for the end of the import";
}

// The bar as the clerk sees it: the dialog opened as the windows open it, a supply whose
// first package alone takes a while to unpack, and the bar read by a timer of the
// window's own event loop and at every paint. Before the end it shows rising values,
// several of them while the first package is still being unpacked, when no row can have
// been read yet.
TEST(LetturaDialog, TheBarMovesWhileALargeSupplyIsUnpackedAndRead) {
  test::TestArchive archive;
  ASSERT_TRUE(archive.ok()) << archive.error().toStdString();
  const QString incoming = archive.folder(QStringLiteral("incoming"));
  test::SupplyShape shape;
  shape.documents = 8000;
  shape.unitsPerDocument = 1;
  shape.polygonsPerUnit = 1;
  ASSERT_TRUE(test::SupplyBuilder::write(incoming, shape.stun, test::SupplyBuilder(shape).files()));
  const QDir forniture(archive.context().paths.forniture());
  // Whether the document package is still being unpacked: its last entry, the last
  // document's file, is not there yet.
  const QString lastDocument = QStringLiteral("/DOC/") +
                               test::SupplyBuilder(shape).protocol(shape.documents - 1) +
                               QStringLiteral(".dat");
  const auto unpackingDocuments = [&] {
    const QStringList unpacking =
        forniture.entryList({QStringLiteral(".%1.part-*").arg(shape.stun)}, QDir::Dirs | QDir::Hidden);
    return unpacking.size() == 1 && !QFileInfo::exists(forniture.filePath(unpacking[0] + lastDocument));
  };

  struct Reading {
    int value;
    bool unpackingDocuments;
  };
  QList<Reading> read, painted;
  TdlgLettura* dialog = nullptr;
  QProgressBar* bar = nullptr;
  struct PaintWatch : QObject {
    std::function<void()> painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted();
      return false;
    }
  } paintWatch;
  paintWatch.painted = [&] {
    if (dialog && dialog->busy()) painted.append({bar->value(), unpackingDocuments()});
  };
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (dialog && dialog->busy()) read.append({bar->value(), unpackingDocuments()});
  });
  QTimer::singleShot(0, [&] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* lettura = qobject_cast<TdlgLettura*>(window); lettura && lettura->isVisible())
        dialog = lettura;
    ASSERT_NE(dialog, nullptr);
    dialog->listFolder(incoming);
    bar = dialog->findChild<QProgressBar*>();
    bar->installEventFilter(&paintWatch);
    timer.start();
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Avvia importazione")) button->click();
  });
  runImport(archive.context(), nullptr);
  timer.stop();

  ASSERT_EQ(archive.count(QStringLiteral("ORVEL")), shape.documents);
  ASSERT_EQ(archive.messages.texts(), QStringList{QStringLiteral("Procedura di lettura terminata")});
  const auto values = [](const QList<Reading>& readings, bool onlyUnpackingDocuments) {
    QList<int> seen;
    for (const Reading& r : readings)
      if (r.value > 0 && (r.unpackingDocuments || !onlyUnpackingDocuments) && !seen.contains(r.value))
        seen.append(r.value);
    return seen;
  };
  for (const auto& [readings, how] : {std::pair{read, "read by the timer"}, std::pair{painted, "painted"}}) {
    SCOPED_TRACE(how);
    QList<int> all;
    for (const Reading& r : readings) all.append(r.value);
    while (!all.isEmpty() && all.last() == 0) all.removeLast();  // the end puts it back to 0
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end())) << "the bar went back";
    EXPECT_GE(values(readings, false).size(), 5) << readings.size() << " readings";
    EXPECT_GE(values(readings, true).size(), 2) << "while the documents were unpacked";
  }
}

}  // namespace
}  // namespace pelorin
