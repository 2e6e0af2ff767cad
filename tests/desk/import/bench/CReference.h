#pragma once
// The yardstick for the supply import: the same zips unpacked with libzip and the same
// rows inserted through the SQLite C API in one transaction with prepared statements,
// with nothing else around it. It knows only the shape of the benchmark's supplies.

#include <sqlite3.h>

#include <string>

namespace pelorin::bench {

struct ReferenceRun {
  const char* incoming;  // the folder holding <stun>_40_1.zip, _41_1.zip, _42_1.zip
  const char* stun;
  const char* supplyFolder;  // where the files go (made here)
  bool writeFiles;           // false: entries are only inflated
};

// One supply into `db`; false with the reason in `error`.
bool referenceImport(sqlite3* db, const ReferenceRun& run, std::string* error);

}  // namespace pelorin::bench
