#include "engine/core/DocumentReader.h"

namespace engine {

rt::FileStatus DocumentReader::readNext() {
  status_ = file_.readNext();
  if (status_ == rt::status::Ok) {
    record_.replace(0, recordLength_, file_.record());
    ++position_;
  }
  return status_;
}

rt::FileStatus DocumentReader::reopenAt(std::size_t position) {
  if (isOpen()) close();
  if (open() != rt::status::Ok) return status_;
  while (position_ < position)
    if (readNext() != rt::status::Ok) return status_;
  return status_;
}

}  // namespace engine
