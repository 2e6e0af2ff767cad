/*
 * Snapshots one folder's files, each with its bytes, and replays a snapshot into another folder.
 * When a file shares device and inode with an entry listed earlier in the same cut, it stores that
 * entry's index in place of bytes, so replay can recreate it as a hard link. After a copy step,
 * take() also appends a second cut in which the files new since the previous cut are halved.
 */
#include "support/DiskCuts.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace pelorin::test {

DiskCuts::DiskCuts(QString folder) : folder_(std::move(folder)) {}

void DiskCuts::take(disk::Step step, const QString& line) {
  Cut cut{line, {}};
  QList<std::pair<dev_t, ino_t>> seen;
  const QDir dir(folder_);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    struct stat st {};
    if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0) continue;
    // -1 on first sighting. Positions in seen match positions in cut.files, because a file whose
    // lstat fails is skipped before either list grows.
    const int earlier = int(seen.indexOf({st.st_dev, st.st_ino}));
    seen.append({st.st_dev, st.st_ino});
    QFile f(dir.filePath(name));
    cut.files.append({name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), earlier});
  }
  cuts_.append(cut);
  if (step != disk::Step::Copy || cuts_.size() < 2) return;
  // The copy is the file the cut before did not hold.
  const Cut& before = cuts_[cuts_.size() - 2];
  Cut half = cut;
  half.after += QStringLiteral(" (cut in half)");
  for (File& file : half.files) {
    const bool fresh = std::none_of(before.files.cbegin(), before.files.cend(),
                                    [&](const File& old) { return old.name == file.name; });
    // Only a name absent from the previous cut, and not a second name, is halved: a 10-byte copy
    // keeps 5 bytes.
    if (fresh && file.sameAs < 0) file.bytes.truncate(file.bytes.size() / 2);
  }
  cuts_.append(half);
}

void DiskCuts::playBack(const Cut& cut, const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    QFile::remove(dir.filePath(name));
  for (const File& file : cut.files) {
    const QString path = dir.filePath(file.name);
    // sameAs always points to an earlier entry, which has already been written, so the link has a
    // target.
    if (file.sameAs >= 0) {
      ::link(QFile::encodeName(dir.filePath(cut.files[file.sameAs].name)).constData(),
             QFile::encodeName(path).constData());
      continue;
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(file.bytes);
  }
}

}  // namespace pelorin::test
