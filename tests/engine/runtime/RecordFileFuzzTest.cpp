/*
 * Feeds damaged record-file bytes to fuzzRecordFiles, first a fixed set of handwritten samples and
 * then the stored seed set, and expects 0 for each input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FuzzSeeds.h"

int fuzzRecordFiles(const std::uint8_t* bytes, std::size_t size);

namespace {

TEST(RecordFileFuzzSamples, DamagedStoredFilesDoNotCrash) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL bytes; built from plain literals these strings would end
  // at the first one.
  const std::string samples[] = {
      ""s,
      "ORVELIDX 1\nrecord 4\nkey 0 unique 0:2\n\0AB12\nCD34\n"s,
      "ORVELIDX 1\nrecord 4\nkey 0 unique 0:2\nkey 1 dup 2:2\n\0AB12\nCD12\nEF\n"s,
      "ORVELIDX 1\nrecord 4\nkey 0 unique 18446744073709551615:2\n\0AB12\n"s,
      "ORVELIDX 1\nrecord 4\nkey 0 unique 2:3\n\0AB12\n"s,
      "ORVELIDX 1\nrecord 99999999999999999999\nkey 0 dup 0:1\n\0x"s,
      "ORVELIDX 1\nkey 5 dup 0:1\n\0"s,
      "ORVELIDX 1\nrecord 4\nkey 0 unique 0:2\n\0AB12\nAB12\n"s,
      "\0\r\n\r\r\n\xff\xfe"s,
  };
  for (const std::string& s : samples)
    EXPECT_EQ(fuzzRecordFiles(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), 0);
  // An empty seed set fails the test rather than letting the loop below pass on nothing.
  const auto seeds = fuzzseeds::read("record_files");
  EXPECT_FALSE(seeds.empty());
  for (const std::string& s : seeds)
    EXPECT_EQ(fuzzRecordFiles(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), 0);
}

}  // namespace
