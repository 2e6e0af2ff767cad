/*
 * Builds fixed-width test documents as lists of record strings with RecordBuilder, which places
 * each record's key (code, model, section letter, three-digit number), its type byte and its
 * fields at byte offsets. The plain documents run in one order: header 'A', holders 'I', unit 'U',
 * note 'N', technician 'M'. buildingDocument and companyDocument both start from
 * buildingFormOpening and then append their own form records, 'F' and 'G' numbered on from 001.
 * metricUnit and listLine instead return single lines laid out by raw offsets, not through key().
 */
#pragma once
// Small but complete documents for the engine's end-to-end test and benchmark.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/support/RecordBuilder.h"

namespace testsupport {

// A document of kind 'A' ("NC ") or 'V' ("VAR") in the municipality of Bolzano,
// whose register entry has a second name; `models` is the header's model count.
inline std::vector<std::string> document(const std::string& code, bool variation, int holders,
                                         const char* models = nullptr) {
  // The model is "000" for a variation and "001" otherwise, and every record's key carries it; the
  // header's model count at 97 takes an explicit `models` first, else the same text as the model.
  const char* model = variation ? "000" : "001";
  // The header is pushed first, so the other records follow it in the same order as the kinds are
  // listed above.
  std::vector<std::string> recs;
  recs.push_back(RecordBuilder()
                     .key(code, model, 'A', "001")
                     .type('A')
                     .at(17, "01022024")
                     .at(25, variation ? "VAR" : "NC ")
                     .at(76, "001")
                     .at(91, "001")
                     .at(94, "001")
                     .at(97, models      ? models
                             : variation ? "000"
                                         : "001")
                     .at(100, "001")
                     .at(334, "E2008"));
  // Zero holders adds no 'I' record; the header and the unit, note and technician records are
  // still written.
  for (int i = 1; i <= holders; ++i) {
    char n[12];
    // "%03d" pads the holder number to three digits, e.g. i = 7 gives "007", matching the
    // three-digit numbers of the other keys.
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
  // The note goes before the technician record, which is pushed last.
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
  // The vector holds five records plus one per holder, e.g. holders = 12 gives seventeen.
  return recs;
}

// The technician record of a unified form's model: declarant, residence and
// technician with a register (qualification "03", Rome).
inline RecordBuilder formTechnician(std::string_view code, std::string_view model) {
  // Returned as a builder rather than a string, so a caller can add fields before pushing it into
  // a vector of strings.
  return RecordBuilder()
      .key(code, model, 'M', "001")
      .type('7')
      .at(17, "BIANCHI")
      .at(41, "LUCIA")
      .at(61, "ROMA")
      .at(86, "RM")
      .at(88, "VIA NAZIONALE")
      .at(123, "12")
      .at(128, "00184")
      .at(133, "VERDI")
      .at(157, "PAOLO")
      .at(177, "VRDPLA70A01H501X")
      .at(193, "03")
      .at(195, "01234")
      .at(200, "RM");
}

// The header and the technician record of a new building's model that has
// building forms.
inline RecordBuilder buildingFormHeader(const char* c, const char* m) {
  // Beside the fields the plain header sets, this one also writes "0" at 71, 72, 74 and 248, as
  // generatedForm's header does.
  return RecordBuilder()
      .key(c, m, 'A', "001")
      .type('A')
      .at(17, "01022024")
      .at(25, "NC ")
      .at(71, "0")
      .at(72, "0")
      .at(74, "0")
      .at(76, "001")
      .at(91, "001")
      .at(94, "001")
      .at(97, "001")
      .at(100, "001")
      .at(248, "0")
      .at(334, "E2008");
}
// Carries the declarant and technician fields of formTechnician but leaves the residence fields at
// 61 to 128 blank.
inline RecordBuilder buildingFormTechnician(const char* c, const char* m) {
  return RecordBuilder()
      .key(c, m, 'M', "001")
      .type('7')
      .at(17, "BIANCHI")
      .at(41, "LUCIA")
      .at(133, "VERDI")
      .at(157, "PAOLO")
      .at(177, "VRDPLA70A01H501X")
      .at(193, "03")
      .at(195, "01234")
      .at(200, "RM");
}

// The unified form that opens such a model: its header, `holder`, one unit of
// `category`, a note and the technician.
inline std::vector<std::string> buildingFormOpening(const char* c, const char* m, std::string holder,
                                                    const char* category, const char* note) {
  // The five records come in the plain document's order: header, holder, unit, note, technician;
  // the holder is taken by value and moved in.
  return {
      buildingFormHeader(c, m),
      std::move(holder),
      RecordBuilder()
          .key(c, m, 'U', "001")
          .type('3')
          .at(24, "C")
          .at(28, "0012")
          .at(32, "000340000")
          .at(41, "0001")
          .at(45, "VIA ROMA")
          .at(162, category),
      RecordBuilder().key(c, m, 'N', "001").type('9').at(17, note),
      buildingFormTechnician(c, m),
  };
}

// A new building's model: its unified form, then the building form (a 'B'
// record and the record after it) and one unit's declaration form for each of
// `units` (an 'H' record, the record after it and two observation records).
inline std::vector<std::string> buildingDocument(const char* c, const char* m, int units) {
  // The holder here is a person with name, place, province and tax code; companyDocument passes a
  // company instead.
  std::vector<std::string> recs = buildingFormOpening(c, m,
                                                      RecordBuilder()
                                                          .key(c, m, 'I', "001")
                                                          .type('2')
                                                          .at(24, "ROSSI")
                                                          .at(74, "MARIO")
                                                          .at(124, "ROMA")
                                                          .at(149, "RM")
                                                          .at(159, "M")
                                                          .at(160, "RSSMRA70A01H501U")
                                                          .at(179, "000")
                                                          .at(232, "000000001")
                                                          .at(241, "000001")
                                                          .at(249, "01 "),
                                                      "A02", "FABBRICATO NUOVO");
  // The building form takes 'F' numbers 001 and 002 so the unit forms can start at 003.
  recs.insert(recs.end(), {
                              RecordBuilder()
                                  .key(c, m, 'F', "001")
                                  .type('B')
                                  .at(17, "A12")
                                  .at(24, "001230004")
                                  .at(67, "1956")
                                  .at(75, "3")
                                  .at(81, "012")
                                  .at(176, "SOFFITTA")
                                  .at(227, "1"),
                              RecordBuilder()
                                  .key(c, m, 'F', "002")
                                  .type('Q')
                                  .at(17, "0")
                                  .at(18, "1")
                                  .at(21, "1")
                                  .at(22, "LEGNO")
                                  .at(256, "1")
                                  .at(257, "PAESAGGISTICO"),
                          });
  // Unit u takes 'F' numbers 3+4u to 6+4u, so u = 0 gives 003 to 006 and u = 1 gives 007 to 010,
  // with no gap after the building form.
  for (int u = 0; u < units; ++u) {
    recs.push_back(RecordBuilder()
                       .key(c, m, 'F', threeDigits(3 + 4 * u))
                       .type('H')
                       .at(17, "B  0012")
                       .at(24, "000340000")
                       .at(33, "0001")
                       .at(97, "1975")
                       .at(105, "0")
                       .at(106, "00005")
                       .at(249, "1")
                       .at(261, "PANNELLI")
                       .at(295, "1"));
    recs.push_back(RecordBuilder()
                       .key(c, m, 'F', threeDigits(4 + 4 * u))
                       .type('Q')
                       .at(44, "1")
                       .at(198, "ABITAZIONE CIVILE"));
    recs.push_back(RecordBuilder()
                       .key(c, m, 'F', threeDigits(5 + 4 * u))
                       .type('L')
                       .at(17, "VALORE CONGRUO CON LA ZONA"));
    // The second 'L' observation record of the unit, directly after the first.
    recs.push_back(RecordBuilder().key(c, m, 'F', threeDigits(6 + 4 * u)).type('L').at(17, "SECONDA PARTE"));
  }
  return recs;
}

// A new building's model: its unified form, then the company site's form (an
// 'M' record, its detail and three estimate records) and a building body's
// form for each of `bodies` (a 'P' record and the two after it).
inline std::vector<std::string> companyDocument(const char* c, const char* m, int bodies) {
  // The holder is a company: a name at 24 and a number at 165 take the place of the person's name
  // and tax code.
  std::vector<std::string> recs = buildingFormOpening(c, m,
                                                      RecordBuilder()
                                                          .key(c, m, 'I', "001")
                                                          .type('2')
                                                          .at(24, "INDUSTRIE RIUNITE SPA")
                                                          .at(124, "ROMA")
                                                          .at(149, "RM")
                                                          .at(165, "01234567890")
                                                          .at(179, "000")
                                                          .at(232, "000000001")
                                                          .at(241, "000001")
                                                          .at(249, "01 "),
                                                      "D01", "STABILIMENTO");
  // 'F' 001 is the site record of type 'M', and 002 to 005 are the 'O' records that follow it; the
  // last two carry only "0" at 17.
  recs.insert(recs.end(), {
                              RecordBuilder()
                                  .key(c, m, 'F', "001")
                                  .type('M')
                                  .at(17, "A12")
                                  .at(20, "0042")
                                  .at(24, "001230045")
                                  .at(62, "1975")
                                  .at(70, "STABILIMENTO PER LA PRODUZIONE DI LATERIZI")
                                  .at(135, "1")
                                  .at(137, "05"),
                              RecordBuilder()
                                  .key(c, m, 'F', "002")
                                  .type('O')
                                  .at(17, "PRATO")
                                  .at(201, "001234")
                                  .at(274, "000123456")
                                  .at(283, "00200")
                                  .at(288, "000006172")
                                  .at(297, "0000000012345"),
                              RecordBuilder()
                                  .key(c, m, 'F', "003")
                                  .type('O')
                                  .at(17, "0")
                                  .at(18,
                                      "012CAPANNONPRODUZIONE          0015000012345"
                                      "00012345"),
                              RecordBuilder().key(c, m, 'F', "004").type('O').at(17, "0"),
                              RecordBuilder().key(c, m, 'F', "005").type('O').at(17, "0"),
                          });
  // Body b takes 'G' numbers 3b+1 to 3b+3, so b = 0 gives 001 to 003 and b = 1 gives 004 to 006.
  for (int b = 0; b < bodies; ++b) {
    recs.push_back(RecordBuilder()
                       .key(c, m, 'G', threeDigits(3 * b + 1))
                       .type('P')
                       .at(17, "00012")
                       .at(40, "0042")
                       .at(77, "MAGAZZINO")
                       .at(115, "1")
                       .at(178, "LATEROCEMENTO"));
    recs.push_back(RecordBuilder()
                       .key(c, m, 'G', threeDigits(3 * b + 2))
                       .type('O')
                       .at(17, "003")
                       .at(41, "NOTE DEL CORPO"));
    recs.push_back(
        RecordBuilder().key(c, m, 'G', threeDigits(3 * b + 3)).type('O').at(17, "RISCALDAMENTO A GAS"));
  }
  return recs;
}

// A metric record of unit `unit` of document `code`, model "001", category
// T1, with the first `rooms` (0 to 4) of its twenty slots filled.
inline std::string metricUnit(std::string_view code, const char* unit, int rooms) {
  // Laid out by raw offsets: code at 1, model "001" at 4 and unit at 8; metricOfDrawnModels
  // overwrites the three bytes at 4 to change the model.
  RecordBuilder r;
  r.at(0, "0").at(1, code).at(4, "001").at(7, "U").at(8, unit).at(11, "00000").at(16, "1").at(17, "T1");
  const char* slots[] = {"A001200270", "H000350149", "B010000300", "C000450300"};
  // Slot k is fourteen bytes at 19+14k, ten from the table plus "0300"; an empty slot is a space
  // and thirteen zeros. The last slot, k = 19, starts at 285 and ends at 298. Since the table
  // holds four entries, rooms must stay within 0 to 4.
  for (int k = 0; k < 20; ++k)
    r.at(19 + 14 * k, k < rooms ? std::string(slots[k]) + "0300" : " 0000000000000");
  return r;
}

// Line `n` of a sub-unit list, of group (section 007, `sheet`, parcel 123/5),
// with a description of two lines; the line is 500 bytes, filed short.
inline std::string listLine(const char* sheet, int n) {
  char sub[8];
  // The sub-unit number is padded to four digits, e.g. n = 5 gives "0005", and goes at offset 24.
  std::snprintf(sub, sizeof sub, "%04d", n);
  // The builder is sized to 500 bytes, and the description at 101 may take two lines of text.
  return RecordBuilder(500)
      .at(0, "001")
      .at(8, "007")
      .at(11, sheet)
      .at(15, "001230005")
      .at(24, sub)
      .at(28, "VIA ROMA")
      .at(78, "000012")
      .at(84, "0001")
      .at(96, "01")
      .at(98, "005")
      .at(101, "APPARTAMENTO AL PRIMO PIANO CON CANTINA E GARAGE")
      .at(401, "00000042")
      .at(409, "01022024")
      .line();
}

}  // namespace testsupport
