// The backup dialog while a large archive is saved: the bar moves, the window keeps
// turning its loop, and nothing can close the dialog or start the work again; the restore
// page stays, its lines shown, once its restore is done.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/frame/DataModule.h"
#include "desk/gui/TdlgBckRstBox.h"
#include "support/TestArchive.h"

using pelorin::TdlgBckRstBox;
using pelorin::test::TestArchive;
using pelorin::test::TestServer;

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

// "Ripristina" through the main window's entry, on both archives: once the restore is done the
// box is told, then the log's lines; the page is enabled again and the bar hidden, and the
// window stays until the clerk closes it. Then the desk goes on with the restored archive,
// its main tables open (the file's connected again and checked as they open).
class RestoreWindow : public ::testing::TestWithParam<pelorin::ArchiveKind> {
 protected:
  TestArchive t{GetParam()};
};

TEST_P(RestoreWindow, StaysWithItsLinesUntilClosedAndTheDeskGoesOnWithTheRestoredArchive) {
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const pelorin::AppPaths& paths = t.context().paths;
  ASSERT_TRUE(QDir(t.programFolder()).mkpath("Salvataggi"));
  QFile ini(paths.iniFile());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[ENTE]\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n");
  if (t.onServer()) ini.write("[ARCHIVIO]\r\nSERVIZIO=" + TestServer::service().toUtf8() + "\r\n");
  ini.close();
  t.exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202301')");
  pelorin::BackupSettings backup = pelorin::BackupSettings::forBackup(paths);
  if (t.onServer())
    backup.archive = t.db();
  else
    t.archive().close();
  const QString saved = t.programFolder() + "/Salvataggi/PELORIN.ZIP";
  ASSERT_TRUE(pelorin::runBackup(backup, saved, t.messages)) << t.messages.texts().join('|').toStdString();
  ASSERT_TRUE(t.archive().open().ok);
  t.exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202302')");  // gone with the restore
  t.archive().close();  // the desk alone on the archive: the restore has it alone
  t.messages.clear();

  pelorin::DataModule dm(t.programFolder(), t.messages, t.shell);
  ASSERT_TRUE(dm.start()) << t.messages.texts().join('|').toStdString();
  struct Seen {
    bool visible = false, pageEnabled = false, barShown = true, stillBusy = true;
    QString log;
    int finished = 0;
  } seen;
  bool ran = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<TdlgBckRstBox*>(QApplication::activeModalWidget());
    if (!box || ran) return;
    ran = true;
    QObject::connect(box, &QDialog::finished, [&seen] { ++seen.finished; });
    box->source()->setText(saved);
    t.messages.answer(true);  // the question before the restore
    box->findChild<QPushButton*>("bRipristina")->click();
    QCoreApplication::processEvents();
    seen.visible = box->isVisible();
    seen.stillBusy = box->isBusy();
    for (auto* bar : box->findChildren<QProgressBar*>()) seen.barShown = seen.barShown && bar->isVisible();
    for (auto* log : box->findChildren<QPlainTextEdit*>())
      if (log->isVisibleTo(box)) seen.log = log->toPlainText();
    seen.pageEnabled = box->findChild<QPushButton*>("bRipristina")->isEnabled();
    QTimer::singleShot(0, box, &QDialog::close);  // the clerk closes it
  });
  poll.start();
  pelorin::showBackupRestore(dm, TdlgBckRstBox::Restore, nullptr);
  poll.stop();

  ASSERT_TRUE(ran);
  EXPECT_EQ(t.messages.pendingAnswers(), 0);
  ASSERT_FALSE(t.messages.empty());
  EXPECT_TRUE(
      t.messages.lastText().startsWith("Riristino archivio eseguito con successo.\rTotale files "
                                       "ripristinati: 1"))
      << t.messages.texts().join('|').toStdString();
  EXPECT_EQ(t.messages.boxes().last().caption, "Ripristino Archivio");
  EXPECT_TRUE(seen.visible) << "the window stays once the restore is done";
  EXPECT_FALSE(seen.stillBusy);
  EXPECT_TRUE(seen.pageEnabled);
  EXPECT_FALSE(seen.barShown);
  const QStringList lines = seen.log.split('\n');
  ASSERT_GE(lines.size(), 2) << seen.log.toStdString();
  EXPECT_TRUE(lines.contains("Archivio ripristinato :" + saved)) << seen.log.toStdString();
  EXPECT_EQ(lines.last(), "Ripristino avvenuto con successo.");
  EXPECT_EQ(seen.finished, 1) << "closed by the clerk";

  EXPECT_TRUE(dm.archive().isOpen());
  for (const char* table : {"COMUNI", "PACCHETTI", "ORVEL", "UIU"})
    EXPECT_TRUE(dm.tables().isOpen(table)) << table;
  pelorin::ArchiveQuery q(dm.archive().database());
  ASSERT_TRUE(q.exec("SELECT STUN FROM PACCHETTI ORDER BY STUN"));
  QStringList stuns;
  while (q.next()) stuns << q.value(0).toString();
  q.finish();
  EXPECT_EQ(stuns, QStringList{"H501_202301"});
  dm.end();
}

INSTANTIATE_TEST_SUITE_P(Archives, RestoreWindow, pelorin::test::archiveKinds(),
                         pelorin::test::archiveKindName);
