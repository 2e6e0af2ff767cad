#pragma once
// Writes a new zip from files on disk, each stored under a plain name at the top level
// and deflated at the highest level. The zip appears under its name only once it is
// complete and on the disk: an earlier zip of that name is kept when a step fails
// (disk::handOver).

#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

class ZipWriter {
 public:
  // `where` says who chose the zip's folder: a failure's advice depends on it (a backup
  // goes where the clerk chose; the program's own zips pass ProgramFolder).
  explicit ZipWriter(QString zipPath, WrittenTo where = WrittenTo::ChosenPlace);

  void addFile(const QString& sourcePath, const QString& entryName);

  // On failure `error` holds the Italian text for the user and nothing is left behind.
  // `progress`, when given, hears the total percentage done while the files go in.
  bool write(QString* error, const std::function<void(int)>& progress = {});

 private:
  QString zipPath_;
  WrittenTo where_;
  std::vector<std::pair<QString, QString>> files_;  // source path, entry name
};

}  // namespace pelorin
