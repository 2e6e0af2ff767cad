#pragma once
// What the keyboard and layout tests look at in any window.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace pelorin::test {

// The controls of a shown window a user acts on: buttons (tool-bar buttons too),
// lists and tables, fields, choosers, sliders and tab bars; visible, enabled, not
// display-only, and not a part of another control.
QList<QWidget*> actingControls(QWidget* window);

// Shows the window and makes it the active one, so that keys reach it.
bool showActive(QWidget* window);

// The controls Tab (or Shift+Tab) visits from the focused one until it comes back,
// at most `limit` steps; the list ends early when the focus stays or repeats
// without coming back.
QList<QWidget*> tabWalk(QWidget* window, bool backwards, int limit = 200);

// What a screen reader says for the control.
QString accessibleName(QWidget* w);

// Whether the walk reached `w`: for a radio button of an exclusive group, any button
// of the group (the arrows choose among them).
bool reached(QWidget* w, const QList<QWidget*>& walk);

// A readable name for a control in failure messages.
QString describe(const QWidget* w);

// Laid-out controls that overlap a sibling, lie outside their parent, or are
// smaller than their least size: one line each.
QStringList layoutFaults(QWidget* window);

}  // namespace pelorin::test
