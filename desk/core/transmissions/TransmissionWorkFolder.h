#pragma once
// Where a transmission's files are written before they are zipped: a folder below
// trasmissioni/ named after the moment it was made, gone with this. The clerk knows
// only trasmissioni/ and the zip, so a failure in it is told by those two.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include "desk/core/context/Outcome.h"

namespace pelorin {

class TransmissionWorkFolder {
 public:
  TransmissionWorkFolder(QString trasmissioni, const QDateTime& now, QString zipName);
  ~TransmissionWorkFolder();
  TransmissionWorkFolder(const TransmissionWorkFolder&) = delete;
  TransmissionWorkFolder& operator=(const TransmissionWorkFolder&) = delete;

  Outcome make();

  QString path() const { return path_; }
  QString file(const QString& name) const;

  // A create or a write in the folder failed with `error`.
  Outcome failed(int error) const;

  // The new file `name` in the folder, open in `file` for writing; as writable as the
  // folder (another clerk's desk may clean it up after a run that never ended).
  Outcome create(const QString& name, QFile& file) const;
  Outcome save(const QString& name, const QByteArray& data) const;

  // What a transmission killed while it wrote leaves in trasmissioni/: its work folders
  // and its partial zips. Finished zips, links and anything else stay.
  static void removeStaleWork(const QString& trasmissioni);

 private:
  static constexpr int kLaterNames = 30;

  QString pathAt(int seconds) const;

  QString trasmissioni_;
  QDateTime now_;
  QString path_;
  QString zipName_;
  bool made_ = false;
};

}  // namespace pelorin
