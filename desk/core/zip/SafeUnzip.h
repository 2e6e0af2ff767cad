#pragma once
// Unpacking zips that come from outside. Every entry lands below the target folder,
// recreating the folders stored in the zip and overwriting files already there. An
// entry whose name is absolute, carries a drive letter or a ".." component (with '/'
// or '\' as separator), or that is a link or any other non-plain file, makes the
// whole zip fail before anything is written.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "desk/core/context/Outcome.h"

struct zip;  // libzip's zip_t

namespace pelorin {

struct ZipDiscard {
  void operator()(zip* archive) const;
};
using ZipReading = std::unique_ptr<zip, ZipDiscard>;

class SafeUnzip {
 public:
  // A zip opened for reading; empty, with the reason in Italian in `why`, when it won't open.
  static ZipReading open(const QString& zipPath, QString& why);

  // What is told of each file written: its path below the target (as relativePath
  // gives it) and the bytes its data takes in the zip (compressed; headers not counted).
  struct Written {
    const QString& relative;
    quint64 storedBytes;
  };
  // `afterEntry` runs after each file written (a window can stay painted meanwhile).
  // A file or folder that could not be made or written is told with the system's
  // reason (a full disk says what to do), named below `targetFolder` as given even when
  // a link on its way leads elsewhere.
  static Outcome extract(const QString& zipPath, const QString& targetFolder,
                         const std::function<void(const Written&)>& afterEntry = {});

  // The entry's path below the target ('\' read as '/', "." and empty parts
  // dropped), empty for the target itself; nothing when the name is unsafe.
  static std::optional<QString> relativePath(const QString& entryName);

  struct Entry {
    QString relative;  // as relativePath gives it
    bool folder;
  };
  // Entry `index` of an open zip, stored as `name`: nothing when extract would refuse
  // it (an unsafe name, a link or other non-plain file, a file without a name).
  static std::optional<Entry> checkEntry(zip* archive, quint64 index, const QString& name);
};

// A name that stays inside its folder when used as one file name: no '/', '\', ':' or
// NUL, and not "." or "..". Names from outside (supply identifiers, protocol numbers,
// plan names) are checked with it before they become paths.
bool isPlainFileName(const QString& name);

}  // namespace pelorin
