/*
 * Unpacks packages in order on a worker thread, or inline when no thread can be made. Each
 * extracted entry bumps an atomic counter. Under the mutex, each finished package raises
 * `unpacked_`; the first failure is stored and ends the run. The calling thread polls in
 * `waitFor`, turning the counter into progress calls. The destructor joins the thread.
 */
#include "desk/core/PackageUnpacking.h"

#include <QStringList>

#include <chrono>
#include <system_error>

#include "desk/core/SafeUnzip.h"

namespace pelorin {

namespace {

// A whole `<base>.zip` wins over any parts. Otherwise parts are taken from _1 up to the first one
// missing: with _1 and _2 present and _3 absent there are two parts, and a _4 is never seen.
QStringList packageZips(const QString& base) {
  const QString whole = existingFileNoCase(base + QStringLiteral(".zip"));
  if (!whole.isEmpty()) return {whole};
  QStringList parts;
  for (int n = 1;; ++n) {
    const QString part = existingFileNoCase(base + QStringLiteral("_%1.zip").arg(n));
    if (part.isEmpty()) return parts;
    parts.append(part);
  }
}

}  // namespace

PackageUnpacking::PackageUnpacking(std::vector<Package> packages, int& writeError)
    : packages_(std::move(packages)), writeError_(writeError) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // Run inline, so every package is already unpacked or failed when the constructor returns, and
    // `waitFor` returns without waiting.
    run();  // no thread to spare: unpacked here and now
  }
}

PackageUnpacking::~PackageUnpacking() {
  if (thread_.joinable()) thread_.join();
}

Outcome PackageUnpacking::waitFor(size_t count, ReadProgress* progress) {
  std::unique_lock lock(mutex_);
  while (unpacked_ < count && !failure_) {
    // The timeout wakes the loop even without a notify, so progress keeps moving. The lock is
    // dropped around the progress calls so the worker is never held up by them.
    changed_.wait_for(lock, std::chrono::milliseconds(20));
    lock.unlock();
    report(progress);
    if (progress) progress->rowRead();  // a large file takes a while
    lock.lock();
  }
  // Success wins once enough packages are done, even if a later one failed: with count 2 and the
  // third failing, this returns success.
  const Outcome outcome = unpacked_ >= count ? Outcome::success() : *failure_;
  lock.unlock();
  report(progress);
  return outcome;
}

Outcome PackageUnpacking::failedAfterUnpacking(const Outcome& failure, ReadProgress* progress) {
  if (Outcome unpacked = waitFor(packages_.size(), progress); !unpacked) return unpacked;
  return failure;
}

void PackageUnpacking::run() {
  const auto count = [this] { written_.fetch_add(1, std::memory_order_relaxed); };
  for (const Package& package : packages_) {
    Outcome outcome = Outcome::success();
    int writeError = 0;
    for (const QString& zip : packageZips(package.base)) {
      outcome = SafeUnzip::extract(zip, package.target, count, &writeError);
      if (!outcome) break;
    }
    const std::lock_guard lock(mutex_);
    if (outcome) {
      ++unpacked_;
    } else {
      failure_ = outcome;
      // The error is copied under the lock. The caller reads it only after the join.
      writeError_ = writeError;
    }
    changed_.notify_all();
    // After the first failure no later package is touched.
    if (!outcome) return;
  }
}

void PackageUnpacking::report(ReadProgress* progress) {
  // One `rowRead` per entry written since the last report. `reported_` is used only by the calling
  // thread.
  for (const qint64 written = written_.load(); reported_ < written; ++reported_)
    if (progress) progress->rowRead();
}

}  // namespace pelorin
