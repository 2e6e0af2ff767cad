#include "desk/gui/ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace pelorin {

namespace {
// A title bar and the frame, as most desktops draw them.
constexpr QSize kFrame{16, 40};
}  // namespace

QSize screenRoom(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return QSize(1024, 768) - kFrame;
  return screen->availableGeometry().size() - kFrame;
}

void fitToScreen(QWidget* window, const QSize& wanted) {
  if (QLayout* layout = window->layout()) layout->activate();
  window->resize(wanted.boundedTo(screenRoom(window)).expandedTo(window->minimumSize()));
}

}  // namespace pelorin
