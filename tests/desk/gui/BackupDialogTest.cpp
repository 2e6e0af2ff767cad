// The backup dialog while a large archive is saved: the bar moves, the window keeps
// turning its loop, and nothing can close the dialog or start the work again.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/gui/TdlgBckRstBox.h"
#include "support/TestArchive.h"

using pelorin::TdlgBckRstBox;
using pelorin::test::TestArchive;

TEST(BackupDialog, TheBarMovesAndTheDialogStaysWhileALargeArchiveIsSaved) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  QRandomGenerator random(7);
  pelorin::ArchiveTransaction filling(t.db());
  ASSERT_TRUE(filling.begin());
  for (int i = 0; i < 40; ++i) {
    QByteArray bytes(128 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    t.exec("INSERT INTO ESITOFAB (ID_ORVEL, FOGLIO, ALLEGATO) VALUES (?, '1', ?)", {i, bytes});
  }
  ASSERT_EQ(filling.commit(), pelorin::ArchiveWrite::Done);
  t.archive().close();
  QDir(t.programFolder()).mkpath("Salvataggi");

  TdlgBckRstBox box(TdlgBckRstBox::Backup, pelorin::BackupSettings::forBackup(t.context().paths), t.messages,
                    t.programFolder());
  box.target()->setText(t.programFolder() + "/Salvataggi/PELORIN.ZIP");
  box.show();
  auto* save = box.findChild<QPushButton*>("bsalva");
  auto* bar = box.findChild<QProgressBar*>();
  ASSERT_NE(save, nullptr);
  ASSERT_NE(bar, nullptr);

  int finished = 0;
  QObject::connect(&box, &QDialog::finished, [&finished] { ++finished; });
  // The values the bar takes; and each tick while the work runs, an attempt to leave.
  QList<int> seen;
  QObject::connect(bar, &QProgressBar::valueChanged, [&seen](int value) { seen << value; });
  int ticks = 0;
  bool actionOffered = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!box.isBusy()) return;
    ++ticks;
    actionOffered = actionOffered || save->isEnabled() || !bar->isVisible();
    box.reject();
    box.close();
  });
  timer.start(1);
  save->click();
  timer.stop();

  ASSERT_GE(seen.size(), 2);
  EXPECT_EQ(seen.last(), 0);  // cleared at the end
  seen.removeLast();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }), 10)
      << seen.size();
  EXPECT_EQ(seen.last(), 100);
  EXPECT_GT(ticks, 0);
  EXPECT_FALSE(actionOffered);
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(t.messages.lastText().startsWith("Salvataggio archivio eseguito con successo."));
  // Afterwards the dialog is as before the work.
  EXPECT_TRUE(save->isEnabled());
  EXPECT_FALSE(bar->isVisible());
  box.reject();
  EXPECT_EQ(finished, 1);
}
