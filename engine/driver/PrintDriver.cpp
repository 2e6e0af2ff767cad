#include "engine/driver/PrintDriver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/DocumentHeader.h"
#include "common/FileNames.h"
#include "engine/core/CheckCode.h"
#include "engine/core/DocumentKeys.h"
#include "engine/core/DocumentReader.h"
#include "engine/core/WorkFiles.h"
#include "engine/core/page/DocumentCreation.h"
#include "engine/core/page/PdfSession.h"
#include "engine/core/plans/JobParts.h"
#include "engine/core/plans/ModelWalk.h"
#include "engine/core/plans/PagePreCount.h"
#include "engine/core/records/Header.h"
#include "engine/core/records/Metric.h"
#include "engine/core/records/Technician.h"
#include "engine/core/records/Unit.h"
#include "engine/core/register/MunicipalityLookup.h"
#include "engine/core/register/ProvinceTable.h"
#include "engine/runtime/Files.h"

namespace engine {

namespace {

// The driver's own data, kept while the library stays loaded.
struct DriverState {
  bool started = false;
  int moduleResult = 0;
};
DriverState& state() {
  static DriverState s;
  return s;
}

constexpr std::string_view kReadW001 = walkmessage::kReadFailed;
constexpr std::string_view kReadW002 = "W002  ERRORE LETTURA DOCUMENTO";

// The metric pages' unit table: every entry blank, so the first blank part
// letter ends it.
std::string emptyUnitTable() {
  return std::string(records::unitentry::kEntries * records::unitentry::kLength, ' ');
}

// Entry `i` of the unit table, taken from a unit record.
void fillUnitEntry(std::string& table, std::size_t i, const std::string& unitRecord) {
  namespace entry = records::unitentry;
  namespace unit = records::unit;
  static constexpr std::pair<records::Field, records::Field> kFrom[] = {
      {entry::ModelNumber, records::frame::ModelNumber},
      {entry::PartLetter, records::frame::PartLetter},
      {entry::UnitNumber, records::frame::PartNumber},
      {entry::Section, unit::Section},
      {entry::Sheet, unit::Sheet},
      {entry::Parcel, unit::Parcel},
      {entry::SubUnit, unit::SubUnit},
  };
  char* e = table.data() + i * entry::kLength;
  for (const auto& [to, from] : kFrom) moveField(e + to.offset, to.width, records::fieldOf(unitRecord, from));
}

// Files of one job, found whatever the case of their names.
std::filesystem::path existing(const std::filesystem::path& p) { return rt::resolveNoCase(p); }

// The caller's fields and the job area's, paired: the job works on its own area
// and hands it back at the end.
template <class Copy>
void pairFields(const DriverParams& p, PrintJobArea& job, Copy copy) {
  copy(p.folder, job.folder);
  copy(p.screenSetPrefix, job.screenSetPrefix);
  copy(p.kind, job.kind);
  copy(p.code, job.code);
  copy(p.reserved, job.reserved);
  copy(p.message, job.message);
  copy(p.status, job.status);
  copy(p.screenError, job.errorNumber);
}

class Job {
 public:
  Job(const DriverParams& p, const PagePrinters& printers) : p_(p), printers_(printers) {}
  int run();

 private:
  enum class Exit { Continue, End, CloseAndEnd, Return };

  bool ok() const { return job_.ok(); }
  void fail(std::string_view message) { job_.fail(message); }
  Exit stop(std::string_view message, Exit exit = Exit::CloseAndEnd) {
    fail(message);
    return exit;
  }
  void call(int result) { state().moduleResult = result; }
  int result() const {
    // A job that did not end with "0000" is never reported as done.
    return state().moduleResult != 0 ? state().moduleResult : 1;
  }

  void copyBack();
  void consoleLines() const;
  void writeTrace() const;
  bool workNames();
  Exit readHeader();
  Exit checkCode();
  Exit findTechnician();
  Exit countPages();
  Exit printModel();
  Exit printPart(JobPart part);
  Exit unifiedForm();
  Exit buildingForms();
  Exit metricPages();
  Exit previousDocuments();
  Exit subUnitList();
  int closeDocument();
  int end();
  int refuse(std::string_view message);
  int blankSection();
  void beforePrinter(char titleDigit, char kind);

  const DriverParams& p_;
  const PagePrinters& printers_;
  PrintJobArea job_{};
  PageHeading heading_{};
  char workingKind_ = ' ';
  char sectionDigit_ = '0';
  char model_[3] = {'0', '0', '1'};
  char modelCount_[3] = {' ', ' ', ' '};
  char titleFlag_ = '0';
  char secondName_[25] = {};
  TechnicianData technician_{};
  std::filesystem::path document_, previous_, metric_, subUnits_, pdf_;
};

void Job::copyBack() {
  pairFields(p_, job_, [](char* theirs, const auto& ours) { std::memcpy(theirs, ours, sizeof ours); });
}

void Job::consoleLines() const {
  std::fprintf(stderr, "Errore : %.*s\n", 170, job_.message);
  std::fprintf(stderr, "File-Status : %.*s\n", 4, job_.status);
}

// One record of the last call's parameters, for whoever looks into a failed
// run; it lives below the work folder and its failures are of no concern.
void Job::writeTrace() const {
  char rec[511];
  std::memset(rec, ' ', sizeof rec);
  rec[510] = '\n';
  std::memcpy(rec, "ML-10", 5);
  auto put = [&](std::size_t at, const char* src, std::size_t n) { std::memcpy(rec + at, src, n); };
  put(10, p_.mode, 3);
  put(13, p_.folder, 256);
  put(269, p_.screenSetPrefix, 3);
  put(272, p_.kind, 1);
  put(273, p_.code, 3);
  put(276, p_.reserved, 1);
  put(277, p_.message, 170);
  put(447, p_.status, 4);
  put(451, p_.screenError, 4);
  for (int i = 0; i < 5; ++i) put(455 + 2 * i, p_.counts[i], 2);
  const WorkFiles files(job_);
  // Written over the last job's record, which has the same length: emptying the file
  // first would make the file system write it out and free its block for every job.
  // Without the work folder nothing is created.
  const int fd = ::open(files.callTrace().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  struct stat st {};
  if (::pwrite(fd, rec, sizeof rec, 0) == static_cast<ssize_t>(sizeof rec) && ::fstat(fd, &st) == 0 &&
      st.st_size > static_cast<off_t>(sizeof rec))
    (void)::ftruncate(fd, sizeof rec);
  ::close(fd);
}

// Work-file names; a folder whose names do not fit their 255-character
// fields is refused rather than cut into another path.
bool Job::workNames() {
  const WorkFiles files(job_);
  pdf_ = files.outputPdf();
  document_ = existing(files.document());
  previous_ = files.previousDocuments();
  metric_ = files.metricData();
  subUnits_ = files.subUnitList();
  for (const auto* p : {&pdf_, &document_, &previous_, &metric_, &subUnits_}) {
    if (p->string().size() > 254) {
      fail("Percorso della cartella di lavoro troppo lungo");
      return false;
    }
  }
  if (!isSafeNamePart(job_.documentCode()) || !isSafeNamePart(std::string_view(job_.kind, 1))) {
    fail("Codice o tipo del documento non valido");
    return false;
  }
  return true;
}

Job::Exit Job::readHeader() {
  heading_.reset();
  DocumentReader doc(document_);
  if (!doc.open().successful()) return stop(kReadW001, Exit::End);
  if (doc.readNext() != rt::status::Ok) return stop(kReadW002, Exit::End);
  doc.close();
  const std::string& header = doc.record();

  char codeName[25], province[2], nationalCode[4], chiefTown[25], errorFlag[1];
  moveField(codeName, records::fieldOf(header, records::header::Municipality));
  std::memset(province, ' ', sizeof province);
  // An unknown municipality is no failure: the heading shows what came back.
  call(lookUpMunicipality(codeName, secondName_, province, nationalCode, chiefTown, errorFlag, job_));
  std::memcpy(heading_.municipality, codeName, 25);
  if (const ProvinceRow* row = provinceTable107().findByAbbreviation(std::string_view(province, 2)))
    moveField(chiefTown, row->name);
  std::memcpy(heading_.province, chiefTown, 25);
  moveField(modelCount_, records::fieldOf(header, records::header::ModelCount));
  return Exit::Continue;
}

Job::Exit Job::checkCode() {
  CheckCodeRequest request;
  std::memset(&request, ' ', sizeof request);
  auto sum = [&](const std::filesystem::path& file, char carry) {
    moveField(request.path, file.string());
    request.continueFlag[0] = carry;
    call(computeCheckCode(request));
  };
  sum(document_, '0');
  if (request.errorFlag[0] == '0' && rt::fileExists(metric_)) sum(existing(metric_), '1');
  if (request.errorFlag[0] == '0' && rt::fileExists(previous_)) sum(existing(previous_), '1');
  if (request.errorFlag[0] != '0') return stop("Codice di riscontro non calcolato", Exit::End);
  std::memcpy(heading_.checkCode, request.checkCode, 9);
  return Exit::Continue;
}

Job::Exit Job::findTechnician() {
  if (workingKind_ == 'P') workingKind_ = 'V';
  const std::string key = technicianKey(job_.documentCode(), workingKind_);

  std::memset(&technician_, ' ', sizeof technician_);
  std::memcpy(technician_.qualification, "00", 2);
  job_.setOk();
  std::memset(job_.message, ' ', sizeof job_.message);

  DocumentReader doc(document_);
  if (!doc.open().successful()) return stop("errore su apertura file dati", Exit::Return);
  // The technician record's type letter is not fixed: its key finds it.
  while (doc.readNext() == rt::status::Ok) {
    const std::string& r = doc.record();
    if (records::fieldOf(r, records::frame::Key) != key) continue;
    moveField(technician_.name, records::fieldOf(r, records::technician::Name));
    moveField(technician_.fiscalCode, records::fieldOf(r, records::technician::FiscalCode));
    moveField(technician_.qualification, records::fieldOf(r, records::technician::Qualification));
    moveField(technician_.registerNumber, records::fieldOf(r, records::technician::RegisterNumber));
    moveField(technician_.registerProvince, records::fieldOf(r, records::technician::RegisterProvince));
    break;
  }
  std::memcpy(heading_.fiscalCode, technician_.fiscalCode, 16);
  return Exit::Continue;
}

Job::Exit Job::countPages() {
  if (sectionDigit_ != '6') {
    char path[256];
    moveField(path, document_.string());
    char model[3] = {'0', '0', '1'};
    const char mode[2] = {p_.mode[0], p_.mode[1]};
    std::int32_t total = 0;
    // Pages of printers this engine does not have are not counted.
    call(countDocumentPages(path, total, model, sectionDigit_, mode, job_, titleFlag_, printers_.scope()));
    heading_.setPageTotal(total);
    if (!ok()) return Exit::Return;
  }
  const bool sp = std::string_view(p_.mode, 2) == "SP";
  if (rt::fileExists(subUnits_) && jobTakesPart(JobPart::SubUnitList, sp, sectionDigit_, p_.kind[0]) &&
      printers_.subUnitListCount && printers_.subUnitList) {
    std::int32_t count = 0;
    call(printers_.subUnitListCount(count, sectionDigit_, p_.mode, job_));
    // An empty list file has no pages: nothing to add, and no failure.
    if (job_.hasStatus(jobstatus::NothingToPrint)) {
      job_.setOk();
      count = 0;
    }
    if (!ok()) return Exit::Return;
    heading_.setPageTotal(heading_.pageTotal() + count);
  }
  return Exit::Continue;
}

void Job::beforePrinter(char titleDigit, char kind) {
  heading_.titleDigit[0] = titleDigit;
  heading_.mode[0] = p_.mode[0];
  heading_.mode[1] = p_.mode[1];
  heading_.kind[0] = kind;
  std::memcpy(heading_.section, secondName_, 25);
}

Job::Exit Job::printModel() {
  for (const JobPart part : kModelParts)
    if (printPart(part) != Exit::Continue) return Exit::CloseAndEnd;
  return Exit::Continue;
}

Job::Exit Job::printPart(JobPart part) {
  switch (part) {
    case JobPart::UnifiedForm: return unifiedForm();
    case JobPart::BuildingForms: return buildingForms();
    case JobPart::MetricPages: return metricPages();
    case JobPart::PreviousDocuments: return previousDocuments();
    case JobPart::SubUnitList: return subUnitList();
  }
  return Exit::Continue;
}

Job::Exit Job::unifiedForm() {
  if (printers_.unifiedForm) {
    beforePrinter('1', workingKind_);
    char modelKey[7];
    std::memcpy(modelKey, model_, 3);
    std::memcpy(modelKey + 3, "A001", 4);
    job_.setOk();
    char counts[10];
    for (int i = 0; i < 5; ++i) std::memcpy(counts + 2 * i, p_.counts[i], 2);
    const char titleFlag[1] = {titleFlag_};
    call(printers_.unifiedForm(modelKey, job_, heading_, counts, titleFlag));
    if (!ok()) return Exit::CloseAndEnd;
  }
  return Exit::Continue;
}

// The model's building-form groups, each printed by its form's printer.
Job::Exit Job::buildingForms() {
  bool any = false;
  for (auto* printer : printers_.buildingForm) any = any || printer != nullptr;
  if (!any) return Exit::Continue;

  DocumentReader doc(document_);
  if (!doc.open().successful()) return stop(kReadW001);
  if (!findModelGroups(doc, std::string_view(model_, 3))) return Exit::Continue;
  FormGroupWalk groups(doc);
  while (groups.next()) {
    const auto printer = printers_.buildingForm[groups.form()];
    if (!printer) continue;
    beforePrinter(formSectionDigit(groups.form()), p_.kind[0]);
    call(printer(job_, heading_, groups.block().data()));
    if (!ok()) return Exit::CloseAndEnd;
  }
  if (!groups.failure().empty()) return stop(groups.failure());
  return Exit::Continue;
}

Job::Exit Job::metricPages() {
  if (!printers_.metricPages) return Exit::Continue;
  beforePrinter('8', p_.kind[0]);
  std::string table = emptyUnitTable();
  DocumentReader doc(document_);
  if (!doc.open().successful()) return stop(kReadW001);
  std::size_t entries = 0;
  while (doc.readNext() == rt::status::Ok) {
    const std::string& r = doc.record();
    const char use = records::fieldOf(r, records::unit::CategoryLetter)[0];
    if (doc.type() != records::recordtype::Unit || use == 'D' || use == 'E' || use == 'F' ||
        records::fieldOf(r, records::unit::Operation) == "S" || doc.model() != std::string_view(model_, 3))
      continue;
    // The table holds 999 units; a model with more prints the first 999.
    if (entries == records::unitentry::kEntries) continue;
    fillUnitEntry(table, entries++, r);
  }
  if (doc.status() != rt::status::AtEnd) return stop(kReadW002);
  doc.close();
  std::memcpy(heading_.section, secondName_, 25);
  call(printers_.metricPages(p_.mode, job_, heading_, table.data(), model_));
  if (!ok()) return Exit::CloseAndEnd;
  heading_.titleDigit[0] = '0';
  return Exit::Continue;
}

Job::Exit Job::previousDocuments() {
  if (!wholeDocumentHas(JobPart::PreviousDocuments, p_.kind[0]) || !rt::fileExists(previous_))
    return Exit::Continue;
  if (!printers_.previousDocumentsIndex || !printers_.previousDocuments) return Exit::Continue;
  call(printers_.previousDocumentsIndex(job_));
  if (!ok()) return Exit::CloseAndEnd;
  call(printers_.previousDocuments(job_, p_.mode, heading_));
  if (!ok()) return Exit::CloseAndEnd;
  heading_.kind[0] = 'V';
  return Exit::Continue;
}

Job::Exit Job::subUnitList() {
  heading_.titleDigit[0] = '6';
  if (!rt::fileExists(subUnits_) || !printers_.subUnitList) return Exit::Continue;
  job_.setOk();
  beforePrinter('6', p_.kind[0]);
  PageHeading copy = heading_;
  copy.kind[0] = job_.kind[0];
  // The list prints from its own copy; nothing of it comes back.
  call(printers_.subUnitList(job_, copy, technician_));
  if (job_.hasStatus(jobstatus::NothingToPrint)) job_.setOk();
  if (!ok()) return Exit::CloseAndEnd;
  heading_.titleDigit[0] = '0';
  return Exit::Continue;
}

// Closes the document; returns -1 when it was written, else the job's result.
int Job::closeDocument() {
  char path[256] = {};
  const std::string p = pdf_.string();
  std::memcpy(path, p.data(), p.size());
  const int closed = pdf().PdfCloseDoc(path);
  if (closed == 1) return -1;
  fail(
      "Errore durante la preparazione della stampa. Terminare la visualizzazione Acrobat Reader e "
      "ripetere l'operazione");
  consoleLines();
  // Copied back too: a caller that reads the status must not find the "0000"
  // it passed in when the document was not written.
  copyBack();
  return result();
}

int Job::end() {
  const bool sa = std::string_view(heading_.mode, 2) == "SA";
  if (!sa && heading_.pageTotal() == 0 && sectionDigit_ != '6') {
    std::fprintf(stderr, "Stampe Orvel: Modello Vuoto - Stampa non effettuata\n");
    copyBack();
    // Nothing was printed: not a finished job, whatever the status says.
    return result();
  }
  copyBack();
  if (ok()) return 0;
  if (rt::isBlank(job_.messageView()))
    std::fprintf(stderr, "Stampe Orvel: Modello Vuoto - Stampa non effettuata\n");
  else
    consoleLines();
  return result();
}

// A job that stops before any document is created.
int Job::refuse(std::string_view message) {
  fail(message);
  consoleLines();
  copyBack();
  return result();
}

// Pages of each blank form, so the heading's total is the pages printed.
int blankFormPages(char digit) {
  if (digit >= '2' && digit <= '5') return kFormGroupPages[digit - '2'];
  return digit == '8' ? 1 : 0;
}

// Mode "SA": one blank form by the section digit; no document is read.
int Job::blankSection() {
  const int digit = sectionDigit_ - '0';
  const bool buildingForm = digit >= 2 && digit <= 5;
  const bool printer =
      (buildingForm && printers_.buildingForm[digit - 2]) || (sectionDigit_ == '8' && printers_.metricPages);
  // Section '1' needs a blank unified form that no module of the engine draws;
  // other digits have no blank form. Neither leaves an empty document behind.
  if (!printer || blankFormPages(sectionDigit_) == 0)
    return refuse("Sezione " + std::string(1, sectionDigit_) +
                  ": modulo in bianco non disponibile, stampa non effettuata");
  pdf_ = WorkFiles(job_).outputPdf();
  if (pdf_.string().size() > 254) return refuse("Percorso della cartella di lavoro troppo lungo");

  call(createJobDocument(job_));
  if (!ok()) return end();
  heading_.reset();
  heading_.titleDigit[0] = sectionDigit_;
  std::memcpy(heading_.mode, "SA", 2);
  heading_.setPageTotal(blankFormPages(sectionDigit_));
  if (buildingForm) {
    const std::string block(kFormGroupRecords[digit - 2] * records::kLength, ' ');
    call(printers_.buildingForm[digit - 2](job_, heading_, block.data()));
  } else {
    const std::string table = emptyUnitTable();
    call(printers_.metricPages(p_.mode, job_, heading_, table.data(), "001"));
  }
  const int closed = closeDocument();
  if (closed >= 0) return closed;
  return end();
}

int Job::run() {
  if (!state().started) {
    state().started = true;
    state().moduleResult = 0;
  }
  pairFields(p_, job_, [](const char* theirs, auto& ours) { std::memcpy(ours, theirs, sizeof ours); });
  heading_.reset();
  workingKind_ = p_.kind[0];
  sectionDigit_ = p_.mode[2];

  writeTrace();
  const std::string_view mode(p_.mode, 2);
  if (mode == "SA") return blankSection();
  // The interactive mode needs a screen run time this platform does not have.
  if (mode == "SM")
    return refuse("Modalita' di stampa interattiva non disponibile: " + std::string(p_.mode, 3));
  if (mode != "SP") return refuse("Modalita' di stampa non disponibile: " + std::string(p_.mode, 3));
  if (!workNames()) {
    consoleLines();
    copyBack();
    return result();
  }
  // Every step and printer reads the document: it is read from the disk once.
  const LoadedDocumentScope loadedDocument(document_);

  if (readHeader() != Exit::Continue) return end();
  if (checkCode() != Exit::Continue) return end();
  const Exit technician = findTechnician();
  if (technician == Exit::Return) {
    copyBack();
    return result();
  }
  if (!ok()) return end();
  if (countPages() != Exit::Continue) {
    consoleLines();
    copyBack();
    return result();
  }
  call(createJobDocument(job_));
  if (!ok()) return end();

  heading_.titleDigit[0] = sectionDigit_;
  const ModelRange models = printedModels(p_.kind[0], std::string_view(modelCount_, 3));
  bool stopped = false;
  for (int n = models.first; n <= models.last && !stopped; ++n) {
    std::memcpy(model_, records::modelNumberText(n).data(), 3);
    stopped = printModel() != Exit::Continue;
  }
  for (const JobPart part : kClosingParts) {
    if (stopped) break;
    stopped = printPart(part) != Exit::Continue;
  }
  const int closed = closeDocument();
  if (closed >= 0) return closed;
  return end();
}

}  // namespace

int runPrintJob(const DriverParams& params, const PagePrinters& printers) {
  // The job asks again and again for the same few work files, most of them
  // missing: each is looked up once, and nothing seen is kept past the job.
  const common::FileLookupScope lookups;
  return Job(params, printers).run();
}

}  // namespace engine

extern "C" int QLPRTX(char* mode, char* folder, char* screenSetPrefix, char* kind, char* code, char* reserved,
                      char* message, char* status, char* screenError, char* count1, char* count2,
                      char* count3, char* count4, char* count5) {
  const engine::DriverParams params{
      mode,     folder,  screenSetPrefix, kind,        code,
      reserved, message, status,          screenError, {count1, count2, count3, count4, count5}};
  return engine::runPrintJob(params, engine::builtInPrinters());
}
