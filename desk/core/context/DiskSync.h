#pragma once
// What the program reports done must be on the disk, a power cut included. A file
// renamed into place may reach the disk by its name before its bytes do, and a new
// name may stay in memory while its folder is not synced. So every such step goes
// through here: a file's bytes are synced, then it is given its name, then the folder
// that gained the name is synced; only then may a row point to it or success be said.
//
// Each function gives 0 when done, otherwise the system's error (errno).

#include <QString>

#include <functional>

namespace pelorin::disk {

int syncFile(const QString& path);
int syncFolder(const QString& folder);
// Every file and folder written on the file system that holds `path`: one call for
// the thousands of files of a supply.
int syncFileSystem(const QString& path);

// Writes to the disk what is waiting on the file system that holds `path`, as early
// work that nothing vouches on yet (a later sync does): not told to the observer.
int writeAhead(const QString& path);

// `from` takes the name `to` in one step once its bytes are on the disk; the folder of
// `to` is synced after. A file already named `to` is replaced.
int replaceFile(const QString& from, const QString& to);
// A second name `to` for the file `from` (a hard link); the folder of `to` is synced.
int linkFile(const QString& from, const QString& to);
// Renames without syncing: for a step that another, synced later, makes durable.
int renameFile(const QString& from, const QString& to);

// The steps as they are taken, for tests that check their order. The observer is
// called on whichever thread takes the step, after the step succeeded.
enum class Step { File, Folder, FileSystem, Rename, Link };
using StepObserver = std::function<void(Step step, const QString& path, const QString& to)>;
// Installs `observer` (empty to remove it); returns the one it replaces.
StepObserver observeSteps(StepObserver observer);

}  // namespace pelorin::disk
