// The layouts the previous documents are read through stay inside the record.
#include <gtest/gtest.h>

#include "engine/core/records/Holder.h"
#include "engine/core/records/PreviousDocument.h"

namespace {

namespace r = engine::records;

TEST(PreviousRecordLayout, EveryFieldAndRunLiesInsideTheRecord) {
  auto check = [](const auto& table) {
    for (const r::Field& f : table) EXPECT_LE(f.offset + f.width, r::kLength) << f.name;
  };
  check(r::previousheader::fields());
  check(r::previousnotes::fields());
  check(r::holder::fields());
  for (const r::SlotRun& run :
       {r::previousheader::AttachedCauses, r::previousheader::UrbanReferences, r::previousnotes::Deeds})
    EXPECT_LE(run.first + run.count * run.width, r::kLength) << run.name;
  // The variation causes end where Quadro A's own flags begin.
  for (const auto& cause : r::variation::kCauses) {
    if (cause.unifiedFormOnly) continue;
    EXPECT_LT(cause.flag.offset, r::previousheader::NewBuildingFlag.offset) << cause.flag.name;
  }
  EXPECT_EQ(r::variation::OtherVariation.offset + 1, r::previousheader::NewBuildingFlag.offset);
}

}  // namespace
