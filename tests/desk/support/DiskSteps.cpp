/*
 * Records each disk step as a text line and can make chosen steps fail. The constructor installs
 * an observer and a gate in the disk layer and keeps the ones they replace, which the destructor
 * puts back in reverse order. The observer notes the step's line and then calls afterStep. The
 * gate looks up the fault list. One mutex guards both the lines and the faults, since steps may
 * arrive on other threads.
 */
#include "support/DiskSteps.h"

#include <QDir>

#include "support/RecordingMessages.h"

namespace pelorin::test {

DiskSteps::DiskSteps(QString root) : root_(QDir::cleanPath(std::move(root))) {
  replaced_ = disk::observeSteps([this](disk::Step step, const QString& path, const QString& to) {
    // The step's line is noted before afterStep runs, so anything afterStep notes follows it.
    note(line(step, path, to));
    if (afterStep) afterStep(step, path);
  });
  replacedGate_ = disk::gateSteps(
      [this](disk::Step step, const QString& path, const QString& to) { return refusal(step, path, to); });
}

DiskSteps::~DiskSteps() {
  disk::gateSteps(std::move(replacedGate_));
  disk::observeSteps(std::move(replaced_));
}

QString DiskSteps::line(disk::Step step, const QString& path, const QString& to) const {
  switch (step) {
    case disk::Step::File: return QStringLiteral("file ") + shown(path);
    case disk::Step::Folder: return QStringLiteral("folder ") + shown(path);
    case disk::Step::FileSystem: return QStringLiteral("filesystem ") + shown(path);
    case disk::Step::WriteAhead: return QStringLiteral("writeahead ") + shown(path);
    case disk::Step::Rename: return QStringLiteral("rename %1 -> %2").arg(shown(path), shown(to));
    case disk::Step::Link: return QStringLiteral("link %1 -> %2").arg(shown(path), shown(to));
    case disk::Step::Copy: return QStringLiteral("copy %1 -> %2").arg(shown(path), shown(to));
  }
  return {};
}

void DiskSteps::failStep(disk::Step step, int error, const QString& where, int times) {
  std::lock_guard<std::mutex> hold(lock_);
  faults_.push_back({step, error, where, times});
}

void DiskSteps::failSteps(const QList<Fault>& faults) {
  for (const Fault& fault : faults) failStep(fault.step, fault.error, QString::fromUtf8(fault.where));
}

void DiskSteps::failStepsAfterRename(const char* trigger, const QList<Fault>& faults) {
  if (!*trigger) {
    failSteps(faults);
    return;
  }
  // Overwrites any earlier afterStep. The faults are copied into the callback, and armed makes
  // them fire only on the first matching rename.
  afterStep = [this, ending = QString::fromUtf8(trigger), faults, armed = false](
                  disk::Step step, const QString& path) mutable {
    if (armed || step != disk::Step::Rename || !path.endsWith(ending)) return;
    armed = true;
    failSteps(faults);
  };
}

// The first fault of this kind with times left wins and returns its error; 0 lets the step go
// ahead. A count of 1 drops to 0 and is then skipped; -1 is never decremented, so it never runs
// out.
int DiskSteps::refusal(disk::Step step, const QString& path, const QString& to) {
  int error = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (Refusal& fault : faults_) {
      if (fault.step != step || fault.times == 0) continue;
      // An empty where matches every path.
      if (!fault.where.isEmpty() && !path.contains(fault.where) && !to.contains(fault.where)) continue;
      if (fault.times > 0) --fault.times;
      error = fault.error;
      break;
    }
  }
  // note() takes the lock itself, so it must run after the scope above has released it; the mutex
  // is not recursive.
  if (error != 0) note(QStringLiteral("failed ") + line(step, path, to));
  return error;
}

// With root "/tmp/r", "/tmp/r/dati" becomes "~/dati", while "/tmp/rx" stays whole because of the
// slash check.
QString DiskSteps::shown(const QString& path) const {
  const QString clean = QDir::cleanPath(path);
  if (clean == root_) return QStringLiteral("~");
  if (clean.startsWith(root_ + u'/')) return u'~' + clean.mid(root_.size());
  return clean;
}

QStringList DiskSteps::lines() const {
  std::lock_guard<std::mutex> hold(lock_);
  return lines_;
}

void DiskSteps::note(const QString& line) {
  std::lock_guard<std::mutex> hold(lock_);
  lines_ << line;
}

void DiskSteps::noteBoxes(RecordingMessages& messages) {
  messages.onBox = [this](const RecordingMessages::Box& box) {
    note(QStringLiteral("box ") + box.text.section(u'\r', 0, 0));
  };
}

int DiskSteps::at(const QString& line) const { return int(lines().indexOf(line)); }

bool DiskSteps::inOrder(const QStringList& expected) const {
  const QStringList all = lines();
  qsizetype from = 0;
  for (const QString& line : expected) {
    // Each expected line is searched only after the previous match. Expecting a, b in the lines b,
    // a, b finds a at 1 and b at 2, so the result is true.
    from = all.indexOf(line, from);
    if (from < 0) return false;
    ++from;
  }
  return true;
}

}  // namespace pelorin::test
