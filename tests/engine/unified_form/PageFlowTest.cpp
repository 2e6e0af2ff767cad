// The page total counted before printing against the pages the form prints,
// over generated documents of every shape and over the shapes that once set
// them apart: the footer's "di N" must be the pages there are.
#include <random>

#include "FormFixture.h"
#include "engine/GeneratedDocuments.h"

namespace formtest {
namespace {

using testsupport::threeDigits;

class PageFlow : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The pages printed are those the page service opened, as the footers
    // number them; no call needs to be kept.
    enginetest::stopRecording();
  }

  // Prints models 001 to `models` of the document as the driver does, one
  // form after the other; the pages they print against the pages counted.
  ::testing::AssertionResult countedIsPrinted(char kind, const std::vector<std::string>& recs,
                                              int models = 1) {
    setKind(kind);
    writeDocument(recs);
    job_.setOk();
    heading_.reset();
    heading_.kind[0] = kind;
    for (int m = 1; m <= models; ++m) {
      if (print(threeDigits(m).c_str()) != "0000") return ::testing::AssertionFailure() << message();
    }
    const int printed = heading_.pageNumber();
    const int counted = countedPages(documentPath(kind), "001", '0');
    if (counted == printed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "counted " << counted << ", printed " << printed;
  }

  // A list record of the unit: entries first.. of `count`, the rest empty.
  static RecordBuilder listRecord(char type, int first, int count) {
    RecordBuilder r = RecordBuilder().key(kCode, "001", 'U', "001").type(type);
    const int slots = type == '4' ? 10 : 9;
    for (int k = 0; k < slots; ++k) {
      if (type == '4')
        r.at(17 + 20 * k, first + k < count ? "   0012000350001REFA" : "            0000    ");
      else
        r.at(17 + 21 * k, first + k < count ? "C   0012000370001UTLA" : "             0000    ");
    }
    return r;
  }
};

// Enough documents to meet the rare shapes where the two once parted (the
// first at document 477).
TEST_F(PageFlow, CountedTotalIsThePagesPrintedForGeneratedDocuments) {
  std::mt19937 rng(20240201);
  for (int i = 0; i < 500; ++i) {
    const char kind = i % 3 == 2 ? 'V' : 'A';
    const auto recs = testsupport::generatedForm(rng, kind, kCode);
    ASSERT_TRUE(countedIsPrinted(kind, recs))
        << "document " << i << " of kind " << kind << ", " << recs.size() << " records";
  }
}

// One list of a unit empty, the other of 30 to 80 entries, so that the last
// pass ends anywhere on the page, up to its last row. The common parts below
// bring the rows before the notes to where one row more or less decides
// whether the declarations need a page of their own.
TEST_F(PageFlow, OneListEmptyBesideALongOne) {
  struct Shape {
    const char* what;
    char longList;     // '4' references, '5' utilities
    bool emptyRecord;  // the empty list given as one record of empty entries, or by no record
    int commonParts;
  };
  const Shape shapes[] = {
      {"references, no utility record", '4', false, 18},
      {"references, a utility record of empty entries", '4', true, 20},
      {"utilities, no reference record", '5', false, 18},
      {"utilities, a reference record of empty entries", '5', true, 20},
  };
  for (const Shape& s : shapes) {
    for (int entries = 30; entries <= 80; ++entries) {
      SCOPED_TRACE(std::string(s.what) + ", " + std::to_string(entries) + " entries, " +
                   std::to_string(s.commonParts) + " common parts");
      std::vector<std::string> recs{header(),
                                    RecordBuilder().key(kCode, "001", 'U', "001").type('3').at(28, "0001")};
      const char emptyList = s.longList == '4' ? '5' : '4';
      if (s.emptyRecord && emptyList == '4') recs.push_back(listRecord('4', 0, 0));
      const int slots = s.longList == '4' ? 10 : 9;
      for (int first = 0; first < entries; first += slots)
        recs.push_back(listRecord(s.longList, first, entries));
      if (s.emptyRecord && emptyList == '5') recs.push_back(listRecord('5', 0, 0));
      for (int first = 0; first < s.commonParts; first += 7) {
        RecordBuilder r = RecordBuilder().key(kCode, "001", 'D', threeDigits(first / 7 + 1)).type('8');
        for (int k = 0; k < 7; ++k)
          r.at(17 + 32 * k, first + k < s.commonParts ? "   0012000340001CORT" : "            0000");
        recs.push_back(r);
      }
      recs.push_back(notes());
      recs.push_back(technician());
      EXPECT_TRUE(countedIsPrinted('A', recs));
    }
  }
}

// A model without notes prints the next model's in its form: the count takes
// them there too, whatever the rows above them.
TEST_F(PageFlow, ModelWithoutNotesBeforeOneWithNotes) {
  for (int holders = 0; holders <= 9; ++holders) {
    SCOPED_TRACE(std::to_string(holders) + " holders");
    std::vector<std::string> recs{header("001").at(97, "002")};
    for (int h = 1; h <= holders; ++h)
      recs.push_back(RecordBuilder()
                         .key(kCode, "001", 'I', threeDigits(h))
                         .type('2')
                         .at(24, "ROSSI")
                         .at(159, "M")
                         .at(179, "000"));
    recs.push_back(technician("001"));
    recs.push_back(header("002").at(97, "002"));
    recs.push_back(notes("002")
                       .at(17, "NOTE")
                       .at(85, "001002MARIO ROSSI         H501RM012345IST010203000123040506")
                       .at(144, "000"));
    recs.push_back(technician("002"));
    ASSERT_TRUE(countedIsPrinted('A', recs, 2));
  }
}

}  // namespace
}  // namespace formtest
