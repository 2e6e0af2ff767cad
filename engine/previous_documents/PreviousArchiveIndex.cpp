/*
 * Rebuilds the index of previous documents. After checking the document code, it sorts the
 * line-sequential archive in place on the index key, then copies every record in order into a
 * newly opened sequential indexed file. Each failure puts a fixed text followed by the file status
 * at the start of the job message. The function always returns 0, so the caller learns of a
 * failure only through the job area.
 */
#include "engine/previous_documents/PreviousArchiveIndex.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/WorkFiles.h"
#include "engine/previous_documents/PreviousFiles.h"
#include "engine/runtime/Files.h"
#include "engine/runtime/IndexedFile.h"
#include "engine/runtime/LineSequentialFile.h"

namespace engine {

namespace {

constexpr std::string_view kOpenInput = " ML-010      ERRORE OPEN INP NCU00X ";
constexpr std::string_view kRead = " ML-020      ERRORE READ   NCU00X ";
constexpr std::string_view kWrite = " ML-020 ERRORE READ   NCU00X ";
constexpr std::string_view kClose = " ML-100   ERRORE CLOSE    NCU00X ";
constexpr std::string_view kSort = " ML-005      ERRORE SORT   NCU00X ";
constexpr std::string_view kBadCode = "CODICE DOCUMENTO NON VALIDO PER ARCHIVIO DOCUMENTI PREGRESSI";

// Text and file status at the start of the message; the rest stays as it was.
void fail(PrintJobArea& job, std::string_view text, rt::FileStatus s) {
  // The status string follows the text directly. The texts end in a blank, so the two stay apart.
  const std::string m = std::string(text) + s.str();
  job.failOverMessage(m);
}

}  // namespace

int indexPreviousArchive(PrintJobArea& job) {
  if (!previous::codeIsSafe(job)) {
    job.fail(kBadCode);
    return 0;
  }
  const WorkFiles files(job);
  const auto archive = rt::resolveNoCase(files.previousDocuments());
  // A sort that fails leaves the archive as it was and stops the job.
  if (const rt::FileStatus s = rt::sortFile(archive, archive, records::kLength, previous::indexKey().parts);
      s != rt::status::Ok) {
    fail(job, kSort, s);
    return 0;
  }

  rt::LineSequentialFile in(archive, records::kLength);
  rt::IndexedFile index(files.previousDocumentsIndex(), records::kLength, {previous::indexKey()},
                        rt::AccessMode::Sequential, files.previousDocumentsKeyFile());
  if (const rt::FileStatus s = in.open(rt::OpenMode::Input); s != rt::status::Ok) {
    fail(job, kOpenInput, s);
    return 0;
  }
  if (const rt::FileStatus s = index.open(rt::OpenMode::Output); s != rt::status::Ok) {
    // Only the input was opened at this point, so only the input is closed before the failure is
    // reported.
    in.close();
    fail(job, kWrite, s);
    return 0;
  }
  bool failed = false;
  for (;;) {
    const rt::FileStatus r = in.readNext();
    if (r == rt::status::AtEnd) break;
    // A read error closes both files and returns at once; the two close statuses are not examined.
    if (r != rt::status::Ok) {
      index.close();
      in.close();
      fail(job, kRead, r);
      return 0;
    }
    // A write failure leaves the loop but still reaches the closes below. `failed` stops the index
    // close status from replacing the write message.
    if (const rt::FileStatus w = index.write(in.record()); w != rt::status::Ok) {
      fail(job, kWrite, w);
      failed = true;
      break;
    }
  }
  const rt::FileStatus closedIn = in.close();
  const rt::FileStatus closedIndex = index.close();
  // A failed input close is reported even after a write failure, and it replaces the start of the
  // message.
  if (closedIn != rt::status::Ok) {
    fail(job, kClose, closedIn);
  } else if (!failed && closedIndex != rt::status::Ok) {
    // An index that cannot be finished is as lost as a failed write.
    fail(job, kWrite, closedIndex);
  }
  return 0;
}

}  // namespace engine
