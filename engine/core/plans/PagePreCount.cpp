#include "engine/core/plans/PagePreCount.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DocumentReader.h"
#include "engine/core/WorkFiles.h"
#include "engine/core/plans/JobParts.h"
#include "engine/core/plans/MetricRows.h"
#include "engine/core/plans/ModelWalk.h"
#include "engine/core/plans/PreviousPagesCount.h"
#include "engine/core/plans/UnifiedFormPages.h"
#include "engine/core/records/Header.h"
#include "engine/core/records/Notes.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/core/records/Record.h"
#include "engine/runtime/Files.h"

namespace engine {

namespace {

using records::fieldOf;

// A model's header asking for the unified form's title line.
bool titleLine(const DocumentReader& r) {
  return r.type() == records::recordtype::Header && fieldOf(r.record(), records::header::TitleFlag) == "1";
}

// The document's reader, its reads answering whether they gave a record.
class Reader : public DocumentReader {
 public:
  using DocumentReader::DocumentReader;
  bool next() { return readNext() == rt::status::Ok; }
  const std::string& cur() const { return record(); }
};

class Counter {
 public:
  Counter(std::int32_t& total, char (&model)[3], char digit, std::string_view mode, PrintJobArea& job,
          char& titleFlag, const PrecountScope& scope)
      : total_(total),
        model_(model),
        digit_(digit),
        sp_(mode == "SP"),
        job_(job),
        titleFlag_(titleFlag),
        scope_(scope),
        kind_(job.documentKind()) {}

  void run(const std::string& documentPath);

 private:
  // The status and a message whose rest keeps what the field held.
  void failKeep(std::string_view text, rt::FileStatus st) {
    std::string m(text);
    m += st.code();
    job_.failOverMessage(m);
    failed_ = true;
  }
  void failKeep(std::string_view text) {
    job_.failOverMessage(text);
    failed_ = true;
  }
  void failBlank(std::string_view text) {
    job_.fail(text);
    failed_ = true;
  }
  void readError(const Reader& r) { failKeep("Errore di lettura su file - Retcode:", r.status()); }
  void openError(rt::FileStatus st) { failKeep("Errore su openfile - Retcode:", st); }

  // Reads on; a failure or, unless `endOk`, the end of the file is reported.
  bool read(Reader& r, bool endOk) {
    if (r.next()) return true;
    if (r.atEnd() && endOk) return false;
    readError(r);
    return false;
  }

  bool takes(JobPart part) const { return jobTakesPart(part, sp_, digit_, kind_); }
  bool unifiedForm(Reader& r);
  void buildingForms(Reader& r);
  void formGroups(Reader& r);
  void laterModelForms();
  std::string headerModelCount() const;
  void metricPages();
  void previousDocuments();

  std::int32_t& total_;
  char (&model_)[3];
  char digit_;
  bool sp_;
  PrintJobArea& job_;
  char& titleFlag_;
  const PrecountScope& scope_;
  char kind_;
  bool failed_ = false;
  std::string documentPath_;
};

bool Counter::unifiedForm(Reader& r) {
  const FormPageCount form = unifiedFormPages(r, kind_);
  if (form.stop == FormPageCount::Stop::Incomplete)
    failKeep("Dati incompleti");
  else if (form.stop == FormPageCount::Stop::ReadFailed)
    readError(r);
  else
    total_ += form.pages;
  return form.stop == FormPageCount::Stop::None;
}

// Leaves the reader on the record after the model's forms: the next model's
// header, or the end of the file. The groups are those the driver prints: at
// most one 'B', then 'H' groups, then 'M' and 'P' groups, each taking its
// records by position whatever their type; the first record that this order
// does not allow ends the forms, so a follower of type 'P' or an 'H' after an
// 'M' adds no page.
void Counter::buildingForms(Reader& r) {
  const std::string_view model(model_, 3);
  // A header of another model ends the search too: a model without forms must
  // not run on into the next model's records.
  auto otherHeader = [&]() { return r.type() == records::recordtype::Header && r.model() != model; };
  auto group = [&]() { return opensFormGroup(r.type()) && r.model() == model; };
  for (;;) {
    if (titleLine(r)) titleFlag_ = '1';
    if (group() || otherHeader()) break;
    if (!read(r, true)) return;
  }
  if (otherHeader()) return;
  formGroups(r);
  if (failed_) return;
  // On to the next model's header.
  for (;;) {
    if (titleLine(r)) titleFlag_ = '1';
    if (r.status() != rt::status::Ok || r.model() != model) return;
    if (!read(r, true)) return;
  }
}

// The groups from the current record, the model's first group record, on, as
// the driver takes them; a group cut short by the end of the file counts too.
void Counter::formGroups(Reader& r) {
  FormGroupWalk groups(r);
  for (;;) {
    const bool whole = groups.next();
    const int form = groups.form();
    if (groups.started() && scope_.buildingForm[form] && (sp_ || digit_ == formSectionDigit(form)))
      total_ += kFormGroupPages[form];
    if (!whole) break;
  }
  if (const auto error = groups.readError()) failKeep("Errore di lettura su file - Retcode:", *error);
}

// The driver prints a variation's models from the first up to the header's
// model count, looking for each one's forms from the top of the file.
void Counter::laterModelForms() {
  if (records::modelNumber(std::string_view(model_, 3)) < 0) return;
  const ModelRange models = printedModels(kind_, headerModelCount());
  for (int n = records::modelNumber(std::string_view(model_, 3)) + 1; n <= models.last; ++n) {
    Reader r(documentPath_);
    if (!r.open().successful()) return;
    const bool found = findModelGroups(r, records::modelNumberText(n));
    if (!found && !r.atEnd()) return readError(r);
    if (found) formGroups(r);
    if (failed_) return;
  }
}

// The model count of the document's header (its first record); blank when
// the header cannot be read.
std::string Counter::headerModelCount() const {
  Reader doc(documentPath_);
  if (!doc.open().successful() || !doc.next()) return "   ";
  return fieldOf(doc.cur(), records::header::ModelCount);
}

// The metric pages as the driver has them printed: one call of the printer for
// each model it visits (in mode "SP" from the first model up to the header's
// model count), each call printing from a page of its own the first run of
// that model's records. Records of models not visited, or after the run, print
// nothing and so count nothing.
void Counter::metricPages() {
  const std::filesystem::path path = WorkFiles(job_).metricData();
  if (!rt::fileExists(path)) {
    if (!sp_) failBlank("archivio dati metrici assente");
    return;
  }
  if (sp_ && kind_ == 'A') std::memcpy(model_, "001", 3);
  const int current = records::modelNumber(std::string_view(model_, 3));
  const bool digits = current >= 0;
  const int first = digits ? current : 0;
  const int last = sp_ && digits ? printedModels(kind_, headerModelCount()).last : first;

  std::int32_t pages = 0;
  for (int n = first; n <= last; ++n) {
    std::string model(model_, 3);
    if (digits) model = records::modelNumberText(n);
    Reader r(rt::resolveNoCase(path));
    if (!r.open().successful()) return;
    auto next = [&]() {
      if (r.next()) return true;
      if (!r.atEnd()) failBlank("Errore su archivio dati metrici");
      return false;
    };
    bool found = false;
    while (!found && next()) found = r.model() == model;
    if (failed_) return;
    if (!found) continue;

    ++pages;
    metric::MetricRows rows;
    std::string unit;
    do {
      if (r.model() != model) break;
      const std::string key = r.cur().substr(0, 11);
      const bool newPage = key != unit ? rows.unitHeading() : rows.furtherRow();
      if (newPage) ++pages;
      unit = key;
      for (int k = 1; k <= metric::kRoomSlots; ++k) {
        const std::string_view slot = metric::roomSlot(r.cur(), k);
        if (slot != metric::kEmptyRoomSlot && metric::opensRow(k) && rows.furtherRow()) ++pages;
      }
    } while (next());
    if (failed_) return;
  }
  if (scope_.metricPages) total_ += pages;
}

void Counter::previousDocuments() {
  const std::filesystem::path path = WorkFiles(job_).previousDocuments();
  if (!rt::fileExists(path)) return;
  Reader r(rt::resolveNoCase(path));
  const rt::FileStatus opened = r.open();
  if (!opened.successful()) {
    openError(opened);
    return;
  }
  std::vector<std::string> recs;
  while (r.next()) recs.push_back(r.cur());
  if (!r.atEnd()) return readError(r);
  // The index step sorts the archive by key before anything is printed.
  std::stable_sort(recs.begin(), recs.end(), [](const std::string& a, const std::string& b) {
    return fieldOf(a, records::frame::Key) < fieldOf(b, records::frame::Key);
  });
  // One document per model, as the index lists them; a model that does not
  // start with its header record stops the listing and nothing is printed.
  std::vector<std::size_t> models;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const std::string group = fieldOf(recs[i], records::frame::GroupKey);
    if (i > 0 && group == fieldOf(recs[i - 1], records::frame::GroupKey)) continue;
    const bool first =
        models.empty() ? fieldOf(recs[i], records::frame::PartLetter)[0] == records::previous::FirstPartLetter
                       : fieldOf(recs[i], records::frame::Type)[0] == records::previous::FirstRecordType;
    if (!first) return;
    models.push_back(i);
  }
  if (!scope_.previousDocuments) return;
  for (std::size_t first : models) total_ += previousDocumentPages(recs, first);
}

// The parts in the order of JobParts.h, but not by walking its lists: one
// pass of the document file counts each model's unified form and building
// forms, its headers setting the title flag as the driver meets them; the
// metric pages and the previous documents read files of their own and add the
// same pages in any order, so they are counted once after the models. The
// sub-unit list has a count of its own.
void Counter::run(const std::string& documentPath) {
  total_ = 0;
  titleFlag_ = '0';
  documentPath_ = documentPath;
  if (kind_ == 'V') std::memcpy(model_, "000", 3);
  // A job of the metric pages or the previous documents alone does not walk the document.
  if (!sectionDigitNames(JobPart::MetricPages, digit_) &&
      !sectionDigitNames(JobPart::PreviousDocuments, digit_)) {
    Reader r(documentPath);
    const rt::FileStatus opened = r.open();
    if (!opened.successful()) return openError(opened);
    if (kind_ == 'A') {
      do {
        if (!read(r, false)) return;
      } while (r.model() != std::string_view(model_, 3));
    } else if (!read(r, false)) {
      return;
    }
    // The driver prints a variation's form once for every model from "000" to
    // the header's count, each time from the top of the file: so many copies.
    int copies = 1;
    if (sp_ && kind_ != 'A') {
      const ModelRange models = printedModels(kind_, fieldOf(r.cur(), records::header::ModelCount));
      copies = models.last - models.first + 1;
    }
    for (;;) {
      if (takes(JobPart::UnifiedForm)) {
        const std::int32_t before = total_;
        if (!unifiedForm(r)) return;
        if (!scope_.unifiedForm) total_ = before;
        total_ += (total_ - before) * (copies - 1);
        copies = 1;
      }
      if (takes(JobPart::BuildingForms)) buildingForms(r);
      if (failed_) return;
      if (!(sp_ && kind_ == 'A' && !r.atEnd())) break;
      // The driver prints the models up to the header's count only.
      if (printedModels(kind_, headerModelCount()).last <= records::modelNumber(std::string_view(model_, 3)))
        break;
      const std::string next =
          records::modelNumberText(records::modelNumber(std::string_view(model_, 3)) + 1);
      std::memcpy(model_, next.data(), 3);
    }
  }
  if (sp_ && kind_ != 'A') laterModelForms();
  if (failed_) return;
  if (takes(JobPart::MetricPages)) metricPages();
  if (failed_) return;
  if (takes(JobPart::PreviousDocuments)) previousDocuments();
}

}  // namespace

int countDocumentPages(const char (&documentPath)[256], std::int32_t& pageTotal, char (&modelNumber)[3],
                       char sectionDigit, const char (&mode)[2], PrintJobArea& job, char& titleFlag,
                       const PrecountScope& scope) {
  std::string_view path(documentPath, sizeof documentPath);
  path = path.substr(0, std::min(path.find(' '), path.find('\0')));
  Counter(pageTotal, modelNumber, sectionDigit, std::string_view(mode, 2), job, titleFlag, scope)
      .run(std::string(path));
  return 0;
}

}  // namespace engine
