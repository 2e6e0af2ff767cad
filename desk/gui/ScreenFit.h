#pragma once
// Windows open inside the free area of their screen (1024x768 at least), leaving
// room for the title bar and frame.

#include <QSize>

class QWidget;

namespace pelorin {

// The room a window's client area has on `window`'s screen.
QSize screenRoom(const QWidget* window);

// Resizes `window` to `wanted`, or to the screen's room where that is smaller,
// never below what its layout needs.
void fitToScreen(QWidget* window, const QSize& wanted);

}  // namespace pelorin
