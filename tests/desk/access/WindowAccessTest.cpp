// Every window from the keyboard alone, and on a 1024x768 screen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "AccessChecks.h"
#include "DeskWindows.h"
#include "desk/gui/Mnemonics.h"
#include "desk/gui/ScreenFit.h"
#include "desk/gui/TdlgImpostazioni.h"
#include "desk/gui/TdlgSelezionaComune.h"
#include "desk/gui/TfrmMain.h"
#include "desk/gui/review/TdlgEsito.h"
#include "desk/gui/review/TfrmPacchetti.h"

// Test names show the window's name.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
// PrintTo is declared in Qt's namespace, where GoogleTest's argument-dependent lookup finds it for
// QString, so parameter values print as text.
QT_END_NAMESPACE

namespace {

using pelorin::plainCaption;
using pelorin::test::describe;
using pelorin::test::DeskWindows;

QStringList names(const QList<QWidget*>& widgets) {
  QStringList out;
  for (const QWidget* w : widgets) out << describe(w);
  return out;
}

// Each page of the window's tab widgets in turn (the window as it is when it has none).
QList<std::pair<QTabWidget*, int>> pagesOf(QWidget* window) {
  QList<std::pair<QTabWidget*, int>> pages;
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) pages.append({tabs, i});
  // A window with no tab widget gets one null entry, so loops over the pages still run once on the
  // window as it is.
  if (pages.isEmpty()) pages.append({nullptr, 0});
  return pages;
}

// Compares the caption with its mnemonic marker stripped by plainCaption. Returns the first
// visible match, or null if there is none.
QAbstractButton* buttonCalled(QWidget* window, const QString& caption) {
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (b->isVisible() && plainCaption(b->text()) == caption) return b;
  return nullptr;
}

class EveryWindow : public ::testing::TestWithParam<QString> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desk.t.ok()) << desk.t.error().toStdString();
    window = desk.make(GetParam());
    // make returns null for an unknown name or for an outcome session that cannot begin; either
    // one stops the test here.
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // A dialog that asks before it closes is answered by the test's messages.
    if (window) window->hide();
  }
  // desk is declared before window, so window is destroyed first, while the archive and the
  // objects it uses still exist.
  DeskWindows desk;
  std::unique_ptr<QWidget> window;
};

TEST_P(EveryWindow, TabAndShiftTabWalkEveryControlInBothWaysAndLeaveEveryTable) {
  ASSERT_TRUE(pelorin::test::showActive(window.get()));
  for (const auto& [tabs, index] : pagesOf(window.get())) {
    SCOPED_TRACE(tabs ? plainCaption(tabs->tabText(index)).toStdString() : std::string());
    if (tabs) tabs->setCurrentIndex(index);
    // A window that shows with nothing focused gets one Tab first, so the walk has a start.
    if (!window->focusWidget()) QTest::keyClick(window.get(), Qt::Key_Tab);
    const QList<QWidget*> forward = pelorin::test::tabWalk(window.get(), false);
    ASSERT_FALSE(forward.isEmpty());
    // tabWalk stops without adding the start again. Being back on forward.first() therefore shows
    // that Tab went all the way round rather than sticking or looping.
    EXPECT_EQ(window->focusWidget(), forward.first())
        << "Tab does not come back: " << names(forward).join(" > ").toStdString();
    for (QWidget* w : pelorin::test::actingControls(window.get())) {
      EXPECT_TRUE(pelorin::test::reached(w, forward)) << "never reached: " << describe(w).toStdString();
      // Buttons must also carry a name a screen reader can say; a blank name counts as missing.
      if (qobject_cast<QAbstractButton*>(w)) {
        EXPECT_FALSE(pelorin::test::accessibleName(w).trimmed().isEmpty()) << describe(w).toStdString();
      }
    }

    // Shift+Tab from the same start should meet the others in reverse order: forward [A, B, C]
    // gives the expected [A, C, B].
    QList<QWidget*> expectedBack{forward.first()};
    for (qsizetype i = forward.size() - 1; i > 0; --i) expectedBack << forward.at(i);
    const QList<QWidget*> backward = pelorin::test::tabWalk(window.get(), true);
    EXPECT_EQ(names(backward), names(expectedBack));
  }
}

TEST_P(EveryWindow, OpensInsideA1024x768ScreenAndHasALeastSizeWhereNothingOverlaps) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The test relies on the platform screen being exactly 1024x768; any other size stops it rather
  // than judging against the wrong frame.
  ASSERT_EQ(screen, QRect(0, 0, 1024, 768)) << "the screen of screen1024x768.json";
  ASSERT_TRUE(pelorin::test::showActive(window.get()));
  EXPECT_TRUE(screen.contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " at "
      << window->frameGeometry().x() << "," << window->frameGeometry().y();
  for (const auto& [tabs, index] : pagesOf(window.get())) {
    if (tabs) tabs->setCurrentIndex(index);
    // Each control's top-left is mapped into window coordinates, so controls nested in panels are
    // checked against the window itself.
    for (QWidget* w : pelorin::test::actingControls(window.get()))
      EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size())))
          << describe(w).toStdString() << " lies outside the window";
    EXPECT_EQ(pelorin::test::layoutFaults(window.get()), QStringList());
  }

  // A resize to 1x1 is clamped up to the least size the window allows. Processing events lets the
  // layouts settle before that size is read.
  window->resize(1, 1);
  QApplication::processEvents();
  const QSize least = window->size();
  // The clamped size must be exactly minimumSize(), so the window must declare the least size it
  // can be shrunk to.
  EXPECT_EQ(least, window->minimumSize());
  // Room is left for a real desktop's title bar and frame too.
  const QSize room = pelorin::screenRoom(window.get());
  EXPECT_TRUE(least.width() <= room.width() && least.height() <= room.height())
      << least.width() << "x" << least.height() << " in " << room.width() << "x" << room.height();
  for (const auto& [tabs, index] : pagesOf(window.get())) {
    SCOPED_TRACE(tabs ? plainCaption(tabs->tabText(index)).toStdString() : std::string());
    if (tabs) tabs->setCurrentIndex(index);
    QApplication::processEvents();
    // At the least size each page is laid out again, and must still have no overlapping,
    // overflowing or cut control.
    EXPECT_EQ(pelorin::test::layoutFaults(window.get()), QStringList())
        << "at " << least.width() << "x" << least.height();
  }
}

// GoogleTest test names take only letters, digits and underscores, so the spaces in window names
// become underscores, as in unit_detail.
INSTANTIATE_TEST_SUITE_P(Desk, EveryWindow, ::testing::ValuesIn(DeskWindows::names()), [](const auto& info) {
  QString name = info.param;
  return name.replace(u' ', u'_').toStdString();
});

// Where controls stand apart from the order they are made in, Tab still follows
// the reading order: these controls come in this order in the walk.
TEST(Keys, TabFollowsTheReadingOrder) {
  // Each list holds object names, or plain captions for unnamed buttons, in the order Tab must
  // meet them; other controls may come between.
  const QList<std::pair<QString, QStringList>> cases{
      {"backup", {"eTarget", "Sfoglia...", "bsalva", "Includi informazioni della data nel nome del file"}},
      {"restore", {"eSource", "Sfoglia...", "bRipristina"}},
      {"repair", {"SrcList", "IncludeBtn", "IncAllBtn", "DstList", "Uscita"}},
      {"unit incoherence",
       {"Scegli da elenco", "E' stato eseguito il sopralluogo", "Consistenza", "Planimetria", "Allega"}},
      // The boxes first: Enter walks them as Tab does, and "Seleziona..." is no box.
      {"settings", {"edDenominazione", "edRespNome", "AdvGlowButton1", "bSalvaConf", "bAnnullaConf"}}};
  for (const auto& [name, order] : cases) {
    SCOPED_TRACE(name.toStdString());
    DeskWindows desk;
    ASSERT_TRUE(desk.t.ok());
    auto window = desk.make(name);
    ASSERT_TRUE(pelorin::test::showActive(window.get()));
    QStringList walked;
    for (QWidget* w : pelorin::test::tabWalk(window.get(), false)) {
      const auto* b = qobject_cast<QAbstractButton*>(w);
      // A widget that is neither named nor a button gives an empty label and cannot match an
      // entry.
      walked << (w->objectName().isEmpty() && b ? plainCaption(b->text()) : w->objectName());
    }
    // The walk starts where the focus is: read it round from the first named control.
    const qsizetype start = walked.indexOf(order.first());
    ASSERT_GE(start, 0) << walked.join(", ").toStdString();
    // Rotates the walk to start at the first listed control. For example, [bRipristina, eSource,
    // Sfoglia...] with start 1 becomes [eSource, Sfoglia..., bRipristina].
    const QStringList round = walked.mid(start) + walked.mid(0, start);
    QStringList seen;
    // Only listed controls are kept, so only their relative order is checked.
    for (const QString& c : round)
      if (order.contains(c)) seen << c;
    EXPECT_EQ(seen, order) << round.join(", ").toStdString();
  }
}

// The letters of a window's captions, with the caption lacking one.
QStringList repeatedOrMissing(const QStringList& captions) {
  QStringList faults;
  QSet<QKeySequence> seen;
  for (const QString& c : captions) {
    // mnemonic gives Alt plus the letter marked by '&', and is empty when the caption marks none.
    const QKeySequence key = QKeySequence::mnemonic(c);
    // An empty key is reported as missing before the repeat check, so captions without a letter
    // are never reported as repeats of each other.
    if (key.isEmpty())
      faults << "none: " + c;
    else if (seen.contains(key))
      faults << "again: " + c;
    seen.insert(key);
  }
  return faults;
}

TEST(Keys, MainWindowOpensMenusAndSideBarActionsWithAltLetterAndEnter) {
  DeskWindows desk;
  ASSERT_TRUE(desk.t.ok());
  auto window = desk.make("main");
  ASSERT_TRUE(pelorin::test::showActive(window.get()));
  auto* main = static_cast<pelorin::TfrmMain*>(window.get());

  QStringList windowCaptions;
  // Within each menu the entries' letters must differ and none may be missing; separators have no
  // caption and are skipped.
  for (QAction* title : main->menuBar()->actions()) {
    windowCaptions << title->text();
    QStringList entries;
    for (QAction* a : title->menu()->actions())
      if (!a->isSeparator()) entries << a->text();
    EXPECT_EQ(repeatedOrMissing(entries), QStringList()) << title->text().toStdString();
  }
  // Menu titles and side-bar buttons are reached by Alt from the same window, so their letters are
  // checked together; 14 is their expected total.
  for (QToolButton* b : main->findChild<QWidget*>("sideBar")->findChildren<QToolButton*>())
    windowCaptions << b->text();
  EXPECT_EQ(windowCaptions.size(), 14);
  EXPECT_EQ(repeatedOrMissing(windowCaptions), QStringList());

  // Enter presses the focused side-bar button; Alt and its letter press it anywhere.
  QAbstractButton* contatta = buttonCalled(main, "Contatta QRV");
  ASSERT_TRUE(contatta);
  contatta->setFocus();
  QTest::keyClick(contatta, Qt::Key_Return);
  // The test shell records each open request, so one press of Enter must give exactly one.
  EXPECT_EQ(desk.t.shell.opened.size(), 1);
  // Focus is moved away from the button first, so the Alt letter has to find the button from
  // elsewhere in the window.
  main->findChild<QWidget*>("btnUscita")->setFocus();
  const QKeySequence alt = QKeySequence::mnemonic(contatta->text());
  QTest::keySequence(main, alt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return desk.t.shell.opened.size() == 2; }, 2000));

  // Alt and a menu's letter opens that menu.
  QAction* util = main->menuBar()->actions().at(2);
  // The third menu is picked by position, so its caption is checked before its letter is used.
  ASSERT_EQ(plainCaption(util->text()), QString::fromUtf8("Utilità"));
  QTest::keySequence(main, QKeySequence::mnemonic(util->text()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return util->menu()->isVisible(); }, 2000));
  util->menu()->close();
}

TEST(Keys, MnemonicsTakeAWordsFirstFreeLetterThenAnyFreeLetter) {
  // One Mnemonics object remembers the letters already given, so each case depends on the ones
  // before. Ente takes E, so Edifici Rurali falls to R and Ripristino dati to d. Riparazione, with
  // R taken and no other word, gets its first free letter, i.
  pelorin::Mnemonics letters;
  const QList<std::pair<QString, QString>> cases{
      {"Ente", "&Ente"},
      {"Edifici Rurali", "Edifici &Rurali"},  // E is taken: the next word's first letter
      {"Ripristino dati", "Ripristino &dati"},
      {"Riparazione", "R&iparazione"},      // no free word start: any free letter
      {"Ente", "&Ente"},                    // the same caption, the same letter
      {"Salva && esci", "&Salva && esci"},  // a sign '&' stays one
      {"Cod&ice", "Cod&ice"},               // its own letter is kept, and taken
      {"Ci", "&Ci"},
      {"?", "&?"}};
  for (const auto& [caption, marked] : cases) {
    EXPECT_EQ(letters.mark(caption), marked) << caption.toStdString();
    // Marking adds only the marker: once stripped, both read the same.
    EXPECT_EQ(plainCaption(marked), plainCaption(caption));
  }
}

TEST(Keys, TransmissionsToolBarAnswersAltLetterAndEscape) {
  DeskWindows desk;
  ASSERT_TRUE(desk.t.ok());
  auto window = desk.make("transmissions");
  ASSERT_TRUE(pelorin::test::showActive(window.get()));
  QAction* exit = nullptr;
  for (QAction* a : window->findChildren<QAction*>())
    if (a->text() == "Uscita") exit = a;
  ASSERT_TRUE(exit);
  // The action's text has no marker, but its icon text, which the tool-bar button shows, carries
  // &U.
  EXPECT_EQ(exit->iconText(), "&Uscita");
  QTest::keySequence(window.get(), QKeySequence::mnemonic(exit->iconText()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));

  ASSERT_TRUE(pelorin::test::showActive(window.get()));
  QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST(Keys, PackagesWindowEnterPressesTheFocusedOperationAndEscapeLeaves) {
  DeskWindows desk;
  ASSERT_TRUE(desk.t.ok());
  // The document's outcome is set to DC before the window is made, so the packages list is filled
  // with it.
  desk.t.exec("update ORVEL set ESITOCONTROLLO = 'DC' where ID_ORVEL = ?", {desk.document});
  auto window = desk.make("packages");
  auto* w = static_cast<pelorin::TfrmPacchetti*>(window.get());
  ASSERT_TRUE(pelorin::test::showActive(w));
  w->selectDocumentRow(0);
  QAbstractButton* invia = buttonCalled(w, "Invia/Non inviare");
  ASSERT_TRUE(invia);
  invia->setFocus();
  QTest::keyClick(invia, Qt::Key_Return);
  // Enter on the focused operation button pressed it: the document is now marked S in DA_INVIARE.
  EXPECT_EQ(desk.t.value("select DA_INVIARE from ORVEL where ID_ORVEL = ?", {desk.document}), "S");

  // Enter in a list does not press any operation (one that opened a dialog would
  // find it closed again, and the test failed).
  bool opened = false;
  // The timer is parented to w and fires after 500 ms, closing any modal dialog it finds and
  // recording that one opened. The 600 ms wait below lets it fire before the checks.
  QTimer::singleShot(500, w, [&opened] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal) {
      opened = true;
      modal->close();
    }
  });
  w->documentsList()->setFocus();
  QTest::keyClick(w->documentsList(), Qt::Key_Return);
  QTest::qWait(600);
  EXPECT_FALSE(opened);
  EXPECT_EQ(desk.t.value("select DA_INVIARE from ORVEL where ID_ORVEL = ?", {desk.document}), "S");
  // No message was asked either, so Enter in the list reached no operation at all.
  EXPECT_TRUE(desk.t.messages.empty());

  QTest::keyClick(w->documentsList(), Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), QDialog::Accepted);  // as "Uscita"
}

TEST(Keys, SettingsDialogEscapeLeavesAsAnnullaAndEnterStillMovesBetweenBoxes) {
  DeskWindows desk;
  ASSERT_TRUE(desk.t.ok());
  auto window = desk.make("settings");
  auto* d = static_cast<pelorin::TdlgImpostazioni*>(window.get());
  ASSERT_TRUE(pelorin::test::showActive(d));
  auto* first = d->findChild<QLineEdit*>("edDenominazione");
  ASSERT_EQ(d->focusWidget(), first);
  QTest::keyClicks(first, "X");
  // Enter after typing moves to the next box, edIndirizzo, instead of closing the dialog.
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_EQ(d->focusWidget(), d->findChild<QLineEdit*>("edIndirizzo"));
  EXPECT_TRUE(d->isVisible());

  QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Rejected);

  // Enter on a focused button presses it.
  ASSERT_TRUE(pelorin::test::showActive(d));
  // Shown again, Enter on the focused Annulla button closes the dialog without asking anything.
  QWidget* annulla = d->findChild<QPushButton*>("bAnnullaConf");
  annulla->setFocus();
  QTest::keyClick(annulla, Qt::Key_Return);
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(desk.t.messages.empty());
}

TEST(Keys, OutcomeDialogEnterOnARowEditsItAndEscapeAsksAsAnnullaDoes) {
  DeskWindows desk;
  ASSERT_TRUE(desk.t.ok());
  desk.t.exec("update ORVEL set ESITOCONTROLLO = 'DI' where ID_ORVEL = ?", {desk.document});
  // One building row for the document, so the buildings list has a row 0 for Enter to act on.
  desk.t.exec("insert into ESITOFAB (ID_ORVEL, FOGLIO, NUMERO) values (?, '12', '345')", {desk.document});
  auto window = desk.make("outcome");
  ASSERT_TRUE(window);
  auto* dlg = static_cast<pelorin::TdlgEsito*>(window.get());
  ASSERT_TRUE(pelorin::test::showActive(dlg));
  QList<pelorin::IncoherenceKind> edited;
  // The editor is replaced by a recorder, so no real editor dialog opens and the kind that Enter
  // chose is kept.
  dlg->setEditorRunner([&](pelorin::IncoherenceKind kind, pelorin::IncoherenceRow&) {
    edited << kind;
    return false;
  });
  QTableView* buildings = dlg->list(pelorin::IncoherenceKind::Building);
  buildings->setFocus();
  buildings->setCurrentIndex(buildings->model()->index(0, 1));
  QTest::keyClick(buildings, Qt::Key_Return);
  EXPECT_EQ(edited, QList<pelorin::IncoherenceKind>{pelorin::IncoherenceKind::Building});
  EXPECT_TRUE(desk.t.messages.empty());  // not "Salva"
  // answer() sets the reply to the next question. No keeps the dialog open, then Yes lets Escape
  // close it.
  desk.t.messages.answer(false);
  QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(desk.t.messages.texts(), QStringList({"Annullare l'operazione?"}));
  desk.t.messages.answer(true);
  QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());

  // Every tool button in the dialog must have a spoken name starting with this text.
  for (QToolButton* info : window->findChildren<QToolButton*>())
    EXPECT_TRUE(pelorin::test::accessibleName(info).startsWith("Informazioni sulle incoerenze"));
}

TEST(Keys, PickerEnterInTheListChoosesTheRow) {
  DeskWindows desk;
  ASSERT_TRUE(desk.t.ok());
  auto window = desk.make("municipality picker");
  auto* picker = static_cast<pelorin::TdlgSelezionaComune*>(window.get());
  ASSERT_TRUE(pelorin::test::showActive(picker));
  picker->grid()->setFocus();
  // The grid holds the one ROMA row that DeskWindows added; Enter chooses it and accepts.
  QTest::keyClick(picker->grid(), Qt::Key_Return);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->result(), QDialog::Accepted);
}

// The focused button looks different, styled buttons too.
TEST(Keys, FocusIsVisibleOnSideBarButtons) {
  DeskWindows desk;
  ASSERT_TRUE(desk.t.ok());
  // One DeskWindows serves all three windows; each window is destroyed at the end of its turn.
  for (const char* name : {"main", "packages", "rural buildings"}) {
    auto window = desk.make(name);
    ASSERT_TRUE(pelorin::test::showActive(window.get()));
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
      // Only visible, focusable buttons with a caption are compared.
      if (!b->isVisible() || b->focusPolicy() == Qt::NoFocus || plainCaption(b->text()).isEmpty()) continue;
      // Focus goes to the window first, so the plain image shows the button unfocused.
      window->setFocus();
      const QImage plain = b->grab().toImage();
      b->setFocus(Qt::TabFocusReason);
      window->setAttribute(Qt::WA_KeyboardFocusChange);  // as a Tab does
      const QImage focused = b->grab().toImage();
      EXPECT_NE(plain, focused) << name << ": " << describe(b).toStdString();
    }
  }
}

}  // namespace
