#pragma once
// What the program reports done must be on the disk, a power cut included. A file
// renamed into place may reach the disk by its name before its bytes do, and a new
// name may stay in memory while its folder is not synced. So every such step goes
// through here: a file's bytes are synced, then it is given its name, then the folder
// that gained the name is synced; only then may a row point to it or success be said.
// A folder made new is on the disk once its parent is synced (makeFolder).
// A finished file handed to the clerk in place of an earlier one takes these steps
// through FileHandOver.h, which keeps the earlier file until they are done.
// Small files written whole in one go (the settings file, the archive's check note) go
// through saveWhole (FileHandOver.h), which syncs their bytes before it renames them; their callers
// sync the folder after. A copy made only to be looked at (an attachment shown) needs no
// folder sync.
//
// Each step gives 0 when done, otherwise the system's error (errno). A file system
// that cannot sync a folder at all (it refuses with EINVAL, ENOTSUP or ENOSYS: some
// shared and FUSE folders) is taken as it is: the folder's sync counts as done, and the
// program's log says so once for that file system.

#include <QString>

#include <functional>

namespace pelorin::disk {

// A path as the system takes it.
QByteArray nativeName(const QString& path);
// Whether anything holds the name, a dangling link included (an error other than "no
// such file" counts as taken: nothing is put where it cannot be seen).
bool nameTaken(const QString& path);
// A link refused by the disk itself (a USB stick's FAT has none), not by this file.
bool linksRefused(int error);

// Writes all of `size` bytes to `fd`: 0, or the error of the write that stopped (EIO
// when the disk took nothing and said no more).
int writeWhole(int fd, const char* data, qint64 size);
// A new file `path` open for writing, in place of any file that a run that never ended
// left under that name (never through a link): 0 and its descriptor in `fd`, otherwise
// the system's error.
int createFile(const QString& path, int& fd);
// A new folder `folder`, its parent already there: the parent is synced, so that the
// folder is on the disk before anything is written into it. 0, otherwise the system's
// error (EEXIST when the name is taken); a folder whose parent's sync failed is taken
// back.
int makeFolder(const QString& folder);
// `folder` and the folders on its way, where missing, each made as by makeFolder (a
// folder already there costs nothing): 0, otherwise the first error, and the folders
// made by this call are taken back.
int makeFolders(const QString& folder);

// What the program makes inside a folder is as writable as that folder, as a shared
// repository's files are: where the folder's group (or everyone) may write, they may read
// and write every file made in it and enter and write every folder made in it, whatever the
// process's umask, so that the clerks of one group share a program folder. (A setgid
// folder gives its group to what is made in it: the system does that.) Every file and
// folder this layer makes or names (createFile, makeFolder, copyFile, replaceFile, and
// FileHandOver.h's) is made so; what other code makes in the program folder (an unpacked
// supply, a work folder, an archive file SQLite makes, the maker's PDF, a lock, the log)
// takes the same through SharedMaking.
class SharedMaking {
 public:
  // For what is made in `folder` (and in the folders made so below it).
  explicit SharedMaking(const QString& folder);
  // Whether the folder passes anything on: false for a folder only its owner writes.
  bool shares() const { return fileBits_ != 0; }
  // The file open as `fd`, or the file or folder `path`, just made: 0, or the system's error.
  int file(int fd) const;
  int made(const QString& path) const;

 private:
  unsigned fileBits_ = 0;
  unsigned folderBits_ = 0;
};

// The same for a file or folder `path` just made, by its own folder.
int shareMade(const QString& path);

// Where the one line about a file system that cannot sync folders goes (pelorin.log);
// nowhere until it is set. Each file system is told once to each log.
void setLogFile(const QString& file);

// Opened for writing where allowed: a share's client asks its server to flush only
// through a handle open for writing.
int syncFile(const QString& path);
int syncFolder(const QString& folder);
// Whether the file system of `folder` syncs folders: one sync is tried.
bool syncsFolders(const QString& folder);

// A descriptor held on a folder of the file system that a batch of files is written to,
// opened before the first of them. Linux tells a failed write-back to each descriptor
// open when it failed, once, and to none opened later: a sync through this one sees
// every failure since it was opened, whoever else synced meanwhile.
class FileSystemSync {
 public:
  explicit FileSystemSync(const QString& folder);
  ~FileSystemSync();
  FileSystemSync(const FileSystemSync&) = delete;
  FileSystemSync& operator=(const FileSystemSync&) = delete;

  // Every file and folder written on the file system since the descriptor was opened:
  // one call for the thousands of files of a supply.
  int sync();
  // The same as early work that nothing vouches on yet (a later sync does); its errors
  // count all the same.
  int writeAhead();

 private:
  int syncBy(bool told);
  QString folder_;
  int fd_ = -1;
  int openError_ = 0;
};

// `from` takes the name `to` in one step once its bytes are on the disk; the folder of
// `to` is synced after. A file already named `to` is replaced. The steps stop at the
// first that fails: `to` is untouched when the sync or the rename fails, and holds
// `from` when only the folder's sync failed.
int replaceFile(const QString& from, const QString& to);
// A second name `to` for the file `from` (a hard link); the folder of `to` is synced.
// A name already taken gives EEXIST. Should the folder's sync fail, the name is taken
// back.
int linkFile(const QString& from, const QString& to);
// The same without the folder's sync: for a name that only serves until a later step.
int linkUnsynced(const QString& from, const QString& to);
// A new file `to` holding the bytes of `from`, synced with its folder; a name already
// taken gives EEXIST. Nothing is left at `to` when it fails.
int copyFile(const QString& from, const QString& to);
// Renames, replacing any file named `to`, without syncing: for a step that another,
// synced later, makes durable.
int renameUnsynced(const QString& from, const QString& to);

// The steps as they are taken, for tests that check their order. The observer is
// called on whichever thread takes the step, after the step succeeded; an early write
// (WriteAhead) is not told. Neither hook is called under a lock of this layer: a hook
// may take disk steps of its own.
enum class Step { File, Folder, FileSystem, WriteAhead, Rename, Link, Copy };
using StepObserver = std::function<void(Step step, const QString& path, const QString& to)>;
// Installs `observer` (empty to remove it); returns the one it replaces.
StepObserver observeSteps(StepObserver observer);

// For tests: asked before each step is taken; a non-zero error fails the step with that
// errno as if the system had given it (EINVAL for a folder's sync: a file system that
// cannot). Installs `gate` (empty to remove it); returns the one it replaces.
using StepGate = std::function<int(Step step, const QString& path, const QString& to)>;
StepGate gateSteps(StepGate gate);

}  // namespace pelorin::disk
