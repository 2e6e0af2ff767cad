#pragma once
// What every window and service of the desk program works with. Built once by the
// program body (or by a test) and passed by reference.

#include <QSqlDatabase>

#include "desk/core/context/AppPaths.h"
#include "desk/core/context/EnteSettings.h"
#include "desk/core/context/Messages.h"
#include "desk/core/context/Shell.h"

namespace pelorin {

class ArchiveTables;

struct DeskContext {
  AppPaths paths;
  QSqlDatabase db;  // the open archive (SQLite)
  EnteSettings* ente = nullptr;
  Messages* messages = nullptr;
  Shell* shell = nullptr;
  // Opening a table with repair (DM and SC for the import, the repair dialog).
  ArchiveTables* tables = nullptr;
};

}  // namespace pelorin
