/*
 * Shows modal message boxes for the Messages interface: every public method passes through one
 * helper that builds a QMessageBox with the right icon and buttons. The helper uses the program
 * title when the caption is empty and turns carriage returns into line breaks. The parent window
 * is held through a QPointer, so a destroyed window becomes a null parent rather than a dangling
 * one.
 */
#include "desk/gui/WidgetMessages.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "desk/gui/WaitCursor.h"

namespace pelorin {

namespace {

// Returns the StandardButton the box was closed with, as exec() reports it.
int show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& caption,
         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
  // A box asked for while the program shows it is at work waits for the clerk.
  const ArrowForTheClerk arrow;
  QMessageBox box(icon, caption.isEmpty() ? WidgetMessages::programTitle() : caption,
                  WidgetMessages::boxText(text), buttons, parent);
  // Plain text, so a message containing '<' is shown as typed and not read as rich text.
  box.setTextFormat(Qt::PlainText);
  // The program speaks Italian whatever the desktop's language.
  if (QAbstractButton* yes = box.button(QMessageBox::Yes)) yes->setText(QStringLiteral("&Sì"));
  if (QAbstractButton* no = box.button(QMessageBox::No)) no->setText(QStringLiteral("&No"));
  box.setDefaultButton(byDefault);
  // Escape answers No only in boxes that have a No button; Ok-only boxes keep Qt's own escape
  // handling.
  if (buttons & QMessageBox::No) box.setEscapeButton(QMessageBox::No);
  return box.exec();
}

}  // namespace

QString WidgetMessages::programTitle() { return QStringLiteral("PELORIN"); }

QString WidgetMessages::boxText(const QString& text) {
  QString out = text;
  // CRLF is replaced first, so '\r\n' becomes one line break and not two; then any lone '\r' left,
  // e.g. 'a\rb', gives 'a\nb'.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(u'\r', u'\n');
  return out;
}

void WidgetMessages::information(const QString& text, const QString& caption) {
  show(parent_, QMessageBox::NoIcon, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetMessages::notice(const QString& text, const QString& caption) {
  show(parent_, QMessageBox::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetMessages::warning(const QString& text, const QString& caption) {
  show(parent_, QMessageBox::Warning, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetMessages::error(const QString& text, const QString& caption) {
  show(parent_, QMessageBox::Critical, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetMessages::question(const QString& text, const QString& caption) {
  // The short form asks with Yes as the default answer and the question icon.
  return question(text, caption, Default::Yes);
}

bool WidgetMessages::question(const QString& text, const QString& caption, Default byDefault, Icon icon) {
  // Any Icon other than Information and Warning shows the question mark.
  const QMessageBox::Icon shown = icon == Icon::Information ? QMessageBox::Information
                                  : icon == Icon::Warning   ? QMessageBox::Warning
                                                            : QMessageBox::Question;
  return show(parent_, shown, text, caption, QMessageBox::Yes | QMessageBox::No,
              byDefault == Default::Yes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace pelorin
