#pragma once
// A hidden work folder of a backup or a restore: a name that starts with the job's prefix
// followed by six random characters, made new in a folder of the program's, removed with
// what it holds when the job ends. One a killed job left is recognised by its name at the
// next start (LeftoverCleanup) and removed then.

#include <QLatin1String>
#include <QString>

namespace pelorin {

// The prefixes: a restore's (beside the archive file, or in the program folder when the
// archive is on a server) and a backup's copy of a server's archive (in the program folder).
inline constexpr QLatin1String kRestoreWork{".ripristino-"};
inline constexpr QLatin1String kServerBackupWork{".salvataggio-"};

class WorkFolder {
 public:
  // In `parent` (with or without a trailing slash).
  WorkFolder(const QString& parent, QLatin1String prefix);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  bool made() const { return !path_.isEmpty(); }
  // The system's error when it could not be made.
  int error() const { return error_; }
  QString filePath(const QString& name) const;

 private:
  QString path_;
  int error_ = 0;
};

}  // namespace pelorin
