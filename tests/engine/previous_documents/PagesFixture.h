#pragma once
// A variation's work folder with an archive of previous documents, the
// recording PDF library, and the run of index, listing and pages.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/previous_documents/PreviousArchiveIndex.h"
#include "engine/previous_documents/PreviousDocumentsList.h"
#include "engine/unified_form/FormFixture.h"

namespace pdtest {

using testsupport::RecordBuilder;

class PagesTest : public formtest::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    setKind('V');
  }
  void writeArchive(const std::vector<std::string>& records) {
    testsupport::writeRecords(dir_ / "work" / "OUT" / "NCP123.DAT", records);
  }
  // Index, listing and pages as the driver runs them; returns the status.
  std::string run() {
    engine::indexPreviousArchive(job_);
    if (job_.ok()) engine::listPreviousDocuments(job_, "SP ", heading_);
    return std::string(job_.statusView());
  }
  // Records of previous document `code`, model 001, kind `kind`.
  static RecordBuilder header(char kind, const char* code, const char* date = "15032019") {
    return RecordBuilder().key(code, "001", 'A', "001", kind).type('1').at(17, date);
  }
  static RecordBuilder part(char kind, const char* code, char letter, const char* number, char type) {
    return RecordBuilder().key(code, "001", letter, number, kind).type(type);
  }
  static RecordBuilder person(char kind, const char* code, const char* number, const char* surname,
                              const char* name) {
    return part(kind, code, 'B', number, '2')
        .at(24, surname)
        .at(74, name)
        .at(124, "ROMA")
        .at(149, "RM")
        .at(151, "01021970")
        .at(159, "M")
        .at(160, "RSSMRA70B01H501X")
        .at(179, "000")
        .at(249, "01 ")
        .at(232, "000000001")
        .at(241, "000001");
  }
  static RecordBuilder unit(char kind, const char* code, const char* number) {
    return part(kind, code, 'C', number, '3').at(24, "C").at(28, "0012").at(32, "001230000").at(41, "0003");
  }
  // One previous document of ten holders: one more than the first page holds.
  static std::vector<std::string> tenHolders() {
    std::vector<std::string> recs{header('V', "456")};
    for (int i = 1; i <= 10; ++i) {
      char n[4];
      std::snprintf(n, sizeof n, "%03d", i);
      recs.push_back(person('V', "456", n, ("COGNOME" + std::to_string(i)).c_str(), "NOME"));
    }
    recs.push_back(notesRecord('V', "456"));
    return recs;
  }
  static RecordBuilder notesRecord(char kind, const char* code) {
    return part(kind, code, 'Z', "001", '9').at(17, "NOTE DEL DOCUMENTO").at(283, "GEOM. BIANCHI");
  }
  int pageOf(const std::string& text) const {
    const auto all = find(text);
    return all.empty() ? 0 : all[0].page;
  }
};

}  // namespace pdtest
