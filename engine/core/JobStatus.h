#pragma once
// Four-character statuses of a print job, as the modules set them and the
// driver tests them.

#include <array>
#include <string_view>

namespace engine {

class JobStatus {
 public:
  constexpr explicit JobStatus(const char (&code)[5]) : c_{code[0], code[1], code[2], code[3]} {}

  constexpr std::string_view code() const { return std::string_view(c_.data(), c_.size()); }
  constexpr bool operator==(const JobStatus&) const = default;

 private:
  std::array<char, 4> c_;
};

namespace jobstatus {
inline constexpr JobStatus Ok{"0000"};
inline constexpr JobStatus Failed{"0001"};          // the job's message says why (when set)
inline constexpr JobStatus NothingToPrint{"0002"};  // the sub-unit list file is empty
}  // namespace jobstatus

}  // namespace engine
