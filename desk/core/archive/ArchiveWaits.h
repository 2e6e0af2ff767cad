#pragma once
// How long the program waits on the network of a server archive, on every connection of the
// desk and of the install tool (ServerSettings.h). The system's own limits end a wait on a
// network that drops every packet without a word only after about 15 minutes with a
// statement pending, and probe an idle connection only after 2 hours. A value the office's
// service sets for the same key of libpq wins over these.

#include <chrono>

namespace pelorin {

// Data sent to the server and not acknowledged for this long ends the connection (libpq's
// tcp_user_timeout): a statement the server is still working on is not cut by it.
inline constexpr std::chrono::milliseconds kServerAnswerWait{30000};
// A connection without traffic for this long is probed (keepalives_idle; also the server's
// tcp_keepalives_idle for the desk's session)...
inline constexpr std::chrono::seconds kIdleProbeAfter{20};
// ...again after this long while a probe goes unanswered (keepalives_interval)...
inline constexpr std::chrono::seconds kIdleProbeEvery{5};
// ...and ended after this many unanswered probes (keepalives_count).
inline constexpr int kIdleProbes = 4;
// A connection being made that the server does not answer is given up after this long
// (connect_timeout).
inline constexpr std::chrono::seconds kServerConnectWait{10};

}  // namespace pelorin
