#pragma once
// The desk's start, one sequence for the program and for the tests that start a desk:
// the program folder locked before anything of it is read or written, the data module
// made and started, then the clean-up of what killed work left, once the archive can
// tell and only under the lock. With the archive on a server several desks share the
// folder: the folder is not locked, and the desk's shared hold on the archive (taken by
// the data module) and the server's locks keep their jobs apart.

#include <QString>

#include <functional>
#include <memory>

namespace pelorin {

class DataModule;
class Messages;
class ProgramFolderLock;
class Shell;

class DeskStart {
 public:
  DeskStart(QString programFolder, Messages& messages, Shell& shell);
  ~DeskStart();
  DeskStart(const DeskStart&) = delete;
  DeskStart& operator=(const DeskStart&) = delete;

  // Reads the settings file (once for the whole start) and makes the data module from it.
  // False when another desk holds the folder (the clerk was told): the desk goes no further.
  // The settings file naming a server's archive (ARCHIVIO\SERVIZIO), the folder is not
  // locked: true.
  bool lockFolder();

  // Hands the data module to `beforeStart` (what must be there when the start speaks: the
  // main window, the wait window), starts it and cleans up killed work (not when the start
  // ends the program: DataModule::endsProgram()).
  // What DataModule::start() answers. Only after lockFolder() said yes.
  bool start(const std::function<void(DataModule&)>& beforeStart = {});

  DataModule& dataModule() { return *dataModule_; }

 private:
  QString programFolder_;
  Messages& messages_;
  Shell& shell_;
  std::unique_ptr<ProgramFolderLock> lock_;
  std::unique_ptr<DataModule> dataModule_;
};

}  // namespace pelorin
