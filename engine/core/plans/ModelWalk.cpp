/*
 * Walks a model's building-form groups and copies each group's records into a blank-filled block
 * of fixed size. next() picks the form from the current record's type: at most one first form,
 * then second forms, then third and fourth forms. Each form routine reads past its records, so the
 * reader ends on the record that opens the next group. A failed read after a whole group waits in
 * pending_ until the next call.
 */
#include "engine/core/plans/ModelWalk.h"

#include <algorithm>

#include "engine/core/records/BuildingForm.h"
#include "engine/core/records/Record.h"

namespace engine {

ModelRange printedModels(char kind, std::string_view headerModelCount) {
  ModelRange r;
  // A variation starts at model 0; the last model is never below the first.
  r.first = kind == 'V' ? 0 : 1;
  r.last = std::max(r.first, records::modelNumber(headerModelCount));
  return r;
}

bool findModelGroups(DocumentReader& doc, std::string_view model) {
  while (doc.readNext() == rt::status::Ok) {
    if (opensFormGroup(doc.type()) && doc.model() == model) return true;
  }
  return false;
}

rt::FileStatus FormGroupWalk::read() {
  const rt::FileStatus s = doc_.readNext();
  // Only the first failed read is kept; end of file is not a failure.
  if (!readError_ && s != rt::status::Ok && s != rt::status::AtEnd) readError_ = s;
  return s;
}

void FormGroupWalk::start(int form) {
  started_ = true;
  form_ = form;
  // Example: form 2 gets a block of five records, all blanks until filled.
  block_.assign(kFormGroupRecords[form] * records::kLength, ' ');
  take(0);
}

void FormGroupWalk::take(int slot) {
  block_.replace(slot * records::kLength, records::kLength, doc_.record());
}

bool FormGroupWalk::next() {
  started_ = false;
  // A failure held back from the last group is reported now, after that group was returned.
  if (!pending_.empty()) return fail(pending_);
  if (!failure_.empty()) return false;
  if (stage_ == Stage::First) {
    stage_ = Stage::Second;
    if (doc_.type() == records::recordtype::BuildingForm1Part1) return firstForm();
  }
  if (stage_ == Stage::Second) {
    if (doc_.ok() && doc_.type() == records::recordtype::BuildingForm1Part2) return secondForm();
    stage_ = Stage::Third;
  }
  if (doc_.ok() && doc_.type() == records::recordtype::BuildingForm2Part1) return thirdForm();
  if (doc_.ok() && doc_.type() == records::recordtype::BuildingForm2Part2) return fourthForm();
  return false;
}

bool FormGroupWalk::firstForm() {
  start(0);
  if (read() != rt::status::Ok) return fail(walkmessage::kReadFailed);
  take(1);
  if (!readOn()) pending_ = walkmessage::kIncomplete;
  return true;
}

bool FormGroupWalk::secondForm() {
  start(1);
  if (read() != rt::status::Ok) return fail(walkmessage::kGroupUnread);
  take(1);
  read();
  // The continuation records are taken by their type: the record kept over an
  // end of file may be one.
  if (doc_.type() == records::recordtype::BuildingForm1Continuation) {
    take(2);
    read();
    if (doc_.ok() && doc_.type() == records::recordtype::BuildingForm1Continuation) {
      take(3);
      read();
    }
    if (!doc_.okOrEnd()) return fail(walkmessage::kReadFailed);
  }
  return true;
}

bool FormGroupWalk::thirdForm() {
  start(2);
  if (!readOn()) return fail(walkmessage::kIncomplete);
  take(1);
  if (!readOn()) return fail(walkmessage::kIncomplete);
  // A blank mark on the third record passes over it and the next two, and only following
  // continuation records fill slots 2 to 4. Otherwise the next three records fill those slots by
  // position.
  if (rt::isBlank(records::fieldOf(doc_.record(), records::buildingform::ContinuationMark))) {
    for (int i = 0; i < 3; ++i) read();
    for (int slot = 2; slot < 5 && doc_.type() == records::recordtype::BuildingForm2Continuation; ++slot) {
      take(slot);
      if (read() != rt::status::Ok) break;
    }
  } else {
    for (int slot = 2; slot < 5; ++slot) {
      take(slot);
      read();
    }
  }
  if (!doc_.okOrEnd()) pending_ = walkmessage::kReadFailed;
  return true;
}

bool FormGroupWalk::fourthForm() {
  start(3);
  if (!readOn()) return fail(walkmessage::kIncomplete);
  take(1);
  if (!readOn()) return fail(walkmessage::kIncomplete);
  take(2);
  if (!readOn()) pending_ = walkmessage::kReadFailed;
  return true;
}

}  // namespace engine
