/*
 * Builds the ordered list of previous documents from the index and hands it to the printer.
 * loadList walks the index from its lowest key and reads only the first record of each document
 * group, jumping past the rest of the group with a start. listEntry turns each first record into a
 * 16-byte entry and orderDocuments sorts the entries. listPreviousDocuments cuts each entry to its
 * 7-byte group key for printPreviousDocuments, then deletes the index files whatever the outcome.
 */
#include "engine/previous_documents/PreviousDocumentsList.h"

#include <cstdio>
#include <string_view>

#include "engine/core/WorkFiles.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/previous_documents/PreviousDocumentsPrinter.h"
#include "engine/previous_documents/PreviousFiles.h"
#include "engine/runtime/Files.h"
#include "engine/runtime/IndexedFile.h"

namespace engine {
namespace previous {

// A leading blank fills the flag byte and the group key follows. The date comes from EffectiveDate
// for kind D and from PresentationDate for A, V, F and G. Any other kind leaves it empty and gets
// 99999999, which sorts as the newest. For example, "25031998" becomes "19980325".
std::string listEntry(std::string_view r) {
  namespace hd = records::previousheader;
  std::string e(1, ' ');
  e.append(records::fieldOf(r, records::frame::GroupKey));
  const char kind = records::fieldOf(r, records::frame::KindLetter)[0];
  std::string date;
  if (kind == 'D')
    date = records::fieldOf(r, hd::EffectiveDate);
  else if (kind == 'A' || kind == 'V' || kind == 'F' || kind == 'G')
    date = records::fieldOf(r, hd::PresentationDate);
  if (date.empty()) {
    e.append("99999999");
  } else {  // yyyymmdd from ddmmyyyy
    e.append(date.substr(4, 4));
    e.append(date.substr(2, 2));
    e.append(date.substr(0, 2));
  }
  return e;
}

namespace {

// True when `a` sorts strictly after `b`.
bool after(const std::string& a, const std::string& b) {
  // The flag byte is compared ascending, then bytes 8 to 15 (the date) descending, then the kind,
  // then the code; the model bytes 5 to 7 take no part. For example, with equal flags, a dated
  // 19980325 sorts after b dated 19990101.
  if (int c = a.compare(0, 1, b, 0, 1)) return c > 0;
  if (int c = a.compare(8, 8, b, 8, 8)) return c < 0;  // newest first
  if (int c = a.compare(1, 1, b, 1, 1)) return c > 0;
  return a.compare(2, 3, b, 2, 3) > 0;
}

char partLetter(std::string_view record) { return records::fieldOf(record, records::frame::PartLetter)[0]; }

void console(std::string_view text, rt::FileStatus s) {
  std::string field(text);
  // The label is padded to 38 bytes so "RET-CODE >" always follows at the same column.
  field.resize(38, ' ');
  std::fprintf(stderr, "Errore : %sRET-CODE >\nFile-Status : %s\n", field.c_str(), s.str().c_str());
}

// The documents of the index, one entry per model; false after a load error.
bool loadList(const WorkFiles& files, std::vector<std::string>& list) {
  rt::IndexedFile index(files.previousDocumentsIndex(), records::kLength, {indexKey()},
                        rt::AccessMode::Dynamic, files.previousDocumentsKeyFile());
  auto fail = [&](std::string_view text, rt::FileStatus s) {
    console(text, s);
    return false;
  };
  if (rt::FileStatus s = index.open(rt::OpenMode::Input); s != rt::status::Ok)
    return fail("A1-CARICA-TABELLA ERR. OPEN I-O NCU00X", s);
  // Starting not less than 16 blanks positions on the lowest key. NotFound here means an empty
  // index, which gives an empty list and still returns true.
  rt::FileStatus s = index.start(0, rt::StartCondition::NotLess, std::string(16, ' '));
  if (s == rt::status::Ok) {
    if (s = index.readNext(); s != rt::status::Ok) return fail("ERRORE READ A1-CARICA-TABELLA NCU00X  ", s);
    // The first record read must be a first part; anything else is treated as a missing header.
    if (partLetter(index.record()) != records::previous::FirstPartLetter)
      return fail("ERRORE TESTATA ASSENTE NCU00X   ", s);
    for (;;) {
      list.push_back(listEntry(index.record()));
      // Any key that begins with this group key and is not followed by nine 0xFF bytes is not
      // greater than this value. The start therefore skips the rest of the group and lands on the
      // next group's first record.
      const std::string after =
          records::fieldOf(index.record(), records::frame::GroupKey) + std::string(9, '\xFF');
      s = index.start(0, rt::StartCondition::Greater, after);
      // NotFound from the start means no later group exists, which ends the list normally.
      if (s == rt::status::NotFound) break;
      if (s != rt::status::Ok) return fail("ERRORE START A1-020-CICLO NCU00X      ", s);
      s = index.readNext();
      if (s == rt::status::AtEnd) break;
      if (s != rt::status::Ok) return fail("ERRORE START A1-030 LETTURA ARCH.NCU00", s);
      // Each later group must open with the first record type; otherwise loading stops with a
      // console error.
      if (records::fieldOf(index.record(), records::frame::Type)[0] != records::previous::FirstRecordType)
        return fail("ERRORE START A1-030 TESTATA ASSENTE NC", s);
    }
  } else if (s != rt::status::NotFound) {
    return fail("ERRORE START A1-CARICA-TABELLA NCU00X ", s);
  }
  // The list is sorted before the close. A failed close is only written to the console and still
  // counts as loaded.
  orderDocuments(list);
  if (const rt::FileStatus c = index.close(); c != rt::status::Ok)
    console(" ML-005  CLOSE   OPEN I-O  NCU00X     ", c);
  return true;
}

}  // namespace

// Shell sort with gaps 13, 4 and 1. The final gap-1 pass is a plain insertion sort, so the result
// is fully ordered whatever the earlier passes did. A gap not below n skips its pass; for example,
// with 3 entries only gap 1 runs.
void orderDocuments(std::vector<std::string>& a) {
  const std::size_t n = a.size();
  for (std::size_t g : {13u, 4u, 1u}) {
    for (std::size_t i = g; i < n; ++i) {
      std::string t = std::move(a[i]);
      std::size_t j = i;
      // j >= g is tested before a[j - g] is read, which keeps the unsigned index from wrapping
      // below zero.
      for (; j >= g && after(a[j - g], t); j -= g) a[j] = std::move(a[j - g]);
      a[j] = std::move(t);
    }
  }
}

}  // namespace previous

int listPreviousDocuments(PrintJobArea& job, const char* mode, PageHeading& heading) {
  // The code names files that are deleted here: nothing is touched for a bad one.
  if (!previous::codeIsSafe(job)) {
    job.fail("CODICE DOCUMENTO NON VALIDO PER ARCHIVIO DOCUMENTI PREGRESSI");
    return 0;
  }
  const WorkFiles files(job);
  // The list grows with the index: every model found is printed.
  std::vector<std::string> list;
  bool loaded = true;
  bool tried = false;
  // Only kind V with an existing index loads a list. Every other case keeps `loaded` true with an
  // empty list and `tried` false.
  if (job.kind[0] == 'V' && rt::fileExists(files.previousDocumentsIndex())) {
    tried = true;
    loaded = previous::loadList(files, list);
  }
  if (loaded) {
    std::vector<previous::DocumentEntry> table;
    // substr(1, 7) drops the flag and the date, leaving the group key that the printer matches
    // against the records.
    for (const auto& e : list) table.push_back(e.substr(1, 7));
    // With nothing loaded the first entry still goes: blanks when no index was
    // read, nines when it was read empty.
    if (table.empty()) table.push_back(tried ? "9999999" : "       ");
    // The title digit is set to '9' before every print from this path.
    heading.titleDigit[0] = '9';
    printPreviousDocuments(mode, table, job, heading);
  }
  // Both index files are deleted whether loading or printing failed, and even when no index was
  // read.
  rt::deleteFile(files.previousDocumentsIndex());
  rt::deleteFile(files.previousDocumentsKeyFile());
  return 0;
}

}  // namespace engine
