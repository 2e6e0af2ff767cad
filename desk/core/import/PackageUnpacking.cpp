#include "desk/core/import/PackageUnpacking.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "desk/core/context/DiskSync.h"
#include "desk/core/zip/SafeUnzip.h"

namespace pelorin {

namespace {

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

// The same zip whatever the letter case of its name.
QString key(const QString& zip) { return QDir::cleanPath(zip).toLower(); }

// Whether `file` is <base>.zip or <base>_<n>.zip, in any letter case.
bool isZipOf(const QString& file, const QString& base) {
  constexpr qsizetype kExtension = 4;
  if (file.size() < base.size() + kExtension || !file.startsWith(base, Qt::CaseInsensitive) ||
      !file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
    return false;
  const QStringView middle = QStringView(file).mid(base.size(), file.size() - base.size() - kExtension);
  if (middle.isEmpty()) return true;
  if (middle.size() < 2 || middle.front() != u'_') return false;
  return std::all_of(middle.begin() + 1, middle.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

PackageUnpacking::PackageUnpacking(std::vector<Package> packages, disk::FileSystemSync& ahead)
    : packages_(std::move(packages)), ahead_(ahead) {
  for (const Package& package : packages_)
    for (const QString& zip : packageZips(package.base)) {
      atStart_.insert(key(zip));
      totalBytes_ += QFileInfo(zip).size();
    }
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    run();  // no thread to spare: unpacked here and now
  }
  // The files must be on the disk before the supply's rows are committed: written there
  // while the unpacking goes on, the sync before the commit finds little left to do.
  try {
    writer_ = std::thread([this] { writeAheadWhileUnpacking(); });
  } catch (const std::system_error&) {
  }
}

PackageUnpacking::~PackageUnpacking() { finish(); }

int PackageUnpacking::finish() {
  if (thread_.joinable()) thread_.join();
  if (writer_.joinable()) writer_.join();
  return aheadError_;
}

// Once more after the last file is written. The first error met is kept: it fails the
// import whatever the sync before the commit is told.
void PackageUnpacking::writeAheadWhileUnpacking() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!finished_) changed_.wait_for(lock, std::chrono::milliseconds(250));
    // Read after the wait: a write begun once the last file is written covers them all.
    const bool last = finished_;
    lock.unlock();
    const int error = ahead_.writeAhead();
    if (error != 0 && aheadError_ == 0) aheadError_ = error;
    if (last) return;
    lock.lock();
  }
}

Outcome PackageUnpacking::waitFor(size_t count, ReadProgress* progress) {
  std::unique_lock lock(mutex_);
  while (unpacked_ < count && !failure_) {
    changed_.wait_for(lock, std::chrono::milliseconds(20));
    lock.unlock();
    report(progress);
    if (progress) progress->rowRead();  // a large file takes a while
    lock.lock();
  }
  const Outcome outcome = unpacked_ >= count ? Outcome::success() : *failure_;
  lock.unlock();
  report(progress);
  return outcome;
}

Outcome PackageUnpacking::failedAfterUnpacking(const Outcome& failure, ReadProgress* progress) {
  if (Outcome unpacked = waitFor(packages_.size(), progress); !unpacked) return unpacked;
  return failure;
}

int PackageUnpacking::permille() const {
  if (totalBytes_ <= 0) return 0;
  return int(std::min<qint64>(1000, unpackedBytes_.load(std::memory_order_relaxed) * 1000 / totalBytes_));
}

void PackageUnpacking::run() {
  const auto finish = qScopeGuard([this] {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  });
  for (size_t index = 0; index < packages_.size(); ++index) {
    Outcome outcome = Outcome::success();
    for (const QString& zip : packageZips(packages_[index].base)) {
      outcome = unpack(index, zip);
      if (!outcome) break;
    }
    const std::lock_guard lock(mutex_);
    if (outcome)
      ++unpacked_;
    else
      failure_ = outcome;
    changed_.notify_all();
    if (!outcome) return;
  }
}

Outcome PackageUnpacking::unpack(size_t index, const QString& zip) {
  const QString inside = QDir::cleanPath(packages_[index].target) + QLatin1Char('/');
  // The later packages whose zips may come out of this one.
  QStringList awaited;
  for (size_t later = index + 1; later < packages_.size(); ++later) {
    const QString base = QDir::cleanPath(packages_[later].base);
    if (base.startsWith(inside)) awaited.append(base);
  }
  const qint64 size = QFileInfo(zip).size();
  const qint64 share = atStart_.contains(key(zip)) ? size : held_.take(key(zip));
  qint64 counted = 0;
  const auto afterEntry = [&](const SafeUnzip::Written& written) {
    written_.fetch_add(1, std::memory_order_relaxed);
    if (size <= 0) return;
    const auto bytes = qint64(double(written.storedBytes) * double(share) / double(size));
    const qint64 part = std::clamp<qint64>(bytes, 0, share - counted);
    counted += part;
    if (!awaited.isEmpty() && written.relative.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
      const QString file = inside + written.relative;
      const bool later = std::any_of(awaited.begin(), awaited.end(),
                                     [&](const QString& base) { return isZipOf(file, base); });
      if (later && !atStart_.contains(key(file))) {
        held_[key(file)] += part;
        return;
      }
    }
    unpackedBytes_.fetch_add(part, std::memory_order_relaxed);
  };
  const Outcome outcome = SafeUnzip::extract(zip, packages_[index].target, afterEntry);
  // What no file counted (headers, folders) once the zip is all unpacked.
  if (outcome) unpackedBytes_.fetch_add(share - counted, std::memory_order_relaxed);
  return outcome;
}

void PackageUnpacking::report(ReadProgress* progress) {
  for (const qint64 written = written_.load(); reported_ < written; ++reported_)
    if (progress) progress->rowRead();
}

}  // namespace pelorin
