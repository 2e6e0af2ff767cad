// Runs the fuzz harnesses as a plain test: each sample as it is, then a fixed series of
// mutations of it (bytes flipped, cut, repeated), so every run sees the same inputs.
#include <gtest/gtest.h>

#include "FuzzTargets.h"
#include "support/ReaderFuzzing.h"
#include "support/SupplyBuilder.h"

namespace pelorin {
namespace {

using test::fuzzing::run;

test::SupplyBuilder sampleSupply() {
  test::SupplyShape shape;
  shape.documents = 3;
  return test::SupplyBuilder(shape);
}

TEST(ReaderFuzz, DocumentList) {
  const auto supply = sampleSupply();
  QByteArray lfOnly = supply.documentList();
  lfOnly.replace("\r\n", "\n");
  run(fuzz::documentList,
      {supply.documentList(), lfOnly, QByteArray(), QByteArray("\x1a"), QByteArray(100, '\n')}, 2000,
      "document_list");
}

TEST(ReaderFuzz, PipeRecords) {
  const auto supply = sampleSupply();
  run(fuzz::pipeRecords,
      {supply.censusHeader(), supply.censusData(), supply.polygons(), supply.sheets(), supply.metricHeader(),
       QByteArray("||||||||||||||||||||||||||||||||||||||||"), QByteArray("H501|A|1|P|29022024|1,5e3|-0|+|")},
      2000, "pipe_records");
}

}  // namespace
}  // namespace pelorin
