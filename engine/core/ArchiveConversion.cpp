/*
 * Converts a document archive into a line-sequential file ordered by document date, and reports
 * any failure through the caller's control and message areas. convertArchive unpacks the caller's
 * fixed-width buffers and runs a Conversion. Conversion first builds a temporary date index from
 * the archive's header records, then reads the history record for the archive's code. Last, it
 * copies each document's records in index order, stamping the history value and the completion
 * fields. Every failure goes through fail, and the function itself returns 0.
 */
#include "engine/core/ArchiveConversion.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/records/ArchiveRecords.h"
#include "engine/core/text/TextRules.h"
#include "engine/runtime/Field.h"
#include "engine/runtime/Files.h"
#include "engine/runtime/IndexedFile.h"
#include "engine/runtime/LineSequentialFile.h"

namespace engine {

namespace {

namespace st = rt::status;
namespace archived = records::archived;
namespace history = records::history;

// Where a failure is reported: the control area's flag, the message area's status.
constexpr std::size_t kFailedFlag = 36;
// Byte 36 of control is set to '1' on failure, and the 2-character status is placed at byte 49 of
// the message.
constexpr std::size_t kMessageStatus = 49;

// Messages of 38 characters.
constexpr std::string_view kOpenArchive = " ML-010      Errore open inp NCU00Y   ";
constexpr std::string_view kCreateIndex = " ML-010      Errore open out NCU00W   ";
constexpr std::string_view kFirstRead = " ML-020      Errore close    NCU00Y   ";
constexpr std::string_view kWriteIndex = " ML-030      Errore write NCU00W      ";
constexpr std::string_view kReadArchive = " ML-050      Errore read  NCU00W      ";
constexpr std::string_view kOpenIndex = " ML-060    Errore open input NCU00W   ";
constexpr std::string_view kOpenHistory = " ML-060    Errore open input STORIC   ";
constexpr std::string_view kReadHistory = " ML-070      Errore read    STORIC    ";
constexpr std::string_view kReopenArchive = " ML-080      Errore open inp NCU00Y   ";
constexpr std::string_view kStartIndex = " ML-070      Errore start    NCU00W   ";
constexpr std::string_view kFirstEntry = " ML-090      Errore read     NCU00W   ";
constexpr std::string_view kStartArchive = " ML-100      Errore start    NCU00Y   ";
constexpr std::string_view kFirstRecord = " ML-100      Errore read     NCU00Y   ";
constexpr std::string_view kNextRecord = " ML-110      Errore read     NCU00Y   ";
constexpr std::string_view kNextEntry = " ML-110      Errore read     NCU00W   ";
constexpr std::string_view kStartDocument = " ML-140      Errore start    NCU00Y   ";
// The output file is checked too: a conversion that lost records must not
// look complete.
constexpr std::string_view kCreateOutput = " ML-080      Errore open out USCITA   ";
constexpr std::string_view kWriteOutput = " ML-120      Errore write    USCITA   ";
constexpr std::string_view kCloseOutput = " ML-150      Errore close    USCITA   ";

// Also true for a field made only of NUL bytes.
bool blankOrZeros(std::string_view s) { return rt::isBlank(s) || allChar(s, '\0'); }

// The lowest archive key of a document.
std::string firstKeyOf(const std::string& document) { return rt::padded(document, archived::Key.width); }

// A header's date (ddmmyyyy) as yyyymmdd.
std::string sortableDate(const std::string& header) {
  // Kind "D" headers carry their date in DDate, and all others in Date.
  const std::string d = rt::fieldOf(
      header, rt::fieldOf(header, archived::KindLetter) == "D" ? archived::DDate : archived::Date);
  // "25031998" becomes "19980325", so the index orders by date.
  return d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2);
}

class Conversion {
 public:
  // Both buffers belong to the caller; only fail writes to them.
  Conversion(char* control, char* message) : control_(control), message_(message) {}

  void run(std::string_view code, const std::string& folder, const std::string& outputName,
           char (&historyValue)[10], std::string_view firstDefault, std::string_view secondDefault) {
    // "P" and "Q" archives are named by their code, the others by its last three characters.
    const std::string archiveName = code[2] == 'P' || code[2] == 'Q'
                                        ? std::string(code) + ".DAT"
                                        : "NCU" + std::string(code.substr(3, 3)) + ".DAT";
    // With code "ABX123" the archive is DOC/NCU123.DAT; a 'P' or 'Q' in the third character makes
    // the whole code the name.
    const std::string archivePath = folder + "DOC/" + archiveName;
    // The date index is a temporary pair of files under DOC.
    const std::string indexData = folder + "DOC/NCUWWW.DAT";
    const std::string indexManifest = folder + "DOC/NCUWWW.IDX";
    const std::vector<rt::KeySpec> archiveKeys{records::keyOf({archived::Key}, false)};

    std::string found;  // the history record
    {
      // These archive and index objects live only in this scope, so they are gone before the same
      // paths are reopened below.
      rt::IndexedFile dates(indexData, records::kLength,
                            {records::keyOf({archived::Date, archived::Document}, true)},
                            rt::AccessMode::Dynamic, indexManifest);
      rt::IndexedFile archive(archivePath, records::kLength, archiveKeys);
      // Both files are opened before either status is checked, so an archive failure is reported
      // ahead of an index failure.
      const rt::FileStatus created = dates.open(rt::OpenMode::Output);
      const rt::FileStatus opened = archive.open(rt::OpenMode::Input);
      if (!opened.successful()) return fail(kOpenArchive, opened);
      if (!created.successful()) return fail(kCreateIndex, created);
      if (!buildDateIndex(archive, dates)) return;
    }

    rt::IndexedFile dates(indexData, records::kLength, {}, rt::AccessMode::Dynamic, indexManifest);
    if (const rt::FileStatus s = dates.open(rt::OpenMode::Input); !s.successful()) return fail(kOpenIndex, s);
    {
      rt::IndexedFile store(folder + "NZSB10.DAT", history::kLength,
                            {records::keyOf({history::Code}, false), records::keyOf({history::Name}, true)});
      if (const rt::FileStatus s = store.open(rt::OpenMode::Input); !s.successful())
        return fail(kOpenHistory, s);
      // The history store is read by its first key, the code; any status other than Ok fails,
      // DuplicateFollows included.
      if (const rt::FileStatus s = store.readByKey(0, code); s != st::Ok) return fail(kReadHistory, s);
      found = store.record();
    }
    // The caller's 10-byte buffer gets the history value even if a later step fails.
    rt::moveField(historyValue, rt::fieldOf(found, history::Value));
    std::string first = rt::fieldOf(found, history::FirstCompletion);
    std::string second = rt::fieldOf(found, history::SecondCompletion);
    // A blank or NUL first completion replaces both completions with the padded defaults, even
    // when the second held a value.
    if (blankOrZeros(first)) {
      first = rt::padded(firstDefault, history::FirstCompletion.width);
      second = rt::padded(secondDefault, history::SecondCompletion.width);
    }

    rt::LineSequentialFile output(outputName, records::kLength);
    if (const rt::FileStatus s = output.open(rt::OpenMode::Output); s != st::Ok)
      return fail(kCreateOutput, s);
    rt::IndexedFile archive(archivePath, records::kLength, archiveKeys);
    if (const rt::FileStatus s = archive.open(rt::OpenMode::Input); !s.successful())
      return fail(kReopenArchive, s);
    if (!copyInDateOrder(archive, dates, output, rt::fieldOf(found, history::Value), first, second)) return;

    archive.close();
    dates.close();
    if (const rt::FileStatus s = output.close(); s != st::Ok) return fail(kCloseOutput, s);
    // The temporary index files are deleted only after the copy and the output close succeed;
    // every earlier return leaves them in place.
    rt::deleteFile(indexData);
    rt::deleteFile(indexManifest);
  }

 private:
  // Copies exactly 38 bytes of text plus 2 bytes of status at 49, so the message area must hold at
  // least 51 bytes.
  void fail(std::string_view text, rt::FileStatus status) {
    std::memcpy(message_, text.data(), 38);
    std::memcpy(message_ + kMessageStatus, status.code().data(), 2);
    control_[kFailedFlag] = '1';
  }

  // Reads the archive from its start, so an empty archive fails at the first read. Only header
  // records (mark "1") are indexed. Each is written as a copy with a sortable date, so the archive
  // record stays as read and the index orders documents by date, then by document.
  bool buildDateIndex(rt::IndexedFile& archive, rt::IndexedFile& dates) {
    rt::FileStatus s = archive.readNext();
    if (s != st::Ok) {
      fail(kFirstRead, s);
      return false;
    }
    // DuplicateFollows counts as success for reads and writes. The loop ends on any other read
    // status, which must be AtEnd.
    for (; s == st::Ok || s == st::DuplicateFollows; s = archive.readNext()) {
      const std::string& r = archive.record();
      if (rt::fieldOf(r, archived::HeaderMark) != "1") continue;
      std::string copy = r;
      rt::setField(copy, archived::Date, sortableDate(r));
      if (const rt::FileStatus w = dates.write(copy); w != st::Ok && w != st::DuplicateFollows) {
        fail(kWriteIndex, w);
        return false;
      }
    }
    if (s != st::AtEnd) {
      fail(kReadArchive, s);
      return false;
    }
    // On success both files are closed here, before the caller's scope ends.
    archive.close();
    dates.close();
    return true;
  }

  bool write(rt::LineSequentialFile& output, const std::string& record) {
    if (const rt::FileStatus s = output.write(record); s != st::Ok) {
      fail(kWriteOutput, s);
      return false;
    }
    return true;
  }

  bool copyInDateOrder(rt::IndexedFile& archive, rt::IndexedFile& dates, rt::LineSequentialFile& output,
                       const std::string& historyValue, const std::string& first, const std::string& second) {
    // Only a failed start closes the index here.
    if (const rt::FileStatus s = dates.start(0, rt::StartCondition::NotLess, ""); s != st::Ok) {
      dates.close();
      fail(kStartIndex, s);
      return false;
    }
    rt::FileStatus s = dates.readNext();
    if (s != st::Ok && s != st::DuplicateFollows) {
      fail(kFirstEntry, s);
      return false;
    }
    // Each index entry names a document, and the archive is positioned at that document's first
    // key.
    std::string document = rt::fieldOf(dates.record(), archived::Document);
    if (const rt::FileStatus p = archive.start(0, rt::StartCondition::NotLess, firstKeyOf(document));
        p != st::Ok) {
      fail(kStartArchive, p);
      return false;
    }
    if (s = archive.readNext(); s != st::Ok) {
      fail(kFirstRecord, s);
      return false;
    }
    // Only this first record gets the history value, and it is written without the "L" completion
    // step. The first record of each later document is read in the loop instead.
    std::string record = archive.record();
    rt::setField(record, archived::HistoryValue, historyValue);
    if (!write(output, record)) return false;

    for (;;) {
      s = archive.readNext();
      if (s != st::Ok && s != st::AtEnd) {
        fail(kNextRecord, s);
        return false;
      }
      // Past the end the record area still holds the last record: its key counts as blank.
      const std::string key =
          rt::fieldOf(s == st::AtEnd ? std::string() : archive.record(), archived::Document);
      // A record of another document, or the end of the archive, moves on to the next index entry.
      // An index at its end finishes the copy successfully.
      if (key == document) {
        record = archive.record();
        if (rt::fieldOf(record, archived::PartLetter) == "L") {
          rt::setField(record, archived::FirstCompletion, first);
          rt::setField(record, archived::SecondCompletion, second);
        }
        if (!write(output, record)) return false;
        continue;
      }
      s = dates.readNext();
      if (s == st::AtEnd) return true;
      if (s != st::Ok && s != st::DuplicateFollows) {
        fail(kNextEntry, s);
        return false;
      }
      document = rt::fieldOf(dates.record(), archived::Document);
      // The repositioned archive yields the next document's first record at the following
      // readNext.
      if (const rt::FileStatus p = archive.start(0, rt::StartCondition::NotLess, firstKeyOf(document));
          p != st::Ok) {
        fail(kStartDocument, p);
        return false;
      }
    }
  }

  char* control_;
  char* message_;
};

}  // namespace

// The first argument is unused. The output name is trimmed of trailing blanks, the folder is cut
// at its first blank, and the defaults pass at their full 7 and 16 bytes.
int convertArchive(const char*, char* control, const char (&outputName)[256], char (&historyValue)[10],
                   char* message, const char (&firstDefault)[7], const char (&secondDefault)[16],
                   const char (&folder)[256]) {
  const std::string out(rt::trimRight(std::string_view(outputName, sizeof outputName)));
  Conversion(control, message)
      .run(std::string_view(control, 6), std::string(upToBlank(std::string_view(folder, sizeof folder))), out,
           historyValue, std::string_view(firstDefault, sizeof firstDefault),
           std::string_view(secondDefault, sizeof secondDefault));
  // Always 0: a failure shows only in byte 36 of control and in the message area.
  return 0;
}

}  // namespace engine
