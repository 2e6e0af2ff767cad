// The walk of a document's models and building-form groups that the driver
// prints and the page count counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/plans/ModelWalk.h"
#include "engine/core/records/BuildingForm.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/TestFolder.h"

namespace fs = std::filesystem;
using testsupport::RecordBuilder;

namespace {

// The first model is 1 for kind 'A' and 0 for kind 'V'. The last is the header's count, but in
// these cases it never falls below the first, so a count of "000", blanks or "0a1" gives a single
// model.
TEST(ModelWalk, ModelsFromTheFirstUpToTheHeadersCount) {
  struct Case {
    char kind;
    const char* count;
    int first, last;
  } const cases[] = {
      {'A', "003", 1, 3}, {'V', "002", 0, 2}, {'A', "000", 1, 1},
      {'V', "000", 0, 0}, {'A', "   ", 1, 1}, {'V', "0a1", 0, 0},
  };
  for (const auto& c : cases) {
    const engine::ModelRange r = engine::printedModels(c.kind, c.count);
    EXPECT_EQ(r.first, c.first) << c.kind << c.count;
    EXPECT_EQ(r.last, c.last) << c.kind << c.count;
  }
}

// A record of model "001" with its type letter; 'e' is an estimate ('O') record.
std::string rec(char type) {
  return RecordBuilder().key("123", "001", type == 'e' ? 'M' : type, "001").type(type == 'e' ? 'O' : type);
}

// In these cases 'B' opens form 0, 'H' form 1, 'M' form 2 and 'P' form 3. A 'P' group takes the
// next two records whatever their type, so "PPPPXX" is read as PPP and PXX: two 'P' groups.
TEST(ModelWalk, GroupsAsTheDriverTakesThem) {
  struct Case {
    const char* what;
    std::string types;  // the document after a header, one letter a record
    std::vector<int> forms;
    std::string_view failure;
    bool cutShort;  // the last group begun was not taken whole
  } const cases[] = {
      {"one group of each form", "BXHXLMXeeePXX", {0, 1, 2, 3}, {}, false},
      {"followers taken whatever their type", "PPPPXX", {3, 3}, {}, false},
      {"no 'H' group after an 'M' group", "MXeeeHX", {2}, {}, false},
      {"a record of no group ends the groups", "HX9PXX", {1}, {}, false},
      {"a 'B' as the last record", "B", {}, engine::walkmessage::kReadFailed, true},
      {"an 'H' as the last record", "H", {}, engine::walkmessage::kGroupUnread, true},
  };
  const fs::path dir = testsupport::freshTestFolder("modelwalk_");
  const fs::path doc = dir / "NCA123.DAT";
  for (const auto& c : cases) {
    {
      // The inner scope closes the stream before the reader opens the file, so every record is on
      // disk by then.
      std::ofstream out(doc, std::ios::binary);
      out << std::string(RecordBuilder().key("123", "001", 'A', "001").type('A')) << '\n';
      for (char t : c.types) out << rec(t) << '\n';
    }
    engine::DocumentReader r(doc);
    ASSERT_EQ(r.open(), rt::status::Ok);
    ASSERT_TRUE(engine::findModelGroups(r, "001")) << c.what;
    engine::FormGroupWalk walk(r);
    std::vector<int> forms;
    bool cutShort = false;
    // Groups are taken until next() fails. At that point started() tells whether a group had begun
    // and was left incomplete, and failure() names the reason.
    for (;;) {
      const bool whole = walk.next();
      if (whole)
        forms.push_back(walk.form());
      else
        cutShort = walk.started();
      if (!whole) break;
    }
    EXPECT_EQ(forms, c.forms) << c.what;
    EXPECT_EQ(walk.failure(), c.failure) << c.what;
    EXPECT_EQ(cutShort, c.cutShort) << c.what;
    // Running out of records inside a group shows only through failure(), never as a read error.
    EXPECT_FALSE(walk.readError()) << c.what;
  }
  fs::remove_all(dir);
}

}  // namespace
