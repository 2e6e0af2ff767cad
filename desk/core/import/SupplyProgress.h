#pragma once
// Tells an import's progress how far one supply is, in thousandths, rising only: its
// packages unpacked make kUnpacking of them, its documents read of the supply's count
// and then its units of theirs the rest, half each. The unpacking goes on while the
// rows are read, so the two parts add up as they come. Given to the readers as their
// progress, it looks at the unpacking at every row and every turn of the wait for it.

#include <algorithm>
#include <functional>

#include "desk/core/import/ImportProgress.h"

namespace pelorin {

class SupplyProgress : public ReadProgress {
 public:
  static constexpr int kUnpacking = 600;

  // `unpacked` says how far the unpacking is, in thousandths.
  SupplyProgress(ImportProgress* progress, std::function<int()> unpacked)
      : progress_(progress), unpacked_(std::move(unpacked)) {}

  void documents(int read, int total) { rows_ = half(read, total); }
  void units(int read, int total) { rows_ = kRows / 2 + half(read, total); }

  void rowRead() override {
    if (!progress_) return;
    const int unpacked = unpacked_ ? std::clamp(unpacked_(), 0, 1000) : 0;
    tell(kUnpacking * unpacked / 1000 + rows_);
    progress_->rowRead();
  }

 private:
  static constexpr int kRows = 1000 - kUnpacking;
  static int half(int read, int total) {
    return total > 0 ? int(kRows / 2 * qint64(std::min(read, total)) / total) : 0;
  }
  void tell(int permille) {
    if (permille <= told_) return;
    told_ = permille;
    progress_->itemPart(permille);
  }

  ImportProgress* progress_;
  std::function<int()> unpacked_;
  int rows_ = 0;  // of kRows
  int told_ = 0;
};

}  // namespace pelorin
