#pragma once
// The program's log (pelorin.log in the program folder): what the program did to the
// archive on its own, such as a repair at start that lost nothing and so told no one;
// each start, and a start refused with its cause; the cause of a lock refused (which
// desk's session holds it); and the server's own text of every archive error the clerk
// is shown in Italian (ArchiveErrorText.h).

#include <QString>
#include <QStringList>

namespace pelorin {

class ProgramLog {
 public:
  explicit ProgramLog(QString file) : file_(std::move(file)) {}

  // Adds the lines with the time in front; a log that cannot be written is no reason
  // to stop the work it records.
  void append(const QStringList& lines) const;

  static QString fileIn(const QString& programFolder);

 private:
  QString file_;
};

}  // namespace pelorin
