#pragma once
// Looking at what a test wrote, below its own folders only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace pelorin::test {

// Every file below `folder` (hidden ones and links too), relative to it, sorted.
QStringList filesBelow(const QString& folder);

// True when `folder` holds nothing at all, hidden entries included.
bool holdsNothing(const QString& folder);

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString& path);

// Writes `bytes` as the whole file; the test fails when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

// The files right in `folder` (hidden ones too), sorted by name.
QStringList filesIn(const QString& folder);

// The permission bits of `path` (with setuid, setgid and sticky), 0 when it cannot be read.
mode_t modeOf(const QString& path);

// The process's umask set to `mask` while this lives (the processes started meanwhile take it).
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(before_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t before_;
};

}  // namespace pelorin::test
