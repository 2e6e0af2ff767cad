#pragma once
// SQLite reports every error it meets through its log, whoever ran the statement and
// whatever the caller did with the error afterwards. Damage (a malformed page, a file
// that is not a database) met at any moment drops the check note of every archive
// open at the time, so the next start checks every table, and is told to the clerk
// once by whoever listens. Damage met by the checks and repairs themselves is
// expected: the note goes all the same, but no one is told.

#include <QObject>
#include <QString>
#include <functional>

namespace pelorin {

class ArchiveDamageWatch {
 public:
  // An archive connected or disconnected (the note beside it is dropped on damage).
  static void watch(const QString& archiveFile);
  static void unwatch(const QString& archiveFile);

  // How many damage reports SQLite made since the program started.
  static quint64 reports();
  // Whether SQLite took the hook (it must come before SQLite's first use).
  static bool active();

  // The clerk was shown a damage text for every report so far: listeners stay silent.
  // A box's archive text comes from archiveFailureMessage or archiveFailureCause
  // (ArchiveErrorText.h), which call this.
  static void told();

  // `tell` runs on `context`'s thread after damage met outside a check or repair, and
  // not yet told; it stops when `context` is gone or calls stopListening.
  static void listen(QObject* context, std::function<void()> tell);
  static void stopListening(QObject* context);

  // While one lives on a thread, damage met there is expected.
  class Expected {
   public:
    Expected();
    ~Expected();
    Expected(const Expected&) = delete;
    Expected& operator=(const Expected&) = delete;
  };
};

}  // namespace pelorin
