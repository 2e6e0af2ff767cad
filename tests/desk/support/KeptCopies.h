#pragma once
// What the tests of the archive's kept copies share (the keeping, the replace, the archive
// stranded by one): the program's clock at their time, the stamp it gives kept names, and
// the names they use. A test file takes them with `using namespace pelorin::test::keeping;`.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ArchiveReplacement.h"
#include "desk/core/context/DiskSync.h"
#include "support/DiskCuts.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"

namespace pelorin::test::keeping {

using pelorin::ArchiveReplacement;
using pelorin::kDamagedLabel;
using pelorin::kReplacedLabel;
using pelorin::disk::Step;
using pelorin::test::DiskCuts;
using pelorin::test::DiskSteps;
using pelorin::test::filesIn;
using pelorin::test::readAll;
using pelorin::test::writeFile;

inline const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 30, 0));
inline constexpr const char* kStamp = "20261215093000";

}  // namespace pelorin::test::keeping
