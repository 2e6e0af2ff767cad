#pragma once
// How the supply import tells its progress: the window's bar and text, and its turns of
// the event loop while rows are read.

#include <QString>

#include "desk/core/import/SupplyReaders.h"

namespace pelorin {

class ImportProgress : public ReadProgress {
 public:
  virtual void start(int items) = 0;             // the bar's maximum, position 0
  virtual void status(const QString& text) = 0;  // the progress text; empty clears it
  // How far the current item is, in thousandths, rising: its packages unpacked and its
  // rows read (see SupplyProgress.h).
  virtual void itemPart(int permille) = 0;
  virtual void advance() = 0;  // one item done
  virtual void finish() = 0;   // bar back to 0, text cleared
  // rowRead() is also called once for each file unpacked, and while the import waits
  // for the unpacking, always on the importing thread.
};

}  // namespace pelorin
