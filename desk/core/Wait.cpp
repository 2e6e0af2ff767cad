/*
 * Runs a local event loop until a single-shot timer quits it.
 */
#include "desk/core/Wait.h"

#include <QEventLoop>
#include <QTimer>

namespace pelorin {

void waitSeconds(unsigned seconds) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::seconds(seconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace pelorin
