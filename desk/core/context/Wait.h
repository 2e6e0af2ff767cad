#pragma once
// Ways to wait that keep the windows alive: events are processed while they last.

#include <QElapsedTimer>

#include <functional>

namespace pelorin {

void waitSeconds(unsigned seconds);

// Runs `work` on a thread of its own while this thread goes on processing its events
// (repaints, timers, input), and returns once the work is done. `work` tells how far
// it has come through the function it is handed; each new value reaches `progress`
// here, in order, the last one always. The work must touch nothing of this thread's:
// no widget, no archive connection (those stay bound to the window's thread). The
// caller keeps its own controls from starting anything meanwhile. An exception of the
// work is thrown again here.
using ProgressSink = std::function<void(int)>;
void runAside(const std::function<void(const ProgressSink& reached)>& work,
              const ProgressSink& progress = {});

// For long work that has to stay on this thread: called after each step, it processes
// the pending events whenever `intervalMs` have passed since it last did.
class EventPump {
 public:
  explicit EventPump(int intervalMs = 40);
  void operator()();

 private:
  QElapsedTimer since_;
  int intervalMs_;
};

}  // namespace pelorin
