#include "desk/core/frame/DeskStart.h"

#include "desk/core/frame/DataModule.h"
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

bool DeskStart::lockFolder() {
  lock_ = std::make_unique<ProgramFolderLock>(programFolder_);
  return lockProgramFolder(*lock_, messages_);
}

bool DeskStart::start(const std::function<void(DataModule&)>& beforeStart) {
  dataModule_ = std::make_unique<DataModule>(programFolder_, messages_, shell_);
  if (beforeStart) beforeStart(*dataModule_);
  const bool started = dataModule_->start();
  // A start that ends the program touches nothing more.
  if (!dataModule_->endsProgram()) removeKilledWork(*lock_, dataModule_->context());
  return started;
}

}  // namespace pelorin
