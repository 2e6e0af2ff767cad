#pragma once
// The wait cursor over every window of the program for as long as one lives: a step that
// keeps the window from answering (a write waiting its few seconds on a document another
// desk holds) shows that the program is at work. Put back however the step ends; a box
// shown meanwhile shows the ordinary cursor (WidgetMessages).

#include <QGuiApplication>

namespace pelorin {

class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace pelorin
