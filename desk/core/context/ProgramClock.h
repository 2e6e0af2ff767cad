#pragma once
// The program's one clock: "now" for every time the program writes or weighs (the
// stamp of a kept copy's name, the age of the archive's check note, a transmission's
// date and work folder). The system's local time, unless a test hands in its own.
// Times are weighed as instants: QDateTime compares two times in UTC whatever their
// zones, and the check note keeps milliseconds since 1970, so local time serves it too.

#include <QDateTime>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace pelorin {

class ProgramClock {
 public:
  ProgramClock() = default;
  // Any callable that gives a time: a test's fixed "now".
  template <typename Source>
  requires(!std::same_as<std::remove_cvref_t<Source>, ProgramClock> &&
           std::is_invocable_r_v<QDateTime, Source&>) ProgramClock(Source source)
      : source_(std::move(source)) {}

  QDateTime now() const { return source_ ? source_() : QDateTime::currentDateTime(); }
  QDateTime operator()() const { return now(); }

 private:
  std::function<QDateTime()> source_;
};

}  // namespace pelorin
