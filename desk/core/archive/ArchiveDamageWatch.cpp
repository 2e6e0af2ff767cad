/*
 * Hooks SQLite's global error log before main. On every damage code it removes the check note
 * beside each watched archive, then tells listeners unless the damage was expected on this thread
 * or no archive is watched. reportCount numbers the reports; toldUpTo is the highest number
 * already shown to the clerk. A queued call tells only while its report is above toldUpTo, then
 * raises toldUpTo to every report so far, so a burst is told once. One mutex guards files and
 * listeners for the log callback and the static calls alike.
 */
#include "desk/core/archive/ArchiveDamageWatch.h"

#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <sqlite3.h>

#include <atomic>
#include <vector>

#include "desk/core/archive/ArchiveCheckMark.h"
#include "desk/core/archive/ArchiveErrorCode.h"
#include "desk/core/archive/ArchiveFolderSync.h"

namespace pelorin {

namespace {

struct Listener {
  QPointer<QObject> context;
  std::function<void()> tell;
};

struct Watch {
  QMutex mutex;
  QStringList files;
  std::vector<Listener> listeners;
};

Watch& state() {
  static Watch* w = new Watch;  // never freed: SQLite may log until the very end
  return *w;
}

std::atomic<quint64> reportCount{0};
std::atomic<quint64> toldUpTo{0};
// Counts the nested Expected guards alive on this thread; only that thread's damage is silenced.
thread_local int expectedDepth = 0;

void onLog(void*, int code, const char*) {
  if (!isArchiveDamage(code)) return;
  // Numbered before the lock is taken, so concurrent reports still get distinct numbers.
  const quint64 report = ++reportCount;
  Watch& w = state();
  QMutexLocker lock(&w.mutex);
  // Notes are removed whether or not the damage was expected.
  for (const QString& file : w.files) QFile::remove(ArchiveCheckMark::markFile(file));
  if (expectedDepth > 0 || w.files.isEmpty()) {
    // A check or repair says what it found itself.
    quint64 told = toldUpTo.load();
    // The loop only raises toldUpTo and never lowers it when another thread already went further.
    while (told < report && !toldUpTo.compare_exchange_weak(told, report)) {
    }
    return;
  }
  for (const Listener& l : w.listeners) {
    // Listeners whose context is gone are skipped here; only stopListening removes them.
    if (!l.context) continue;
    const auto tell = l.tell;
    QMetaObject::invokeMethod(
        l.context.data(),
        [tell, report] {
          // For example, reports 3 and 4 both queued: the call for 3 sets toldUpTo to 4 and tells,
          // and the call for 4 then returns silently.
          if (toldUpTo.load() >= report) return;
          toldUpTo = reportCount.load();
          tell();
        },
        Qt::QueuedConnection);
  }
}

// Before main: SQLite takes a log only before its first use. Routing the folder syncs
// is a use, so it comes after, here, where the order is sure.
const bool hooked = sqlite3_config(SQLITE_CONFIG_LOG, &onLog, nullptr) == SQLITE_OK;
// Namespace-scope variables in one file initialise in order of declaration, so the hook is in
// place before this first use of SQLite.
[[maybe_unused]] const bool routed = routeArchiveFolderSyncs();

}  // namespace

void ArchiveDamageWatch::watch(const QString& archiveFile) {
  Watch& w = state();
  QMutexLocker lock(&w.mutex);
  w.files << archiveFile;
}

void ArchiveDamageWatch::unwatch(const QString& archiveFile) {
  Watch& w = state();
  QMutexLocker lock(&w.mutex);
  w.files.removeOne(archiveFile);
}

quint64 ArchiveDamageWatch::reports() { return reportCount.load(); }

// False when sqlite3_config refused the log.
bool ArchiveDamageWatch::active() { return hooked; }

void ArchiveDamageWatch::told() {
  quint64 report = reportCount.load();
  quint64 told = toldUpTo.load();
  while (told < report && !toldUpTo.compare_exchange_weak(told, report)) {
  }
}

void ArchiveDamageWatch::listen(QObject* context, std::function<void()> tell) {
  Watch& w = state();
  QMutexLocker lock(&w.mutex);
  w.listeners.push_back({context, std::move(tell)});
}

void ArchiveDamageWatch::stopListening(QObject* context) {
  Watch& w = state();
  QMutexLocker lock(&w.mutex);
  std::erase_if(w.listeners, [context](const Listener& l) { return !l.context || l.context == context; });
}

ArchiveDamageWatch::Expected::Expected() { ++expectedDepth; }
ArchiveDamageWatch::Expected::~Expected() { --expectedDepth; }

}  // namespace pelorin
