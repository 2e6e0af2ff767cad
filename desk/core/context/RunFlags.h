#pragma once
// Flags of the whole run.

namespace pelorin {

// Set when the update dialog starts downloading a file; never cleared. While set,
// closing the main window asks nothing.
inline bool& updateStarted() {
  static bool started = false;
  return started;
}

}  // namespace pelorin
