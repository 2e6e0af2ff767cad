#pragma once
// A document's model blocks as the driver prints them, walked the same way by
// the driver and by the page pre-count, so that the pages counted are the
// pages printed: the models from the first up to the header's count, and each
// model's building-form groups.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/DocumentReader.h"
#include "engine/core/records/Record.h"
#include "engine/runtime/FileStatus.h"

namespace engine {

// The models the driver visits: from "000" for a variation ("001" otherwise)
// up to the header's model count, or the first alone when the count is lower
// or not a number.
struct ModelRange {
  int first = 1;
  int last = 1;
};
ModelRange printedModels(char kind, std::string_view headerModelCount);

// The building forms, by their group's first record type 'B', 'H', 'M', 'P'.
inline constexpr int kBuildingForms = 4;
inline bool opensFormGroup(char type) {
  namespace t = records::recordtype;
  return type == t::BuildingForm1Part1 || type == t::BuildingForm1Part2 || type == t::BuildingForm2Part1 ||
         type == t::BuildingForm2Part2;
}
// Records of one group, in the block its printer takes.
inline constexpr std::array<int, kBuildingForms> kFormGroupRecords{2, 4, 5, 3};
// Pages each printed group takes.
inline constexpr std::array<int, kBuildingForms> kFormGroupPages{2, 2, 2, 1};
// The section digit a form prints under ('2' to '5').
inline char formSectionDigit(int form) { return static_cast<char>('2' + form); }

// Reads `doc`, open, up to the first group record ('B', 'H', 'M' or 'P') of
// `model`. False when there is none: the reader's status says whether the file
// ended ("10") or a read failed.
bool findModelGroups(DocumentReader& doc, std::string_view model);

namespace walkmessage {
inline constexpr std::string_view kReadFailed = "W001  ERRORE LETTURA DOCUMENTO";
inline constexpr std::string_view kIncomplete = "dati incompleti";
inline constexpr std::string_view kGroupUnread = "Errore di lettura su documento";
}  // namespace walkmessage

// A model's groups from the reader's current record, its first group record:
// at most one 'B', then 'H' groups, then 'M' and 'P' groups, each group taking
// its records by position whatever their type. The first record this order
// does not allow ends the groups.
class FormGroupWalk {
 public:
  explicit FormGroupWalk(DocumentReader& doc) : doc_(doc) {}

  // The next group (form() and block()); false when the groups end or the
  // walk fails (failure() then holds the driver's message). A failed read after
  // a whole group fails the next call, so that group is still printed.
  bool next();
  // Whether the last call began a group, whole or cut short by a failed read.
  bool started() const { return started_; }
  int form() const { return form_; }
  const std::string& block() const { return block_; }
  std::string_view failure() const { return failure_; }
  // The first read of the walk that failed (a status other than "00" or "10").
  std::optional<rt::FileStatus> readError() const { return readError_; }

 private:
  enum class Stage { First, Second, Third };
  rt::FileStatus read();
  bool readOn() {
    read();
    return doc_.okOrEnd();
  }
  void start(int form);
  void take(int slot);
  bool fail(std::string_view message) {
    failure_ = message;
    return false;
  }
  bool firstForm();
  bool secondForm();
  bool thirdForm();
  bool fourthForm();

  DocumentReader& doc_;
  Stage stage_ = Stage::First;
  int form_ = -1;
  bool started_ = false;
  std::string block_;
  std::string_view failure_;
  std::string_view pending_;
  std::optional<rt::FileStatus> readError_;
};

}  // namespace engine
