#pragma once
// Small but complete documents for the engine's end-to-end test and benchmark.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/support/RecordBuilder.h"

namespace testsupport {

// A document of kind 'A' ("NC ") or 'V' ("VAR") in the municipality of Bolzano,
// whose register entry has a second name; `models` is the header's model count.
inline std::vector<std::string> document(const std::string& code, bool variation, int holders,
                                         const char* models = nullptr) {
  const char* model = variation ? "000" : "001";
  std::vector<std::string> recs;
  recs.push_back(RecordBuilder()
                     .key(code, model, 'A', "001")
                     .type('A')
                     .at(17, "01022024")
                     .at(25, variation ? "VAR" : "NC ")
                     .at(76, "001")
                     .at(91, "001")
                     .at(94, "001")
                     .at(97, models ? models : variation ? "000" : "001")
                     .at(100, "001")
                     .at(334, "E2008"));
  for (int i = 1; i <= holders; ++i) {
    char n[12];
    std::snprintf(n, sizeof n, "%03d", i);
    recs.push_back(RecordBuilder()
                       .key(code, model, 'I', n)
                       .type('2')
                       .at(17, "ROSSI MARIO")
                       .at(67, "RSSMRA70A01A952X")
                       .at(83, "01 ")
                       .at(86, "1/1"));
  }
  recs.push_back(RecordBuilder()
                     .key(code, model, 'U', "001")
                     .type('3')
                     .at(17, "A")
                     .at(18, "   ")
                     .at(25, "   0012000340000001")
                     .at(162, "A"));
  recs.push_back(RecordBuilder().key(code, model, 'N', "001").type('9').at(17, "NOTE DI PROVA"));
  // The technician record: a type no section reads, after the notes.
  recs.push_back(RecordBuilder()
                     .key(code, model, 'M', "001")
                     .type('7')
                     .at(133, "VERDI")
                     .at(157, "ANNA")
                     .at(177, "VRDNNA75B41A952K")
                     .at(193, "05")
                     .at(195, "01234")
                     .at(200, "BZ"));
  return recs;
}

}  // namespace testsupport
