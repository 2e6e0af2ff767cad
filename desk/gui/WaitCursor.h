#pragma once
// The wait cursor over every window of the program for as long as one lives: a step that
// waits on the archive (a statement the server is slow to answer, a write waiting its few
// seconds on a document another desk holds, a network gone silent) shows from its first
// moment that the program is at work. Put back however the step ends. What waits for the
// clerk meanwhile (a box, a question, a dialog) shows the ordinary cursor (ArrowForTheClerk).

#include <QGuiApplication>

namespace pelorin {

class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// `step` run under the wait cursor; what it gives.
template <class Step>
auto underWaitCursor(Step&& step) {
  const WaitCursor busy;
  return step();
}

// The ordinary cursor for as long as one lives, over what waits for the clerk while a
// WaitCursor lives beneath it; the wait cursor back once it goes. Nothing changes where the
// program shows no wait.
class ArrowForTheClerk {
 public:
  ArrowForTheClerk() : over_(QGuiApplication::overrideCursor() != nullptr) {
    if (over_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ArrowForTheClerk() {
    if (over_) QGuiApplication::restoreOverrideCursor();
  }
  ArrowForTheClerk(const ArrowForTheClerk&) = delete;
  ArrowForTheClerk& operator=(const ArrowForTheClerk&) = delete;

 private:
  bool over_;
};

}  // namespace pelorin
