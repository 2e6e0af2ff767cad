// The backup dialog while a large archive is saved: the bar moves, the window keeps
// turning its loop, and nothing can close the dialog or start the work again; the restore
// page closes once its restore is done.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/backup/Restore.h"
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

// "Ripristina": a restore done closes the window, so the desk goes on at once with the
// archive restored; one not done leaves the window open with its lines, to try again.
TEST(BackupDialog, ARestoreDoneClosesTheWindowAndOneNotDoneLeavesItOpen) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.archive().close();
  const pelorin::AppPaths& paths = t.context().paths;
  ASSERT_TRUE(QDir(t.programFolder()).mkpath("Salvataggi"));
  const QString saved = t.programFolder() + "/Salvataggi/PELORIN.ZIP";
  ASSERT_TRUE(pelorin::runBackup(pelorin::BackupSettings::forBackup(paths), saved, t.messages))
      << t.messages.texts().join('|').toStdString();
  for (const bool done : {false, true}) {
    SCOPED_TRACE(done ? "done" : "not done");
    TdlgBckRstBox box(TdlgBckRstBox::Restore, pelorin::BackupSettings::forRestore(paths), t.messages,
                      t.programFolder());
    box.source()->setText(done ? saved : t.programFolder() + "/Salvataggi/NESSUNO.ZIP");
    box.show();
    int accepted = 0;
    QObject::connect(&box, &QDialog::accepted, [&accepted] { ++accepted; });
    t.messages.clear();
    t.messages.answer(true);  // the question before the restore
    box.bRipristinaClick();
    EXPECT_EQ(t.messages.pendingAnswers(), 0);
    EXPECT_EQ(t.messages.lastText().startsWith("Riristino archivio eseguito con successo."), done)
        << t.messages.lastText().toStdString();
    EXPECT_EQ(accepted, done ? 1 : 0);
    EXPECT_EQ(box.isVisible(), !done);
  }
}
