#pragma once
// A supply's packages, unpacked in order on a thread of their own while the calling
// thread reads the rows (creating the files is most of an import's time, and it does
// not go faster over more threads). Only the calling thread tells the progress, of the
// entries the other one counts. A package is <base>.zip, or else <base>_1.zip,
// <base>_2.zip ... while they exist; one with no zip at all unpacks nothing.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "desk/core/Outcome.h"
#include "desk/core/SupplyReaders.h"

namespace pelorin {

class PackageUnpacking {
 public:
  struct Package {
    QString base;  // of the package's zips
    QString target;
  };

  // `writeError` receives the system's error of a write that failed (read it once
  // this object is gone).
  PackageUnpacking(std::vector<Package> packages, int& writeError);
  PackageUnpacking(const PackageUnpacking&) = delete;
  PackageUnpacking& operator=(const PackageUnpacking&) = delete;
  ~PackageUnpacking();

  // Once the first `count` packages are unpacked: the failure of the first of them that
  // failed. The progress hears of the entries written meanwhile.
  Outcome waitFor(size_t count, ReadProgress* progress);

  // A failure of the calling thread is the one to tell when the unpacking, which
  // one at a time would have come first, went well.
  Outcome failedAfterUnpacking(const Outcome& failure, ReadProgress* progress);

 private:
  void run();
  void report(ReadProgress* progress);

  const std::vector<Package> packages_;
  std::atomic<qint64> written_{0};
  qint64 reported_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t unpacked_ = 0;
  std::optional<Outcome> failure_;
  int& writeError_;
  std::thread thread_;
};

}  // namespace pelorin
