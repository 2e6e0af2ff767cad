#pragma once
// The files of one folder as a power cut would leave them at each step the program
// takes on the disk: taken after every step DiskSteps records (hooked to its afterStep),
// and once more when the test says so. A second name of a file stays a second name of
// it, so that a link is still a link once played back. After a copy, its new file is
// also taken cut in half: its bytes need not have reached the disk yet. A test plays
// each cut back into a folder of its own, as the next start would find the disk.

#include <QByteArray>
#include <QList>
#include <QString>

#include "desk/core/context/DiskSync.h"

namespace pelorin::test {

class DiskCuts {
 public:
  explicit DiskCuts(QString folder);

  struct File {
    QString name;
    QByteArray bytes;
    int sameAs = -1;  // the earlier file of the cut it is a second name of
  };
  struct Cut {
    QString after;  // the step it follows, as DiskSteps writes it
    QList<File> files;
  };

  // Takes a cut after `step` (for DiskSteps::afterStep: `line` is its last line).
  void take(disk::Step step, const QString& line);
  const QList<Cut>& cuts() const { return cuts_; }

  // `cut`'s files written into `folder`, which is emptied of files first.
  static void playBack(const Cut& cut, const QString& folder);

 private:
  QString folder_;
  QList<Cut> cuts_;
};

}  // namespace pelorin::test
