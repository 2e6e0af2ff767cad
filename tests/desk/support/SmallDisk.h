#pragma once
// A disk truly full: a file system of `bytes` mounted on `folder` for the test's time,
// where a write past its room fails with ENOSPC as on an office's full disk. What the
// folder held is hidden while it is mounted, so a test mounts it before it fills it.
// Mounting needs the rights of root; without them ok() is false and why() says so.
// `entries`, when given, bounds the files and folders it can hold, its own folder
// included: one more fails with ENOSPC as well.

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace pelorin::test {

class SmallDisk {
 public:
  SmallDisk(const QString& folder, qint64 bytes, qint64 entries = 0) : folder_(QFile::encodeName(folder)) {
    QDir().mkpath(folder);
    QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (entries > 0) options += ",nr_inodes=" + QByteArray::number(entries);
    ok_ =
        ::mount("pelorin-test", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    if (!ok_)
      why_ = QStringLiteral("a small disk could not be mounted: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  ~SmallDisk() {
    if (ok_) ::umount2(folder_.constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ok() const { return ok_; }
  const QString& why() const { return why_; }

  // Fills the disk with a file `name` until no more than `room` bytes are left.
  bool fillLeaving(const QString& name, qint64 room) const {
    QFile filler(QDir(QFile::decodeName(folder_)).filePath(name));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    return room == 0 || filler.resize(qMax<qint64>(0, filler.size() - room));
  }

 private:
  QByteArray folder_;
  bool ok_ = false;
  QString why_;
};

}  // namespace pelorin::test
