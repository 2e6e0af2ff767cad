// Lire and euro conversion, and the notice written in place of a message box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/UserNotice.h"
#include "engine/core/text/LireEuro.h"

namespace {

// The area is 15 lire digits followed by 17 euro digits, the euro counted in hundred-thousandths;
// it is converted in place and returned whole. The size check catches a case string of the wrong
// length before the copy.
std::string convert(const std::string& lire, const std::string& euro, int* result = nullptr) {
  char area[engine::kCurrencyAreaSize];
  const std::string in = lire + euro;
  EXPECT_EQ(in.size(), sizeof area);
  std::memcpy(area, in.data(), sizeof area);
  const int r = engine::convertLireEuro(area);
  if (result) *result = r;
  return std::string(area, sizeof area);
}

TEST(Currency, ConvertsBetweenLireAndEuroRoundedHalfUp) {
  struct Case {
    const char* what;
    const char* lire;
    const char* euro;
    const char* lireAfter;
    const char* euroAfter;
  };
  // When the lire field is not zero, lire are converted to euro whatever the euro field holds;
  // otherwise euro are converted to lire. 1000 lire is 0.516457 euro at 1936.27 lire to the euro,
  // rounded to 51646 hundred-thousandths; one euro, 100000, gives 1936.27 lire, stored as 1936.
  const Case cases[] = {
      {"a thousand euro in lire", "000000001936270", "00000000000000000", "000000001936270",
       "00000000100000000"},
      {"a thousand lire", "000000000001000", "00000000000000000", "000000000001000", "00000000000051646"},
      {"one lira rounds down", "000000000000001", "00000000000000000", "000000000000001",
       "00000000000000052"},
      {"lire decide when both are set", "000000000001000", "00000000099999999", "000000000001000",
       "00000000000051646"},
      {"the largest lire amount", "999999999999999", "00000000000000000", "999999999999999",
       "51645689908948597"},
      {"a hundred-thousandth of a euro", "000000000000000", "00000000000000001", "000000000000000",
       "00000000000000001"},
      {"one euro", "000000000000000", "00000000000100000", "000000000001936", "00000000000100000"},
      {"half a lira rounds up", "000000000000000", "00000000000000026", "000000000000001",
       "00000000000000026"},
      {"both zero", "000000000000000", "00000000000000000", "000000000000000", "00000000000000000"},
  };
  for (const auto& c : cases) {
    int r = -1;
    const std::string after = convert(c.lire, c.euro, &r);
    EXPECT_EQ(r, 0) << c.what;
    EXPECT_EQ(after.substr(0, 15), c.lireAfter) << c.what;
    EXPECT_EQ(after.substr(15), c.euroAfter) << c.what;
  }
}

TEST(Currency, AnAmountThatCannotBeStoredLeavesTheAreaAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {"000000000000000", "99999999999999999"},  // 1,936,270,000,000,000 lire: 16 digits
      {"        1000   ", "00000000000000000"},  // not a number
      {"000000000000000", "0000000000000001-"},
  };
  for (const auto& [lire, euro] : cases) {
    int r = 0;
    // A refused area comes back byte for byte as given, with result 1.
    EXPECT_EQ(convert(lire, euro, &r), std::string(lire) + euro);
    EXPECT_EQ(r, 1) << lire << euro;
  }
}

TEST(Notice, WritesTheTextOnTheStandardError) {
  // The first two bytes are skipped and the next 100 are printed after the prefix, trailing blanks
  // included; the bytes past 102 are never read. The second argument is passed as null here.
  std::string area = "XX" + std::string("Archivio storico non trovato");
  area.resize(102, ' ');
  area += "not read";
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine::noticeUser(area.data(), nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Attenzione: Archivio storico non trovato" + std::string(72, ' ') + "\n");

  const std::string blank(102, ' ');
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine::noticeUser(blank.data(), nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Attenzione: " + std::string(100, ' ') + "\n");
}

}  // namespace
