#pragma once
// A file that may not grow past `bytes`: while it lives, a write of this process past that
// fails with EFBIG, as on a disk whose file system has a size limit (4 GB on a FAT32
// stick), instead of ending the process. A disk truly full is SmallDisk.h.

#include <sys/resource.h>

#include <csignal>

namespace pelorin::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ok_ = getrlimit(RLIMIT_FSIZE, &was_) == 0;
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was_;
    small.rlim_cur = bytes;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &was_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool ok() const { return ok_; }

 private:
  rlimit was_{};
  void (*handler_)(int) = nullptr;
  bool ok_ = false;
};

}  // namespace pelorin::test
