#pragma once
// A disk that fills up after `bytes`: this process's files may grow no further while it
// lives, and a write past that fails as on a full disk instead of ending the process.

#include <sys/resource.h>

#include <csignal>

namespace pelorin::test {

class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    ok_ = getrlimit(RLIMIT_FSIZE, &was_) == 0;
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was_;
    small.rlim_cur = bytes;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &was_);
    std::signal(SIGXFSZ, handler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool ok() const { return ok_; }

 private:
  rlimit was_{};
  void (*handler_)(int) = nullptr;
  bool ok_ = false;
};

}  // namespace pelorin::test
