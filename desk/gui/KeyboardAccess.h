#pragma once
// What makes a window usable without a mouse: lists are left with Tab (the arrows
// move inside them), Enter presses the focused button, or a field's own button,
// Escape presses the window's way out, and every button has a name a screen reader
// can say.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAction;
class QWidget;

namespace pelorin {

// Tab goes through `controls` in this order, the first keeping its place.
void tabOrder(const QList<QWidget*>& controls);

class KeyboardAccess : public QObject {
  Q_OBJECT
 public:
  // Prepares the controls `window` has now; call at the end of its constructor.
  static KeyboardAccess* prepare(QWidget* window);

  // Escape presses it (nothing happens while it is disabled).
  KeyboardAccess* escapePresses(QAbstractButton* button);
  KeyboardAccess* escapePresses(QAction* action);
  // Enter in `field`, or in a part of it, presses `button`.
  KeyboardAccess* enterPresses(QWidget* field, QAbstractButton* button);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KeyboardAccess(QWidget* window);
  void prepareControls();

  QWidget* window_;
  QPointer<QAbstractButton> escapeButton_;
  QPointer<QAction> escapeAction_;
  QHash<QWidget*, QPointer<QAbstractButton>> enterButtons_;
};

}  // namespace pelorin
