// The page total counted before printing against the pages the form prints,
// over generated documents of every shape: the footer's "di N" must be the
// pages there are.
#include <random>

#include "FormFixture.h"
#include "engine/GeneratedDocuments.h"

namespace formtest {
namespace {

class PageFlow : public FormTest {
 protected:
  std::int32_t counted() const { return countedPages(documentPath(job_.kind[0]), "001", '0'); }

  // A document of one model with random sections.
  static std::vector<std::string> generated(std::mt19937& rng, char kind) {
    return testsupport::generatedForm(rng, kind, kCode);
  }
};

TEST_F(PageFlow, CountedTotalIsThePagesPrintedForGeneratedDocuments) {
  std::mt19937 rng(20240201);
  for (int i = 0; i < 300; ++i) {
    const char kind = i % 3 == 2 ? 'V' : 'A';
    setKind(kind);
    const auto recs = generated(rng, kind);
    writeDocument(recs);
    fs::remove(record_);
    job_.setOk();
    heading_.reset();
    heading_.kind[0] = kind;
    ASSERT_EQ(print("001"), "0000") << message();
    const int printed = pages();
    ASSERT_EQ(counted(), printed) << "document " << i << " of kind " << kind << ", " << recs.size() << " records";
  }
}

}  // namespace
}  // namespace formtest
