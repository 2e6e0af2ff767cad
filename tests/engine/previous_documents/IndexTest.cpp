/*
 * Tests the step that sorts the previous-documents archive OUT/NCP123.DAT in place and loads it
 * into the indexed file NCP123.ARW with its index NCP123.idx. Each test writes an archive through
 * the fixture and calls engine::indexPreviousArchive on job_. It then checks the status and
 * message, the sorted archive read back line by line, and the records read back through the index
 * in key order.
 */
#include <string>
#include <vector>

#include "engine/previous_documents/PreviousArchiveIndex.h"
#include "engine/previous_documents/PreviousFiles.h"
#include "engine/previous_documents/PreviousFixture.h"
#include "engine/runtime/IndexedFile.h"

namespace {

using testsupport::RecordBuilder;

// Builds one full archive record from its key fields and type, with "DATI" at offset 20 so it is
// not blank past the key.
std::string rec(char kind, const char* code, const char* model, char part, const char* number, char type) {
  return RecordBuilder().key(code, model, part, number, kind).type(type).at(20, "DATI").str();
}

std::vector<std::string> indexRecords(const std::filesystem::path& arw, const std::filesystem::path& idx) {
  // Opens the index as 350-byte records with one key over bytes 0 to 15, which is the layout the
  // step under test is expected to produce.
  rt::IndexedFile f(arw, 350, {rt::KeySpec{{{0, 16}}, false}}, rt::AccessMode::Dynamic, idx);
  std::vector<std::string> v;
  // A failed open gives an empty list, so an index that was never made reads the same as an empty
  // one; the empty-archive test checks that the file exists separately for this reason.
  if (f.open(rt::OpenMode::Input) != rt::status::Ok) return v;
  while (f.readNext() == rt::status::Ok) v.push_back(f.record());
  f.close();
  return v;
}

class IndexTest : public PreviousFolderTest {
 protected:
  std::vector<std::string> index() const { return indexRecords(out("NCP123.ARW"), out("NCP123.idx")); }
};

TEST_F(IndexTest, SortsTheArchiveInPlaceByByteOrderAndLoadsTheIndex) {
  const auto a = rec('V', "200", "001", 'A', "001", '1');
  const auto b = rec('V', "200", "001", 'B', "001", '2');
  const auto c = rec('A', "100", "001", 'A', "001", '1');
  std::string high = rec('A', "100", "001", 'A', "001", '3');
  // The key starts with the kind, so c and high share their first eleven bytes. As an unsigned
  // byte 0xE0 sorts after c's digit there, so high must follow c; a signed compare would put it
  // first.
  high[11] = '\xE0';                            // above every digit as an unsigned byte
  // The expected output holds the whole of c, so the 40-byte line must come out padded to the full
  // record.
  writeArchive({b, high, a, c.substr(0, 40)});  // a short line is padded
  engine::indexPreviousArchive(job_);
  EXPECT_EQ(status(), "0000");
  const std::vector<std::string> sorted{c, high, a, b};
  EXPECT_EQ(lines(out("NCP123.DAT")), sorted);
  EXPECT_EQ(index(), sorted);

  // A second run gives the same file and index.
  engine::indexPreviousArchive(job_);
  EXPECT_EQ(status(), "0000");
  EXPECT_EQ(lines(out("NCP123.DAT")), sorted);
  EXPECT_EQ(index(), sorted);
}

TEST_F(IndexTest, EmptyArchiveGivesAnEmptyIndex) {
  writeArchive({});
  engine::indexPreviousArchive(job_);
  EXPECT_EQ(status(), "0000");
  EXPECT_TRUE(std::filesystem::exists(out("NCP123.ARW")));
  EXPECT_TRUE(index().empty());
}

TEST_F(IndexTest, DuplicateKeyStopsTheLoadWithTheWriteMessageBehindOldText) {
  const auto a = rec('V', "200", "001", 'A', "001", '1');
  std::string dup = a;
  // Only bytes 100 to 104 change, so dup keeps a's key.
  dup.replace(100, 5, "ALTRO");
  const auto z = rec('V', "300", "001", 'A', "001", '1');
  writeArchive({z, dup, a});
  // Filling the message with 'x' shows which part the error overwrites: bytes 0 to 30 are replaced
  // and the last 69 keep the old text.
  engine::moveField(job_.message, std::string(100, 'x'));
  engine::indexPreviousArchive(job_);
  EXPECT_EQ(status(), "0001");
  const std::string m = message();
  EXPECT_EQ(m.substr(0, 29), " ML-020 ERRORE READ   NCU00X ");
  EXPECT_EQ(m.substr(29, 2), "22");  // the index's duplicate-key status
  EXPECT_EQ(m.substr(31, 69), std::string(69, 'x'));
  // Both kept by the sort (in file order); the index stops at the first.
  EXPECT_EQ(lines(out("NCP123.DAT")), (std::vector<std::string>{dup, a, z}));
  EXPECT_EQ(index(), (std::vector<std::string>{dup}));
}

TEST_F(IndexTest, FailuresAreReportedAndNothingOutsideOutIsTouched) {
  // Archive missing: the sort fails and says so; no index is made.
  engine::indexPreviousArchive(job_);
  EXPECT_EQ(status(), "0001");
  EXPECT_EQ(message().substr(0, 36), " ML-005      ERRORE SORT   NCU00X 35");
  EXPECT_FALSE(std::filesystem::exists(out("NCP123.ARW")));

  // A code that would name a file elsewhere is refused before any file is used.
  job_.setOk();
  // Overwrites the first three bytes of the code "123" with "../", which would lead out of OUT.
  std::memcpy(job_.code, "../", 3);
  engine::indexPreviousArchive(job_);
  EXPECT_EQ(status(), "0001");
  EXPECT_EQ(message().substr(0, 27), "CODICE DOCUMENTO NON VALIDO");
}

TEST_F(IndexTest, ArchiveNameIsFoundWhateverItsCase) {
  // Only the case of the name differs from what the step looks for.
  writeArchive({rec('V', "200", "001", 'A', "001", '1')}, "ncp123.dat");
  engine::indexPreviousArchive(job_);
  EXPECT_EQ(status(), "0000");
  EXPECT_EQ(index().size(), 1u);
}

}  // namespace
