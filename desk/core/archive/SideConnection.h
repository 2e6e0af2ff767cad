#pragma once
// A connection of its own to an archive file, beside the archive's: the check of a file
// unpacked from a backup, the copy of a server's rows, a rebuilt archive, the structure
// read in memory, the install. Its name is unique in the program, so that two of them
// never meet; it is closed and removed with this object, which must outlive every query,
// transaction and handle taken from db().

#include <QLatin1String>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace pelorin {

class SideConnection {
 public:
  enum class Mode { ReadWrite, ReadOnly };

  // To `file` (":memory:" for a database in memory), not yet open. `purpose` starts its
  // name, for whoever reads Qt's warnings.
  explicit SideConnection(const QString& file, Mode mode = Mode::ReadWrite,
                          QLatin1String purpose = QLatin1String("side"));
  ~SideConnection();
  SideConnection(const SideConnection&) = delete;
  SideConnection& operator=(const SideConnection&) = delete;

  QSqlDatabase db() const;
  // Opens it. A file the open makes is as writable as its folder (disk::SharedMaking), and
  // so are the journals SQLite makes beside it, which take the file's permissions. The
  // error, none when open.
  QSqlError open() const;

 private:
  QString name_;
};

}  // namespace pelorin
