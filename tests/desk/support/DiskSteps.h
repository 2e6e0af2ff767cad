#pragma once
// The disk's sync steps as the program takes them, one line each, with what the test
// notes between them (a box shown, a commit about to run), so that a test can check
// their order: the file synced, then named, then its folder synced, then success said.
// Paths below `root` are written from "~". It can also make a step fail, as a disk would.

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

#include "desk/core/context/DiskSync.h"

namespace pelorin::test {

class RecordingMessages;

class DiskSteps {
 public:
  explicit DiskSteps(QString root);
  ~DiskSteps();
  DiskSteps(const DiskSteps&) = delete;
  DiskSteps& operator=(const DiskSteps&) = delete;

  // "file ~/a", "folder ~/dati", "filesystem ~/FORNITURE/X", "rename ~/a -> ~/b", "link ~/a -> ~/b".
  QStringList lines() const;
  void note(const QString& line);
  // Notes every box as "box <its first line>".
  void noteBoxes(RecordingMessages& messages);
  // Runs after each step is recorded, on the thread that took it.
  std::function<void(disk::Step, const QString& path)> afterStep;

  // The next `times` steps of kind `step` whose path or target holds `where` (any,
  // when empty) fail with `error` instead of being taken; -1 times for all of them.
  // Each is recorded as "failed <its line>".
  void failStep(disk::Step step, int error, const QString& where = QString(), int times = 1);
  // A case of a table of failures: the steps to fail once each.
  struct Fault {
    disk::Step step;
    int error;
    const char* where;
  };
  void failSteps(const QList<Fault>& faults);
  // The same, once a file whose name ends with `trigger` has been renamed (at once when
  // `trigger` is empty). Takes afterStep.
  void failStepsAfterRename(const char* trigger, const QList<Fault>& faults);

  // Where `line` stands; -1 when it is not there.
  int at(const QString& line) const;
  // Whether the lines hold `expected` in this order, other lines between them allowed.
  bool inOrder(const QStringList& expected) const;

 private:
  QString shown(const QString& path) const;
  QString line(disk::Step step, const QString& path, const QString& to) const;
  int refusal(disk::Step step, const QString& path, const QString& to);

  struct Refusal {
    disk::Step step;
    int error;
    QString where;
    int times;
  };

  QString root_;
  mutable std::mutex lock_;
  QStringList lines_;
  std::vector<Refusal> faults_;
  disk::StepObserver replaced_;
  disk::StepGate replacedGate_;
};

}  // namespace pelorin::test
