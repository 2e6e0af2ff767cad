/*
 * Tests the main window: the first-run settings dialog, lazy creation of the list windows, the
 * exit confirmation, the menu and side-bar captions, and the about box. Modal dialogs block the
 * calls that open them, so clickInNextDialog polls for the active modal widget and presses a named
 * button from inside its event loop. StartedWindow builds the archive, the started data module and
 * the window in that order. Its optional members are constructed only after the archive checked
 * out, and they are destroyed window first.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <optional>

#include "desk/core/context/RunFlags.h"
#include "desk/core/frame/DataModule.h"
#include "desk/gui/Mnemonics.h"
#include "desk/gui/TdlgAboutBox.h"
#include "desk/gui/TdlgImpostazioni.h"
#include "desk/gui/TfrmMain.h"
#include "desk/gui/review/TfrmPacchetti.h"
#include "support/TestArchive.h"

using pelorin::DataModule;
using pelorin::plainCaption;
using pelorin::TfrmMain;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

namespace {

// Clicks a button of the next modal dialog once it is up; counts the dialogs seen.
void clickInNextDialog(const char* button, int* seen) {
  // Heap-allocated so it survives this function while the caller sits in the dialog's event loop;
  // it stops and deletes itself after the first dialog found.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, button, seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    poll->stop();
    poll->deleteLater();
    ++*seen;
    // The named button must exist in the dialog, or the null pointer returned by findChild is
    // dereferenced.
    modal->findChild<QPushButton*>(QString::fromLatin1(button))->click();
  });
  poll->start();
}

// An archive, its data module started and the main window with its long-lived windows.
struct StartedWindow {
  TestArchive t;
  // Optional so that construction waits until t.ok() is known and dm is started before the window
  // that uses it; declaration order makes w die before dm.
  std::optional<DataModule> dm;
  std::optional<TfrmMain> w;

  ::testing::AssertionResult start() {
    if (!t.ok()) return ::testing::AssertionFailure() << t.error().toStdString();
    dm.emplace(t.programFolder(), t.messages, t.shell);
    if (!dm->start()) return ::testing::AssertionFailure() << "the data module did not start";
    w.emplace(*dm);
    w->createLongLivedWindows();
    return ::testing::AssertionSuccess();
  }
};

}  // namespace

TEST(MainWindow, FirstRunOpensTheSettingsOnceEvenWhenCancelled) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  int dialogs = 0;
  {
    DataModule dm(t.programFolder(), t.messages, t.shell);
    ASSERT_TRUE(dm.start());
    TfrmMain w(dm);
    w.createLongLivedWindows();
    w.setStartPause(0);
    // Armed before formShow, which blocks while the settings dialog is up; cancelling must still
    // clear the first-run flag, and the flag is saved to PELORIN.INI with CRLF line ends.
    clickInNextDialog("bAnnullaConf", &dialogs);
    w.formShow();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(dm.settings().primaEsecuzione);
    dm.end();
  }
  QFile ini(t.programFolder() + "/PELORIN.INI");
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("\r\nPRIMAESECUZIONE=FALSE\r\n"));

  // The next start opens no dialog.
  {
    DataModule dm(t.programFolder(), t.messages, t.shell);
    ASSERT_TRUE(dm.start());
    EXPECT_FALSE(dm.settings().primaEsecuzione);
    TfrmMain w(dm);
    w.createLongLivedWindows();
    w.setStartPause(0);
    w.formShow();
    // Lets any queued work run, so a dialog opened late would still be counted.
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    dm.end();
  }
  EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
}

// Start-up does not wait for the supplies' lists: the packages window and the
// rural-buildings dialog are made when first opened.
TEST(MainWindow, ListWindowsAreMadeWhenFirstOpened) {
  StartedWindow s;
  ASSERT_TRUE(s.start());
  TfrmMain& w = *s.w;
  EXPECT_EQ(w.findChild<pelorin::TfrmPacchetti*>(), nullptr);
  EXPECT_EQ(w.dlgEdRurali(), nullptr);
  for (int round = 0; round < 2; ++round) {
    // The zero-delay timer fires inside the modal loop that JvXPBar2Items0Click enters and closes
    // the dialog; after two rounds only one packages window exists, so the second opening reuses
    // the first.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    w.JvXPBar2Items0Click();
  }
  EXPECT_EQ(w.findChildren<pelorin::TfrmPacchetti*>().size(), 1);
  s.dm->end();
}

TEST(MainWindow, ClosingAsksUnlessAnUpdateHasStarted) {
  StartedWindow s;
  ASSERT_TRUE(s.start());
  TfrmMain& w = *s.w;
  RecordingMessages& messages = s.t.messages;
  w.show();

  // Sets the recorded answer to the next yes/no box in advance; "no" must leave the window
  // visible.
  messages.answer(false);
  w.findChild<QToolButton*>("btnUscita")->click();
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(messages.boxes().size(), 1);
  EXPECT_EQ(messages.boxes()[0].text, "Si vuole terminare il programma ?");
  EXPECT_EQ(messages.boxes()[0].caption, "Fine programma");
  EXPECT_EQ(messages.boxes()[0].byDefault, pelorin::Messages::Default::No);
  EXPECT_EQ(messages.boxes()[0].icon, pelorin::Messages::Icon::Information);

  messages.answer(true);
  w.findChild<QAction*>("mnuFineLavoro")->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(messages.boxes().size(), 2);

  w.show();
  // updateStarted is process-wide state, so it is set back to false at once, keeping later tests
  // from closing without the question.
  pelorin::updateStarted() = true;
  w.close();
  pelorin::updateStarted() = false;
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(messages.boxes().size(), 2);
}

TEST(MainWindow, EveryEntryIsThereWithItsCaption) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  DataModule dm(t.programFolder(), t.messages, t.shell);
  // The data module is never started here; menus and side bar are checked as the constructor
  // builds them.
  TfrmMain w(dm);

  QStringList menus;
  for (QAction* m : w.menuBar()->actions()) {
    QStringList items;
    for (QAction* a : m->menu()->actions())
      items << (a->isSeparator() ? QStringLiteral("-") : plainCaption(a->text()));
    menus << plainCaption(m->text()) + ": " + items.join(", ");
  }
  EXPECT_EQ(menus.join("\n").toStdString(),
            "Ente: Impostazioni, Fine lavoro\n"
            "Dati: Gestione dati forniture, Lettura forniture, Creazione file risposta\n"
            "Utilità: Salvataggio dati, Ripristino dati, Riparazione archivi, Contatta QRV, Aggiornamento "
            "automatico\n"
            "?: Guida, Normativa, -, Vai al sito QRV, Informazioni sul software");

  auto* bar = w.findChild<QWidget*>("sideBar");
  ASSERT_NE(bar, nullptr);
  QStringList groups;
  for (QGroupBox* g : bar->findChildren<QGroupBox*>()) {
    QStringList items;
    for (QToolButton* b : g->findChildren<QToolButton*>()) items << plainCaption(b->text());
    groups << g->title() + ": " + items.join(", ");
  }
  EXPECT_EQ(groups.join("\n").toStdString(),
            "Ente: Impostazioni, Fine lavoro\n"
            "Dati: Gestione dati, Lettura dati, File di risposta, Edifici Rurali\n"
            "Utilità: Salvataggio dati, Ripristino dati, Contatta QRV, Aggiornamento");

  // "Contatta QRV" prepares the mail through the shell.
  w.findChild<QAction*>("mnuContatta")->trigger();
  // The recording shell keeps every URL it was asked to open; exactly one mailto: link must come
  // from "Contatta QRV".
  ASSERT_EQ(t.shell.opened.size(), 1);
  EXPECT_TRUE(t.shell.opened[0].startsWith("mailto:"));
  // The two menu entries without an action do nothing.
  w.findChild<QAction*>("mnuImpostazioni")->trigger();
  w.findChild<QAction*>("mnuCreazioneFileRisposta")->trigger();
  EXPECT_TRUE(t.messages.empty());
  EXPECT_EQ(t.shell.opened.size(), 1);
}

TEST(MainWindow, ShowsItsPanel) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  DataModule dm(t.programFolder(), t.messages, t.shell);
  TfrmMain w(dm);
  w.resize(1024, 700);
  w.show();
  const QImage shot = w.grab().toImage();
  EXPECT_EQ(shot.size(), QSize(1024, 700));
  // The grab is saved only when PELORIN_SCREENSHOT names an output file.
  if (const QByteArray out = qgetenv("PELORIN_SCREENSHOT"); !out.isEmpty())
    shot.save(QString::fromLocal8Bit(out));
}

// "Informazioni sul software" names the archive in use.
TEST(MainWindow, TheAboutBoxNamesTheArchiveInUse) {
  StartedWindow s;
  ASSERT_TRUE(s.start());
  QString shown;
  QTimer::singleShot(0, [&shown] {
    QWidget* about = QApplication::activeModalWidget();
    // Runs inside the about box's modal loop, entered by btnInfoClick below, reading the label
    // before closing the box.
    shown = about->findChild<QLabel*>("archivio")->text();
    about->close();
  });
  s.w->btnInfoClick();
  EXPECT_EQ(shown, "Archivio: " + QDir::toNativeSeparators(s.t.context().paths.archiveFile()));
  s.dm->end();
}

TEST(MainWindow, AboutBoxShowsItsCloseButtonOnlyAsADialog) {
  pelorin::test::ensureApplication();
  // Built once as a plain window and once as a dialog; only the dialog shows bChiudi, and the size
  // must be the same both ways.
  for (bool asDialog : {false, true}) {
    pelorin::TdlgAboutBox box(nullptr, asDialog);
    box.show();
    EXPECT_EQ(box.size(), QSize(376, 240));
    EXPECT_EQ(box.findChild<QLabel*>("ver")->text(), "Versione: 7.00");
    EXPECT_EQ(box.findChild<QToolButton*>("bChiudi")->isVisible(), asDialog);
    if (const QByteArray out = qgetenv("PELORIN_SCREENSHOT"); asDialog && !out.isEmpty())
      box.grab().save(QString::fromLocal8Bit(out) + ".about.png");
  }
}
