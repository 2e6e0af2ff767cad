#include "engine/unified_form/UnifiedForm.h"

#include <cstring>
#include <string>

#include "engine/core/UnifiedFormRows.h"
#include "engine/core/WorkFiles.h"
#include "engine/unified_form/CommonPartsSection.h"
#include "engine/unified_form/DeclarationsSection.h"
#include "engine/unified_form/FormPage.h"
#include "engine/unified_form/FormRecords.h"
#include "engine/unified_form/HoldersSection.h"
#include "engine/unified_form/FrontBlock.h"
#include "engine/unified_form/NotesSection.h"
#include "engine/unified_form/PageTexts.h"
#include "engine/unified_form/UnitsSection.h"

namespace engine {
namespace {

using namespace uf;

// One call of the form: every call starts from fresh state.
class UnifiedForm {
 public:
  UnifiedForm(char* modelKey, PrintJobArea& job, PageHeading& heading, const char* counts,
              char titleFlag, DocumentFile& file)
      : modelKey_(modelKey), counts_(counts), p_(job, heading, titleFlag, file) {}

  void run();

 private:
  // Returns false when the form ends quietly (the file ended where the form
  // stops without a message).
  bool frontPage();
  void holders();
  void units();
  void commonParts();

  char* modelKey_;
  const char* counts_;
  FormPage p_;
  HoldersSection holders_{p_};
  UnitsSection units_{p_};
  CommonPartsSection commonParts_{p_};
  NotesSection notes_{p_};
  DeclarationsSection declarations_{p_};
};

bool UnifiedForm::frontPage() {
  p_.openModelPage();
  if (!p_.job.ok()) return false;

  DocumentFile& f = p_.file;
  std::string header;
  if (p_.job.documentKind() == 'A') {
    // The model's header: the first record with its model number.
    const std::string_view model(modelKey_, 3);
    for (;;) {
      p_.readNext();
      if (p_.failed()) return false;
      if (f.atEnd()) {
        p_.fail(msg::kModelIncomplete);
        return false;
      }
      if (fieldOf(f.key(), frame::ModelNumber) == model) break;
    }
  } else {
    std::memcpy(modelKey_, "000", 3);
    p_.readNext();
    if (p_.failed()) return false;
  }
  header = f.record().substr(0, records::kLength);

  drawFrontBlock(p_.heading.kind[0], header, p_.job, counts_);
  if (!p_.job.ok()) return false;
  p_.rowsUsed += formrows::frontBlockRows(p_.heading.kind[0]);
  if (p_.heading.kind[0] != 'A') p_.downOffset += 290;
  p_.readNext();
  return f.ok();
}

void UnifiedForm::holders() {
  while (p_.file.type() == recordtype::Holder && p_.file.ok()) {
    p_.checkPageBreak(formrows::kHolderLimit);
    holders_.printHolder();
    p_.readNext();
  }
  if (p_.holdersStripShown) p_.downOffset += 30;
}

void UnifiedForm::units() {
  DocumentFile& f = p_.file;
  for (;;) {
    if (f.type() == recordtype::Unit) {
      const std::string partKey = fieldOf(f.key(), frame::PartKey);
      p_.checkPageBreak(formrows::kUnitLimit);
      units_.printHeading();
      while (f.ok() && fieldOf(f.key(), frame::PartKey) == partKey &&
             (f.type() == recordtype::Unit || f.type() == recordtype::UnitReferences ||
              f.type() == recordtype::UnitUtilities)) {
        if (f.type() == recordtype::Unit) {
          units_.printUnitLine();
          units_.resetLists();
        } else if (f.type() == recordtype::UnitReferences) {
          units_.addReferenceRows();
        } else {
          units_.addUtilityRows();
        }
        p_.readNext();
      }
    }
    units_.printUnitRows();
    if (!units_.addressShown()) units_.printUnitAddress();
    units_.setAddressShown(false);
    if (f.type() == recordtype::UnitAddresses && f.ok()) {
      units_.printFurtherAddresses();
      p_.readNext();
    }
    const bool another = f.type() == recordtype::Unit && f.ok();
    p_.horizontalLine(another ? 0 : 1, 100, 2000, p_.at(2050));
    if (!another) break;
    units_.clearUnit();
  }
}

void UnifiedForm::commonParts() {
  DocumentFile& f = p_.file;
  while (f.type() == recordtype::CommonParts && f.ok() && !commonParts_.ended()) {
    p_.rowLimit = formrows::kCommonPartLimit;
    if (isBlank(fieldOf(f.record(), commonpart::Head))) {
      commonParts_.end();
      break;
    }
    commonParts_.printRecord();
    p_.readNext();
  }
  commonParts_.close();
}

void UnifiedForm::run() {
  if (!frontPage()) return;
  holders();
  if (!p_.file.ok()) return;
  units();
  // The technician record is keyed after the record where the units stopped.
  const std::string stopKey(p_.file.key());
  commonParts();

  DocumentFile& f = p_.file;
  while (f.type() != recordtype::Notes && f.ok()) p_.readNext();
  if (f.type() != recordtype::Notes || !f.ok()) return p_.fail(msg::kModelIncomplete);

  notes_.printNotes();
  if (notes_.hasDeeds()) {
    p_.downOffset += 30;
    notes_.printDeeds();
  }
  p_.downOffset += 30;
  declarations_.printDeclarations(stopKey);
  p_.downOffset += 30;
  declarations_.printOfficeBox();
}

}  // namespace

int printUnifiedForm(char* modelKey, PrintJobArea& job, PageHeading& heading,
           const char* prealignmentCounts, const char* titleFlag) {
  job.setOk();
  moveField(job.message, "");

  // A document file that cannot be opened is a failure, never an empty success.
  // A code that could reach outside the work folder, or a name too long for its
  // field, opens nothing.
  const std::string code(job.documentCode());
  const std::string name =
      isSafeNamePart(code) ? WorkFiles(job.workFolder(), heading.kind[0], code).document().string() : "";
  if (name.empty() || name.size() > 255) {
    job.fail(msg::kFileError);
    return 0;
  }
  DocumentFile file(name);
  if (file.open() != rt::status::Ok) {
    job.fail(msg::kFileError);
    return 0;
  }
  UnifiedForm form(modelKey, job, heading, prealignmentCounts, titleFlag ? titleFlag[0] : '0', file);
  form.run();
  if (file.isOpen()) file.close();
  return 0;
}

}  // namespace engine
