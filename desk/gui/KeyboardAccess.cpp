#include "desk/gui/KeyboardAccess.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "desk/gui/Mnemonics.h"

namespace pelorin {

void tabOrder(const QList<QWidget*>& controls) {
  for (qsizetype i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

KeyboardAccess::KeyboardAccess(QWidget* window) : QObject(window), window_(window) {
  window->installEventFilter(this);
}

KeyboardAccess* KeyboardAccess::prepare(QWidget* window) {
  auto* access = window->findChild<KeyboardAccess*>(QString(), Qt::FindDirectChildrenOnly);
  if (!access) access = new KeyboardAccess(window);
  access->prepareControls();
  return access;
}

void KeyboardAccess::prepareControls() {
  // Windows made inside this one are theirs to prepare.
  const auto mine = [this](const QWidget* w) { return w->window() == window_; };
  // Tab would walk a list's cells for ever: the arrows do that.
  for (QAbstractItemView* view : window_->findChildren<QAbstractItemView*>())
    if (mine(view)) view->setTabKeyNavigation(false);
  // A tool bar's buttons take no focus of their own.
  for (QToolBar* bar : window_->findChildren<QToolBar*>())
    for (QToolButton* b : bar->findChildren<QToolButton*>())
      if (mine(b) && b->defaultAction()) b->setFocusPolicy(Qt::TabFocus);
  // A button says its caption; one with a sign or an icon only says its hint.
  for (QAbstractButton* b : window_->findChildren<QAbstractButton*>()) {
    if (!mine(b) || !b->accessibleName().isEmpty()) continue;
    const QString caption = plainCaption(b->text());
    if (std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetterOrNumber(); })) continue;
    const QString hint = QTextDocumentFragment::fromHtml(b->toolTip()).toPlainText().simplified();
    if (!hint.isEmpty()) b->setAccessibleName(hint);
  }
}

KeyboardAccess* KeyboardAccess::escapePresses(QAbstractButton* button) {
  escapeButton_ = button;
  return this;
}

KeyboardAccess* KeyboardAccess::escapePresses(QAction* action) {
  escapeAction_ = action;
  return this;
}

KeyboardAccess* KeyboardAccess::enterPresses(QWidget* field, QAbstractButton* button) {
  enterButtons_.insert(field, button);
  return this;
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event) {
  // Keys reach the window when the focused control has not used them.
  if (watched != window_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::NoModifier) return false;
  QWidget* focus = window_->focusWidget();

  if (key->key() == Qt::Key_Escape) {
    if (escapeButton_) {
      if (escapeButton_->isEnabled()) escapeButton_->click();
      return true;
    }
    if (escapeAction_) {
      if (escapeAction_->isEnabled()) escapeAction_->trigger();
      return true;
    }
    return false;
  }
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  for (QWidget* w = focus; w && w != window_; w = w->parentWidget()) {
    const auto it = enterButtons_.constFind(w);
    if (it != enterButtons_.constEnd() && *it) {
      if ((*it)->isEnabled()) (*it)->click();
      return true;
    }
  }
  // Tool buttons, and push buttons outside a dialog's default-button rule, leave
  // Enter alone: it presses them here, as Space does.
  if (qobject_cast<QToolButton*>(focus) || qobject_cast<QPushButton*>(focus)) {
    auto* button = static_cast<QAbstractButton*>(focus);
    if (button->isEnabled()) button->click();
    return true;
  }
  return false;
}

}  // namespace pelorin
