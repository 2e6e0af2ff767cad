#include "desk/core/frame/DeskStart.h"

#include <QDir>

#include "desk/core/context/AppPaths.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskSettings.h"
#include "desk/core/frame/LeftoverCleanup.h"
#include "desk/core/frame/ProgramFolderLock.h"

namespace pelorin {

DeskStart::DeskStart(QString programFolder, Messages& messages, Shell& shell)
    : programFolder_(std::move(programFolder)), messages_(messages), shell_(shell) {}

// The data module ends before the lock is given back.
DeskStart::~DeskStart() {
  dataModule_.reset();
  lock_.reset();
}

// The settings file is read once, before the lock as it names the archive: the data
// module made from it knows whether several desks share the folder.
bool DeskStart::lockFolder() {
  lock_ = std::make_unique<ProgramFolderLock>(programFolder_);
  AppPaths paths;
  paths.programFolder = QDir::cleanPath(programFolder_);
  dataModule_ =
      std::make_unique<DataModule>(programFolder_, messages_, shell_, readSettings(paths.iniFile()));
  // Several desks share a server's archive and its program folder: the server keeps their
  // jobs apart (ArchiveLocks), and the folder's lock is not taken.
  if (dataModule_->sharesProgramFolder()) {
    tellUnwritableFolder(*lock_, messages_);
    return true;
  }
  return lockProgramFolder(*lock_, messages_);
}

bool DeskStart::start(const std::function<void(DataModule&)>& beforeStart) {
  if (beforeStart) beforeStart(*dataModule_);
  const bool started = dataModule_->start();
  // A start that ends the program touches nothing more.
  if (!dataModule_->endsProgram())
    removeKilledWork(*lock_, dataModule_->sharesProgramFolder(), dataModule_->context());
  return started;
}

}  // namespace pelorin
