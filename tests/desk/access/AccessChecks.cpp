/*
 * Finds what the keyboard and layout tests check in a window: the controls a user acts on, the
 * path Tab takes through them, and laid-out widgets that overlap, stick out or are squeezed.
 * tabWalk sends real key clicks, so the window must first be made active through showActive.
 * reached and describe then judge and name what the walk found.
 */
#include "AccessChecks.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace pelorin::test {

namespace {

// QScrollArea is itself a QAbstractScrollArea, so it is turned away here, with scroll bars, before
// the check that would take it.
bool actingKind(const QWidget* w) {
  if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QScrollArea*>(w)) return false;
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QSlider*>(w) ||
         qobject_cast<const QTabBar*>(w);
}

// actingControls keeps such a tool-bar button even when its focus policy is NoFocus.
bool toolBarButton(const QWidget* w) {
  const auto* b = qobject_cast<const QToolButton*>(w);
  return b && b->defaultAction() && qobject_cast<const QToolBar*>(b->parentWidget());
}

// Whether `layout`, or a layout inside it, places `w`.
bool places(const QLayout* layout, const QWidget* w) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w) return true;
    if (item->layout() && places(item->layout(), w)) return true;
  }
  return false;
}

}  // namespace

QList<QWidget*> actingControls(QWidget* window) {
  QList<QWidget*> found;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // findChildren reaches every descendant, so the window() check drops widgets of another
    // top-level window, such as a child dialog.
    if (!w->isVisible() || !w->isEnabled() || w->window() != window || !actingKind(w)) continue;
    if (w->focusPolicy() == Qt::NoFocus && !toolBarButton(w)) continue;  // shown, not acted on
    bool part = false;
    // An acting ancestor below the window makes w a piece of it, such as the line edit inside an
    // editable combo box.
    for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
      if (actingKind(up)) part = true;
    if (!part) found << w;
  }
  return found;
}

bool showActive(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
  // Both the widget and the application are told; the wait reports whether the window became
  // active before its timeout.
  QApplication::setActiveWindow(window);
  return QTest::qWaitForWindowActive(window);
}

QList<QWidget*> tabWalk(QWidget* window, bool backwards, int limit) {
  QList<QWidget*> seen;
  QWidget* start = window->focusWidget();
  if (!start) return seen;
  seen << start;
  // With A focused and Tab going B, C, A, the result is [A, B, C]. If focus sticks on B it is [A,
  // B, B], the repeat showing where it stopped.
  for (int i = 0; i < limit; ++i) {
    QWidget* now = window->focusWidget();
    QTest::keyClick(now, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget* next = window->focusWidget();
    if (next == start) return seen;
    if (seen.contains(next)) {  // caught, or in a loop that misses the start
      seen << next;
      return seen;
    }
    seen << next;
  }
  return seen;
}

bool reached(QWidget* w, const QList<QWidget*>& walk) {
  if (walk.contains(w)) return true;
  const auto* radio = qobject_cast<QRadioButton*>(w);
  // A radio button outside any button group must be in the walk itself.
  if (!radio || !radio->group()) return false;
  for (QAbstractButton* other : radio->group()->buttons())
    if (walk.contains(other)) return true;
  return false;
}

QString accessibleName(QWidget* w) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  return face ? face->text(QAccessible::Name) : QString();
}

QString describe(const QWidget* w) {
  if (!w) return QStringLiteral("(none)");
  QString text = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) text += u' ' + w->objectName();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w))
    text += QStringLiteral(" \"%1\"").arg(b->text());
  else if (!w->accessibleName().isEmpty())
    text += QStringLiteral(" \"%1\"").arg(w->accessibleName());
  return text;
}

QStringList layoutFaults(QWidget* window) {
  QStringList faults;
  QList<QWidget*> parents{window};
  // The window itself and every descendant are tried as parents; only visible ones with a layout,
  // in this window, are examined.
  parents += window->findChildren<QWidget*>();
  for (QWidget* parent : parents) {
    if (!parent->isVisible() || !parent->layout() || parent->window() != window) continue;
    QList<QWidget*> placed;
    for (QObject* o : parent->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      // Only children that its layout places are counted. Their geometry is in the parent's
      // coordinates, matching parent->rect().
      if (w && w->isVisible() && !w->isWindow() && places(parent->layout(), w)) placed << w;
    }
    for (qsizetype i = 0; i < placed.size(); ++i) {
      QWidget* w = placed[i];
      if (!parent->rect().contains(w->geometry()))
        faults << QStringLiteral("%1 outside %2").arg(describe(w), describe(parent));
      const QSize least = w->minimumSizeHint();
      const QSizePolicy policy = w->sizePolicy();
      // A control counts as cut only where its size hint is valid and no explicit minimum size is
      // set, and not along an axis whose policy is Ignored.
      if (least.isValid() && w->minimumSize().isNull() &&
          ((policy.horizontalPolicy() != QSizePolicy::Ignored && w->width() < least.width()) ||
           (policy.verticalPolicy() != QSizePolicy::Ignored && w->height() < least.height())))
        faults << QStringLiteral("%1 cut: %2x%3 < %4x%5")
                      .arg(describe(w))
                      .arg(w->width())
                      .arg(w->height())
                      .arg(least.width())
                      .arg(least.height());
      for (qsizetype j = i + 1; j < placed.size(); ++j)
        if (w->geometry().intersects(placed[j]->geometry()))
          faults << QStringLiteral("%1 overlaps %2").arg(describe(w), describe(placed[j]));
    }
  }
  return faults;
}

}  // namespace pelorin::test
