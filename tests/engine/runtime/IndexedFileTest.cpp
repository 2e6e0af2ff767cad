#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "engine/runtime/Files.h"
#include "engine/runtime/IndexedFile.h"

namespace {

using rt::IndexedFile;
using rt::KeySpec;
using rt::OpenMode;
using rt::StartCondition;
namespace st = rt::status;

// Record of 10: code (key 0, unique) 0-2, town (key 1, duplicates) 3-6,
// flag 7, province (key 2, duplicates) 8-9.
std::vector<KeySpec> layout() {
  return {KeySpec{{{0, 3}}, false}, KeySpec{{{3, 4}}, true}, KeySpec{{{8, 2}}, true}};
}

class Indexed : public TempFolderTest {
 protected:
  // Writes the records in the order given and closes the file.
  void make(const std::vector<std::string>& records) {
    IndexedFile f(file("T.DAT"), 10, layout());
    ASSERT_EQ(f.open(OpenMode::Output), st::Ok);
    for (const auto& r : records) ASSERT_TRUE(f.write(r).successful()) << r;
    ASSERT_EQ(f.close(), st::Ok);
  }
  IndexedFile input() { return IndexedFile(file("T.DAT"), 10, layout()); }

  // Reads next until the end, collecting (first 3 characters, status).
  static std::vector<std::pair<std::string, std::string>> drain(IndexedFile& f) {
    std::vector<std::pair<std::string, std::string>> out;
    for (rt::FileStatus s; (s = f.readNext()).successful();)
      out.emplace_back(f.record().substr(0, 3), s.str());
    EXPECT_EQ(f.lastStatus(), st::AtEnd);
    return out;
  }
  using Reads = std::vector<std::pair<std::string, std::string>>;

  const std::vector<std::string> towns_ = {"C01ROMA0RM", "A02MILA1MI", "B03ROMA1RM", "D04ALBA0CN",
                                           "E05ROMA0RM"};
};

TEST_F(Indexed, MissingFileGives35AndFirstReadOnEmptyFileGives10) {
  IndexedFile none(file("NONE.DAT"), 10, layout());
  EXPECT_EQ(none.open(OpenMode::Input), st::FileNotFound);
  make({});
  IndexedFile f = input();
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(f.readNext(), st::AtEnd);
  EXPECT_EQ(f.readByKey(0, "C01"), st::NotFound);
}

TEST_F(Indexed, ReadNextWithoutStartFollowsThePrimaryKey) {
  make(towns_);
  IndexedFile f = input();
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(drain(f), (Reads{{"A02", "00"}, {"B03", "00"}, {"C01", "00"}, {"D04", "00"}, {"E05", "00"}}));
  EXPECT_EQ(f.readNext(), st::AtEnd);  // and again
  EXPECT_EQ(f.record().substr(0, 3), "E05");
}

TEST_F(Indexed, DuplicatePrimaryKeyOnWriteIsRefusedAndNothingIsStored) {
  IndexedFile f(file("T.DAT"), 10, layout());
  ASSERT_EQ(f.open(OpenMode::Output), st::Ok);
  EXPECT_EQ(f.write("C01ROMA0RM"), st::Ok);
  EXPECT_EQ(f.write("C01OTHER XX"), st::DuplicateKey);
  EXPECT_EQ(f.lastStatus(), st::DuplicateKey);
  EXPECT_EQ(f.recordCount(), 1u);
  ASSERT_EQ(f.close(), st::Ok);
  IndexedFile g = input();
  ASSERT_EQ(g.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(drain(g), (Reads{{"C01", "00"}}));
}

TEST_F(Indexed, NewAlternateDuplicateOnWriteGives02) {
  IndexedFile f(file("T.DAT"), 10, layout());
  ASSERT_EQ(f.open(OpenMode::Output), st::Ok);
  EXPECT_EQ(f.write("C01ROMA0RM"), st::Ok);
  EXPECT_EQ(f.write("B03ROMA1RM"), st::DuplicateFollows);
  EXPECT_EQ(f.write("A02MILA1MI"), st::Ok);
}

TEST_F(Indexed, AlternateKeyDuplicatesComeInWriteOrderWith02UntilTheLast) {
  make(towns_);
  IndexedFile f = input();
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(f.readByKey(1, "ROMA"), st::DuplicateFollows);
  EXPECT_EQ(f.record().substr(0, 3), "C01");
  EXPECT_EQ(drain(f), (Reads{{"B03", "02"}, {"E05", "00"}}));
  // The whole file in the order of the town key.
  ASSERT_EQ(f.start(1, StartCondition::NotLess, ""), st::Ok);
  EXPECT_EQ(drain(f), (Reads{{"D04", "00"}, {"A02", "00"}, {"C01", "02"}, {"B03", "02"}, {"E05", "00"}}));
}

TEST_F(Indexed, ReadByKeyFindsOrAnswers23) {
  make(towns_);
  IndexedFile f = input();
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(f.readByKey(0, "D04"), st::Ok);
  EXPECT_EQ(f.record(), "D04ALBA0CN");
  EXPECT_EQ(f.readByKey(2, "MI"), st::Ok);  // the only one of its province
  EXPECT_EQ(f.record(), "A02MILA1MI");
  EXPECT_EQ(f.readByKey(0, "ZZZ"), st::NotFound);
  EXPECT_EQ(f.record(), "A02MILA1MI");  // the record area is kept
  EXPECT_EQ(f.readNext(), st::NoNextRecord);
  EXPECT_EQ(f.readByKey(1, "ROM"), st::NotFound);  // a value is the whole key, blank-padded
}

TEST_F(Indexed, StartThenReadNextOnAnyKey) {
  make(towns_);
  IndexedFile f = input();
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  struct Case {
    std::size_t key;
    StartCondition cond;
    std::string value;
    Reads expected;
  };
  const std::vector<Case> cases = {
      {0, StartCondition::Equal, "C01", {{"C01", "00"}, {"D04", "00"}, {"E05", "00"}}},
      {0, StartCondition::NotLess, "C00", {{"C01", "00"}, {"D04", "00"}, {"E05", "00"}}},
      {0, StartCondition::Greater, "C01", {{"D04", "00"}, {"E05", "00"}}},
      {0, StartCondition::Greater, "C", {{"D04", "00"}, {"E05", "00"}}},  // generic key
      {1, StartCondition::Equal, "ROMA", {{"C01", "02"}, {"B03", "02"}, {"E05", "00"}}},
      {1, StartCondition::Greater, "MILA", {{"C01", "02"}, {"B03", "02"}, {"E05", "00"}}},
      {2, StartCondition::NotLess, "M", {{"A02", "00"}, {"C01", "02"}, {"B03", "02"}, {"E05", "00"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.start(c.key, c.cond, c.value), st::Ok) << c.value;
    EXPECT_EQ(drain(f), c.expected) << "key " << c.key << " value " << c.value;
  }
  EXPECT_EQ(f.start(0, StartCondition::Equal, "C02"), st::NotFound);
  EXPECT_EQ(f.readNext(), st::NoNextRecord);
  EXPECT_EQ(f.start(1, StartCondition::Greater, "ROMA"), st::NotFound);
}

TEST_F(Indexed, StoredLayoutIsCheckedAtOpen) {
  make(towns_);
  IndexedFile wrongLength(file("T.DAT"), 11, layout());
  EXPECT_EQ(wrongLength.open(OpenMode::Input), st::AttributeConflict);
  IndexedFile wrongKeys(file("T.DAT"), 10, {KeySpec{{{0, 4}}, false}});
  EXPECT_EQ(wrongKeys.open(OpenMode::Input), st::AttributeConflict);
  IndexedFile stored(file("t.dat"), 10, {});  // takes the stored layout; any case of the name
  ASSERT_EQ(stored.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(stored.keys(), layout());
  EXPECT_EQ(stored.recordCount(), towns_.size());
}

TEST_F(Indexed, DamagedFilesAnswer30) {
  make(towns_);
  const std::string data = readText("T.DAT");
  writeText("T.DAT", data.substr(0, data.size() - 3));
  EXPECT_EQ(input().open(OpenMode::Input), st::PermanentError);
  writeText("T.DAT", data + data);  // every unique code twice
  EXPECT_EQ(input().open(OpenMode::Input), st::PermanentError);
  writeText("T.DAT", data);
  writeText("T.IDX", "something else\n");
  EXPECT_EQ(input().open(OpenMode::Input), st::PermanentError);
  std::filesystem::remove(file("T.IDX"));
  EXPECT_EQ(input().open(OpenMode::Input), st::FileNotFound);
}

TEST_F(Indexed, SequentialLoadRefusesKeysOutOfOrder) {
  IndexedFile f(file("S.DAT"), 10, layout(), rt::AccessMode::Sequential);
  ASSERT_EQ(f.open(OpenMode::Output), st::Ok);
  EXPECT_EQ(f.write("B01AAAA0XX"), st::Ok);
  EXPECT_EQ(f.write("A01BBBB0YY"), st::SequenceError);
  EXPECT_EQ(f.write("B01CCCC0ZZ"), st::DuplicateKey);
  EXPECT_EQ(f.write("C01DDDD0WW"), st::Ok);
  EXPECT_EQ(f.recordCount(), 2u);
}

TEST_F(Indexed, PrimaryKeyWithDuplicatesAndPartsKeepsWriteOrder) {
  // Key: date at 4-7 then code at 0-1, duplicates allowed.
  IndexedFile f(file("D.DAT"), 8, {KeySpec{{{4, 4}, {0, 2}}, true}});
  ASSERT_EQ(f.open(OpenMode::Output), st::Ok);
  EXPECT_EQ(f.write("B1  2001"), st::Ok);
  EXPECT_EQ(f.write("A1  2002"), st::Ok);
  EXPECT_EQ(f.write("B1x 2001"), st::DuplicateFollows);
  EXPECT_EQ(f.write("C1  1999"), st::Ok);
  ASSERT_EQ(f.close(), st::Ok);
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  std::vector<std::string> got;
  while (f.readNext().successful()) got.push_back(f.record().substr(0, 3) + f.lastStatus().str());
  EXPECT_EQ(got, (std::vector<std::string>{"C1 00", "B1 02", "B1x00", "A1 00"}));
}

// A file larger than one read, in random order, against a stable sort of its
// records: every key, short or long, single or in parts, orders by its value
// and then by write order.
TEST_F(Indexed, EveryKeyOrdersLikeAStableSortOfALargeFile) {
  const std::vector<KeySpec> keys = {KeySpec{{{0, 3}}, false}, KeySpec{{{8, 2}}, true},
                                     KeySpec{{{8, 2}, {3, 1}}, true}, KeySpec{{{3, 7}, {0, 2}}, true}};
  std::mt19937 random(7);
  const auto letter = [&](int n) {
    return static_cast<char>('A' + std::uniform_int_distribution<>(0, n - 1)(random));
  };
  std::vector<std::string> records;
  for (int i = 0; i < 36 * 36 * 5; ++i) {
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string r = {"VWXYZ"[i / 1296], digits[i / 36 % 36], digits[i % 36]};
    for (int j = 0; j < 7; ++j) r += letter(j < 2 ? 3 : 26);
    records.push_back(r);
  }
  std::shuffle(records.begin(), records.end(), random);
  {
    IndexedFile out(file("L.DAT"), 10, keys);
    ASSERT_EQ(out.open(OpenMode::Output), st::Ok);
    for (const auto& r : records) ASSERT_TRUE(out.write(r).successful());
    ASSERT_EQ(out.close(), st::Ok);
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    std::vector<std::string> expected = records;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const auto& a, const auto& b) { return keys[k].of(a) < keys[k].of(b); });
    for (const bool lookups : {false, true}) {
      IndexedFile in(file("L.DAT"), 10, keys);
      ASSERT_EQ(lookups ? in.openForLookups() : in.open(OpenMode::Input), st::Ok);
      ASSERT_EQ(in.start(k, StartCondition::NotLess, ""), st::Ok);
      std::vector<std::string> got;
      while (in.readNext().successful()) got.push_back(in.record());
      EXPECT_EQ(in.lastStatus(), st::AtEnd);
      EXPECT_EQ(got, expected) << "key " << k << (lookups ? ", records in the file" : "");
    }
  }
}

// Opened for lookups, the records stay in the file: a file changed since the
// open answers 30 for a record that moved or went, never another record, and
// an index built later leaves such records out.
TEST_F(Indexed, LookupsReadTheFileAndRefuseARecordThatMoved) {
  make(towns_);
  IndexedFile f = input();
  ASSERT_EQ(f.openForLookups(), st::Ok);
  const IndexedFile::Image image = f.image();
  ASSERT_EQ(f.readByKey(0, "B03"), st::Ok);
  EXPECT_EQ(f.record(), "B03ROMA1RM");

  // The same records, the first one gone: every later record moved up a place.
  const std::string data = readText("T.DAT");
  writeText("T.DAT", data.substr(11));
  ASSERT_EQ(f.readByKey(0, "B03"), st::PermanentError);
  ASSERT_EQ(f.readByKey(0, "E05"), st::PermanentError);  // past the end now
  IndexedFile other = input();
  ASSERT_EQ(other.open(image), st::Ok);
  EXPECT_EQ(other.readByKey(2, "RM"), st::NotFound);  // its index is read from the file as it is now

  // Put back as it was, the file answers again; a damaged one does not open.
  writeText("T.DAT", data);
  EXPECT_EQ(other.readByKey(1, "ROMA"), st::DuplicateFollows);
  EXPECT_EQ(other.record(), "C01ROMA0RM");
  ASSERT_EQ(f.close(), st::Ok);
  writeText("T.DAT", data.substr(0, data.size() - 3));
  EXPECT_EQ(input().openForLookups(), st::PermanentError);
  writeText("T.DAT", data + data);
  EXPECT_EQ(input().openForLookups(), st::PermanentError);
}

TEST_F(Indexed, RewriteAndDeleteTheRecordLastRead) {
  make(towns_);
  {
    IndexedFile f = input();
    ASSERT_EQ(f.open(OpenMode::InputOutput), st::Ok);
    EXPECT_EQ(f.rewrite("C01ROMA0RM"), st::NoCurrentRecord);
    ASSERT_EQ(f.readByKey(0, "C01"), st::Ok);
    EXPECT_EQ(f.rewrite("X01ROMA0RM"), st::SequenceError);  // primary key changed
    EXPECT_EQ(f.rewrite("C01ALBA0CN"), st::Ok);
    ASSERT_EQ(f.readByKey(0, "B03"), st::Ok);
    EXPECT_EQ(f.deleteCurrent(), st::Ok);
    EXPECT_EQ(f.deleteCurrent(), st::NoCurrentRecord);
    EXPECT_EQ(f.write("F06ROMA0RM"), st::DuplicateFollows);
    ASSERT_EQ(f.close(), st::Ok);
  }
  IndexedFile f = input();
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(f.rewrite("C01"), st::NotOpenIO);
  ASSERT_EQ(f.start(1, StartCondition::NotLess, ""), st::Ok);
  // The rewritten C01 keeps its place (first written) among the ALBA records.
  EXPECT_EQ(drain(f), (Reads{{"C01", "02"}, {"D04", "00"}, {"A02", "00"}, {"E05", "02"}, {"F06", "00"}}));
}

TEST_F(Indexed, HandlesOpenedOverAnImageReadAsAnInputOpenWithTheirOwnPositions) {
  make(towns_);
  IndexedFile first = input();
  EXPECT_FALSE(first.image());  // not open
  ASSERT_EQ(first.open(OpenMode::Input), st::Ok);
  ASSERT_EQ(first.readByKey(1, "ROMA"), st::DuplicateFollows);
  const IndexedFile::Image image = first.image();
  ASSERT_TRUE(image);

  IndexedFile second = input();
  ASSERT_EQ(second.open(image), st::Ok);
  EXPECT_EQ(second.open(image), st::AlreadyOpen);
  EXPECT_EQ(second.recordCount(), towns_.size());
  // Starts as a fresh open: the primary key's order from the first record.
  EXPECT_EQ(drain(second),
            (Reads{{"A02", "00"}, {"B03", "00"}, {"C01", "00"}, {"D04", "00"}, {"E05", "00"}}));
  // The first handle goes on from where it was.
  EXPECT_EQ(drain(first), (Reads{{"B03", "02"}, {"E05", "00"}}));
  EXPECT_EQ(second.write("F06ROMA0RM"), st::NotOpenOutput);
  EXPECT_EQ(second.rewrite("C01ROMA0RM"), st::NotOpenIO);

  // The image outlives the handles and the files it was read from.
  ASSERT_EQ(first.close(), st::Ok);
  ASSERT_EQ(second.close(), st::Ok);
  rt::deleteIndexedFile(file("T.DAT"));
  IndexedFile third = input();
  ASSERT_EQ(third.open(image), st::Ok);
  EXPECT_EQ(third.readByKey(2, "MI"), st::Ok);
  EXPECT_EQ(third.record(), "A02MILA1MI");
  EXPECT_EQ(third.start(1, StartCondition::Equal, "ZZZZ"), st::NotFound);
  EXPECT_EQ(third.readNext(), st::NoNextRecord);
  EXPECT_EQ(third.close(), st::Ok);
}

TEST_F(Indexed, AnImageOpensOnlyHandlesOfItsLayout) {
  make(towns_);
  IndexedFile f = input();
  EXPECT_EQ(f.open(IndexedFile::Image{}), st::FileNotFound);
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  const IndexedFile::Image image = f.image();
  IndexedFile wrongLength(file("T.DAT"), 11, layout());
  EXPECT_EQ(wrongLength.open(image), st::AttributeConflict);
  IndexedFile wrongKeys(file("T.DAT"), 10, {KeySpec{{{0, 4}}, false}});
  EXPECT_EQ(wrongKeys.open(image), st::AttributeConflict);
  IndexedFile stored(file("T.DAT"), 10, {});  // takes the image's layout
  ASSERT_EQ(stored.open(image), st::Ok);
  EXPECT_EQ(stored.keys(), layout());

  IndexedFile updating = input();
  ASSERT_EQ(updating.open(OpenMode::InputOutput), st::Ok);
  EXPECT_FALSE(updating.image());  // only a file open for Input gives one
}

}  // namespace
