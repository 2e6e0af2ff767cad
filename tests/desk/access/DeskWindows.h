#pragma once
// Every window of the desk program, made over a small archive (a supply with two
// documents and a unit, its outcome open for the outcome dialog), by name.

#include <QStringList>
#include <memory>
#include <optional>

#include "desk/core/backup/Backup.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskSettings.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/ReferenceList.h"
#include "support/TestArchive.h"

class QWidget;

namespace pelorin::test {

class DeskWindows {
 public:
  DeskWindows();
  ~DeskWindows();

  static QStringList names();
  // The window called `name`, not yet shown; null for an unknown name.
  std::unique_ptr<QWidget> make(const QString& name);

  TestArchive t;
  qint64 supply = 0, document = 0, unit = 0;

 private:
  std::unique_ptr<DataModule> dm_;
  std::optional<OutcomeSession> session_;
  IncoherenceRow row_;
  ReferenceList references_;
  DeskSettings settings_;
  BackupSettings backup_, restore_;
  QString plan_;
};

}  // namespace pelorin::test
