#pragma once
// A supply's packages, unpacked in order on a thread of their own while the calling
// thread reads the rows (creating the files is most of an import's time, and it does
// not go faster over more threads). Only the calling thread tells the progress, of the
// entries the other one counts. A package is <base>.zip, or else <base>_1.zip,
// <base>_2.zip ... while they exist; one with no zip at all unpacks nothing.
//
// How far the unpacking is goes by the bytes of the zips there at the start: each file
// written counts its entry's bytes. A package whose zip an earlier one holds (the plan
// zip inside the metric package) is not there at the start: its entry's bytes in the
// earlier package count as that zip is unpacked in turn.

#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/Outcome.h"
#include "desk/core/import/SupplyReaders.h"

namespace pelorin {

class PackageUnpacking {
 public:
  struct Package {
    QString base;  // of the package's zips
    QString target;
  };

  // The files go to the disk early through `ahead`, the descriptor that will vouch for
  // them before the commit (see finish()). A file or folder that could not be written
  // fails its package with the system's reason.
  PackageUnpacking(std::vector<Package> packages, disk::FileSystemSync& ahead);
  PackageUnpacking(const PackageUnpacking&) = delete;
  PackageUnpacking& operator=(const PackageUnpacking&) = delete;
  ~PackageUnpacking();

  // Once the first `count` packages are unpacked: the failure of the first of them that
  // failed. The progress hears of the entries written meanwhile.
  Outcome waitFor(size_t count, ReadProgress* progress);

  // A failure of the calling thread is the one to tell when the unpacking, which
  // one at a time would have come first, went well.
  Outcome failedAfterUnpacking(const Outcome& failure, ReadProgress* progress);

  // Once the unpacking and the early writes have ended: the first error those writes
  // met, 0 when none. The descriptor told it once and will not tell it again, so it
  // counts as a failed sync of the supply.
  int finish();

  // How much is unpacked, in thousandths, rising; any thread may ask.
  int permille() const;

 private:
  void run();
  void writeAheadWhileUnpacking();
  Outcome unpack(size_t package, const QString& zip);
  void report(ReadProgress* progress);

  const std::vector<Package> packages_;
  qint64 totalBytes_ = 0;  // of the zips there at the start
  QSet<QString> atStart_;  // those zips
  // Bytes of entries that are a later package's zip, by that zip (see key()); only
  // the unpacking thread uses it.
  QHash<QString, qint64> held_;
  std::atomic<qint64> unpackedBytes_{0};
  std::atomic<qint64> written_{0};
  qint64 reported_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t unpacked_ = 0;
  std::optional<Outcome> failure_;
  bool finished_ = false;
  // Opened before the first file is written, so that its syncs see every failed write.
  disk::FileSystemSync& ahead_;
  int aheadError_ = 0;  // only the writer thread, until it is joined
  std::thread thread_;
  std::thread writer_;
};

}  // namespace pelorin
