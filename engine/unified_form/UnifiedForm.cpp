#include "engine/unified_form/UnifiedForm.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/WorkFiles.h"
#include "engine/core/plans/UnifiedFormPlan.h"
#include "engine/core/plans/UnifiedFormRows.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/WordWrap.h"
#include "engine/form_sections/CommonPartsSection.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/HoldersSection.h"
#include "engine/form_sections/NotesSection.h"
#include "engine/form_sections/PageTexts.h"
#include "engine/form_sections/UnitsSection.h"
#include "engine/unified_form/DeclarationsSection.h"
#include "engine/unified_form/FormPage.h"
#include "engine/unified_form/FrontBlock.h"

namespace engine {
namespace {

using namespace uf;
using namespace sections;
using namespace formrecords;

// One call of the form: every call starts from fresh state.
class UnifiedForm {
 public:
  UnifiedForm(char* modelKey, PrintJobArea& job, PageHeading& heading, const char* counts, char titleFlag,
              DocumentFile& file)
      : modelKey_(modelKey), counts_(counts), p_(job, heading, titleFlag, file) {}

  void run();

  // What the page plan draws.
  char type() const { return p_.file.type(); }
  bool ok() const { return p_.file.ok(); }
  const std::string& record() const { return p_.file.record(); }
  void next() { p_.readNext(); }
  bool nextInUnit();
  bool stopped() const { return p_.failed(); }
  void checkPageBreak(int limit) { p_.checkPageBreak(limit); }
  void holder() { holders_.printHolder(); }
  void unitsHeading() { units_.printHeading(); }
  void unitLine() { units_.printUnitLine(); }
  void references() { units_.addReferences(); }
  void utilities() { units_.addUtilities(); }
  void unitLists();
  void furtherAddresses() { printFurtherAddresses(p_); }
  void unitEnd(bool another);
  void commonPartsPageEnd() { commonParts_.closeRows(); }
  void commonPartsHeading() { commonParts_.heading(); }
  void commonPart(const std::string& entry) { commonParts_.row(entry); }
  void commonPartsEnd() { commonParts_.close(); }
  void notesSought() {}
  void notesMissing() { p_.fail(msg::kModelIncomplete); }
  void notes();
  void deeds() { notes_.printDeeds(); }
  void declarations(const std::string& stopKey) { declarations_.printDeclarations(stopKey); }
  void officeBox() { declarations_.printOfficeBox(); }

 private:
  // Returns false when the form ends quietly (the file ended where the form
  // stops without a message).
  bool frontPage();

  char* modelKey_;
  const char* counts_;
  FormPage p_;
  HoldersSection holders_{p_, kUnifiedFormHolders};
  UnitsSection units_{p_, kUnifiedFormUnits};
  CommonPartsSection commonParts_{p_, false};
  NotesSection notes_{p_, kUnifiedFormNotes};
  DeclarationsSection declarations_{p_};
};

bool UnifiedForm::frontPage() {
  p_.openPage();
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
  formrows::startBelowFrontBlock(p_, p_.heading.kind[0]);
  p_.readNext();
  return f.ok();
}

// A unit's records end only with its group: the end of the file there means
// missing data.
bool UnifiedForm::nextInUnit() {
  p_.readNext();
  if (p_.file.atEnd()) p_.fail(msg::kModelIncomplete);
  return p_.file.ok();
}

void UnifiedForm::unitLists() { units_.printUnitRows(); }

void UnifiedForm::unitEnd(bool another) {
  units_.closeUnit(another);
  if (another) units_.clearUnit();
}

// The current record is the first '9': its notes, lower case, go on in a
// second '9', and then wrap at 100; it lists the deeds. Reads one record further.
void UnifiedForm::notes() {
  constexpr int kNotesWidth = 100;
  notes_.printTitle();
  const std::string first = p_.file.record();
  const std::string firstPart = fieldOf(first, notes::FirstPart);
  if (!isBlank(fieldOf(first, notes::DeedsHead))) notes_.keepDeeds(deedRowsOf(first, p_.job));

  p_.file.readNext();
  if (!p_.file.ok() && !p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  std::vector<std::string> lines;
  if (p_.file.ok() && p_.file.type() == recordtype::Notes)
    lines =
        wrapText(lowerCase(firstPart + fieldOf(p_.file.record(), notes::Continuation)), kNotesWidth).lines;
  else if (!isBlank(firstPart))
    lines.push_back(lowerCase(firstPart));
  notes_.printLines(lines);
}

void UnifiedForm::run() {
  if (!frontPage()) return;
  formrows::planUnifiedForm(p_, *this);
}

}  // namespace

int printUnifiedForm(char* modelKey, PrintJobArea& job, PageHeading& heading, const char* prealignmentCounts,
                     const char* titleFlag) {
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
