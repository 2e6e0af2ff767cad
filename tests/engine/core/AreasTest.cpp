// The parameter areas passed between the engine's modules.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/Areas.h"

namespace {

// A field of an area takes a value as a record's field does: cut at its width,
// blank-padded, left-justified.
TEST(ParameterAreas, FieldsAreMovedAsRecordFieldsAre) {
  for (std::string_view src : {"", "AB", "ABCDE", "ABCDEFG", " A"}) {
    char area[5];
    engine::moveField(area, src);
    char record[5];
    rt::moveField(record, src);
    EXPECT_EQ(std::string_view(area, 5), std::string_view(record, 5)) << "from '" << src << "'";
  }
}

}  // namespace
