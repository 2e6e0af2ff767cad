/*
 * Drives the real WidgetMessages boxes inside a running application and checks each box's caption,
 * text, icon, buttons, default button and cursor. Each test calls readNextBox before the call that
 * blocks on the box. A 5 ms timer then polls for the active modal box, copies what it shows into a
 * Seen, and clicks the named button so the modal call returns. The Seen fields are read only after
 * that call comes back, so they are filled by then.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "desk/gui/WaitCursor.h"
#include "desk/gui/WidgetMessages.h"
#include "support/TestApp.h"

using pelorin::Messages;
using pelorin::WidgetMessages;

namespace {

// What readNextBox records from one box. byDefault stays empty when the box has no default button.
struct Seen {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString byDefault;
  int cursor = -1;  // the program's own cursor over every window while it was up, -1 none
};

// Reads the next box once it is up, then presses the button whose text is `press`.
void readNextBox(Seen* seen, const QString& press) {
  // The timer has no parent and deletes itself once it has handled a box; if no box ever appears
  // it keeps polling. Starting it before the modal call lets it fire from the box's own event
  // loop.
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, seen, press] {
    // Before the box is up nothing is modal, so the tick does nothing and waits for the next one.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // Stopped first, so this timer handles exactly one box; every later box needs its own
    // readNextBox call.
    poll->stop();
    poll->deleteLater();
    // Sampled while the box is up; with no override cursor in place, the field keeps -1.
    if (const QCursor* over = QGuiApplication::overrideCursor()) seen->cursor = over->shape();
    seen->caption = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
    // Sorted so that comparisons do not depend on the order in which the box lays out its buttons.
    seen->buttons.sort();
    if (box->defaultButton()) seen->byDefault = box->defaultButton()->text();
    // If no button's text equals `press`, nothing is clicked and the box stays open.
    for (QAbstractButton* b : box->buttons())
      if (b->text() == press) b->click();
  });
  poll->start();
}

}  // namespace

TEST(MessageBoxes, PlainBoxHasNoIconOneOkAndTheProgramName) {
  pelorin::test::ensureApplication();
  WidgetMessages messages;
  Seen seen;
  readNextBox(&seen, "OK");
  // A lone \r and a \r\n both come out as \n in the box text, as the check below expects.
  messages.information("Prima riga\rseconda riga\r\nterza");
  EXPECT_EQ(seen.caption, "PELORIN");
  EXPECT_EQ(seen.text, "Prima riga\nseconda riga\nterza");
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, QStringList{"OK"});
}

TEST(MessageBoxes, QuestionsAnswerInItalianWithTheChosenDefaultAndIcon) {
  pelorin::test::ensureApplication();
  WidgetMessages messages;
  Seen seen;
  // fromUtf8 keeps the accented letter intact; the & marks the mnemonic and is part of the button
  // text read back.
  readNextBox(&seen, QString::fromUtf8("&Sì"));
  EXPECT_TRUE(messages.question("Si vuole terminare il programma ?", "Fine programma", Messages::Default::No,
                                Messages::Icon::Information));
  EXPECT_EQ(seen.caption, "Fine programma");
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_EQ(seen.buttons, (QStringList{"&No", QString::fromUtf8("&Sì")}));
  EXPECT_EQ(seen.byDefault, "&No");

  Seen plain;
  readNextBox(&plain, "&No");
  // With no caption, default or icon given, the question falls back to the program name, the
  // Question icon and the yes button as default.
  EXPECT_FALSE(messages.question("Procedere?"));
  EXPECT_EQ(plain.caption, "PELORIN");
  EXPECT_EQ(plain.icon, QMessageBox::Question);
  EXPECT_EQ(plain.byDefault, QString::fromUtf8("&Sì"));
}

TEST(MessageBoxes, WarningQuestionsAndNoticesShowTheirIcons) {
  pelorin::test::ensureApplication();
  WidgetMessages messages;
  Seen warned;
  readNextBox(&warned, "&No");
  // Default::Yes makes the yes button the default, while Icon::Warning sets the icon.
  EXPECT_FALSE(messages.question("Sovrascrivere il file?", "Attenzione", Messages::Default::Yes,
                                 Messages::Icon::Warning));
  EXPECT_EQ(warned.icon, QMessageBox::Warning);
  EXPECT_EQ(warned.byDefault, QString::fromUtf8("&Sì"));

  Seen notice;
  readNextBox(&notice, "OK");
  messages.notice("Salvataggio archivio eseguito con successo.", "Salvataggio Archivio");
  EXPECT_EQ(notice.caption, "Salvataggio Archivio");
  EXPECT_EQ(notice.icon, QMessageBox::Information);
  EXPECT_EQ(notice.buttons, QStringList{"OK"});
}

// A box shown while the program shows it is at work waits for the clerk: the ordinary
// cursor over it, the wait cursor back once answered, none after the work.
TEST(MessageBoxes, ABoxShownWhileTheProgramIsAtWorkShowsTheOrdinaryCursor) {
  pelorin::test::ensureApplication();
  WidgetMessages messages;
  Seen atWork, idle;
  {
    // For its scope, WaitCursor puts the wait cursor in place as the override; the box shown
    // inside that scope must show the arrow, and the wait cursor must return once the box is
    // answered.
    const pelorin::WaitCursor busy;
    readNextBox(&atWork, "OK");
    messages.error("Il documento P1 è in uso da un altro utente.");
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  // Checked after the scope ends, when no override cursor remains.
  EXPECT_EQ(atWork.cursor, Qt::ArrowCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  readNextBox(&idle, "OK");
  messages.information("Procedura di lettura terminata");
  // -1: no override cursor was in place while the idle box was up.
  EXPECT_EQ(idle.cursor, -1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
