#include "support/DiskSteps.h"

#include <QDir>

#include "support/RecordingMessages.h"

namespace pelorin::test {

DiskSteps::DiskSteps(QString root) : root_(QDir::cleanPath(std::move(root))) {
  replaced_ = disk::observeSteps([this](disk::Step step, const QString& path, const QString& to) {
    QString line;
    switch (step) {
      case disk::Step::File: line = QStringLiteral("file ") + shown(path); break;
      case disk::Step::Folder: line = QStringLiteral("folder ") + shown(path); break;
      case disk::Step::FileSystem: line = QStringLiteral("filesystem ") + shown(path); break;
      case disk::Step::Rename: line = QStringLiteral("rename %1 -> %2").arg(shown(path), shown(to)); break;
      case disk::Step::Link: line = QStringLiteral("link %1 -> %2").arg(shown(path), shown(to)); break;
    }
    note(line);
    if (afterStep) afterStep(step, path);
  });
}

DiskSteps::~DiskSteps() { disk::observeSteps(std::move(replaced_)); }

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
    from = all.indexOf(line, from);
    if (from < 0) return false;
    ++from;
  }
  return true;
}

}  // namespace pelorin::test
