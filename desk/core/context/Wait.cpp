#include "desk/core/context/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>

namespace pelorin {

void waitSeconds(unsigned seconds) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::seconds(seconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void runAside(const std::function<void(const ProgressSink& reached)>& work, const ProgressSink& progress) {
  // Values cross to this thread as queued calls on `here`, so they arrive in order and
  // before the thread's end, which is queued after them.
  QObject here;
  std::atomic<int> latest{-1};
  int shown = -1;
  const auto show = [&](int value) {
    if (value == shown) return;
    shown = value;
    if (progress) progress(value);
  };
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    int last = -1;
    const ProgressSink reached = [&](int value) {
      if (value == last) return;
      last = value;
      latest.store(value);
      QMetaObject::invokeMethod(
          &here, [&show, value] { show(value); }, Qt::QueuedConnection);
    };
    try {
      work(reached);
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  thread->start();
  loop.exec();
  thread->wait();
  // Anything still queued goes with `here`; the last value is told all the same.
  if (latest.load() >= 0) show(latest.load());
  if (failure) std::rethrow_exception(failure);
}

EventPump::EventPump(int intervalMs) : intervalMs_(intervalMs) { since_.start(); }

void EventPump::operator()() {
  if (since_.elapsed() < intervalMs_) return;
  QCoreApplication::processEvents();
  since_.restart();
}

}  // namespace pelorin
