#include "engine/previous_documents/PreviousDocumentsPrinter.h"

#include "engine/core/WorkFiles.h"
#include "engine/previous_documents/DocumentSequence.h"
#include "engine/previous_documents/FramedBlock.h"
#include "engine/previous_documents/PreviousFiles.h"
#include "engine/runtime/Files.h"

namespace engine {

namespace previous {

namespace {
constexpr std::string_view kOpenFailed = "Errore su open Archivio documenti pregressi  ret-code: ";
constexpr std::string_view kEmpty = "Archivio documenti pregressi vuoto  ";
constexpr std::string_view kCorrupt = "Archivio Documenti Pregressi Corrotto   ";

bool endOfList(const std::vector<DocumentEntry>& entries, std::size_t n) {
  return n >= entries.size() || entries[n].substr(1, 3) == "000";
}

// The pass over the listed documents; failures end up in the job area.
void printAll(PreviousPage& page, const std::vector<DocumentEntry>& entries) {
  PrintJobArea& job = page.job;
  sections::DocumentFile& file = page.file;
  job.setOk();
  moveField(job.message, "");
  page.docIndex = 0;
  for (std::size_t n = 0; !endOfList(entries, n); ++n) {
    const std::string entry = (entries[n] + std::string(7, ' ')).substr(0, 7);
    ++page.docIndex;
    if (const rt::FileStatus s = file.open(); s != rt::status::Ok) {
      job.fail(std::string(kOpenFailed) + s.str());
      break;
    }
    if (file.readNext() != rt::status::Ok) {
      job.fail(kEmpty);
      break;
    }
    file.close();
    // A second open that fails is as much a failure as the first.
    if (const rt::FileStatus s = file.open(); s != rt::status::Ok) {
      job.fail(std::string(kOpenFailed) + s.str());
      break;
    }
    page.openPage();
    if (!job.ok()) break;
    page.header.assign(records::kLength, ' ');
    bool found = false;
    while (!found && file.readNext() == rt::status::Ok)
      found = records::fieldOf(page.rec(), records::frame::GroupKey) == entry;
    if (!found) {
      job.fail(kCorrupt);
      break;
    }
    page.heading.kind[0] = entry[0];
    page.header = page.rec().substr(0, records::kLength);
    drawFramedBlock(page.heading.kind[0], page.header, job);
    if (!job.ok()) break;
    startDocument(page);
    page.readNext();
    if (file.ok()) {
      DocumentSequence(page).print();
    } else if (!file.atEnd()) {
      page.fail(msg::kFileError);
    }
    // The front block alone ends a document that is last in the file; the
    // documents listed after it are found from the start of the file anyway.
    if (!job.ok()) break;
    file.close();
  }
  if (file.isOpen()) file.close();
}

}  // namespace
}  // namespace previous

int printPreviousDocuments(const char* /*mode*/, const std::vector<previous::DocumentEntry>& entries,
                           PrintJobArea& job, PageHeading& heading) {
  if (!previous::codeIsSafe(job)) {
    job.fail("CODICE DOCUMENTO NON VALIDO PER ARCHIVIO DOCUMENTI PREGRESSI");
    return 0;
  }
  sections::DocumentFile archive(rt::resolveNoCase(WorkFiles(job).previousDocuments()));
  previous::PreviousPage page(job, heading, archive);
  previous::printAll(page, entries);
  return 0;
}

}  // namespace engine
