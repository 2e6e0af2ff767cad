#pragma once
// Tells an import's progress how far one supply is, in halves: its documents read of
// the supply's count, then its units.

#include <algorithm>

#include "desk/core/ImportProgress.h"

namespace pelorin {

class SupplyProgress {
 public:
  explicit SupplyProgress(ImportProgress* progress) : progress_(progress) {}
  void documents(int read, int total) { tell(half(read, total)); }
  void units(int read, int total) { tell(500 + half(read, total)); }

 private:
  static int half(int read, int total) { return total > 0 ? int(500LL * std::min(read, total) / total) : 0; }
  void tell(int permille) {
    if (!progress_ || permille <= told_) return;
    told_ = permille;
    progress_->itemPart(permille);
  }

  ImportProgress* progress_;
  int told_ = 0;
};

}  // namespace pelorin
