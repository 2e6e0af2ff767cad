#pragma once
// A pause that keeps the windows alive: events are processed while it lasts.

namespace pelorin {

void waitSeconds(unsigned seconds);

}  // namespace pelorin
