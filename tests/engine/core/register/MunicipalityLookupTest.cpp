#include "engine/core/register/MunicipalityLookup.h"

#include <chrono>
#include <thread>

#include "RegisterFixture.h"

namespace {

using engine::lookUpMunicipality;

class MunicipalityLookup : public RegisterFolderTest {
 protected:
  static std::vector<std::string> records() {
    return {
        municipalityRecord("A5001", "AGRATE CONTURBIA", "", "A088", "NO", "0"),
        municipalityRecord("M1001", "AFFILE", "", "A062", "RM", "0"),
        municipalityRecord("C2001", "ALBINO", "ALBINO SEC", "A163", "BG", "0"),
        municipalityRecord("M1091", "ROMA", "", "H501", "RM", "1"),
        municipalityRecord("A5050", "NOVARA", "", "F952", "NO", "1"),
        municipalityRecord("A5051", "OLEGGIO", "", "G062", "NO", "1"),
        municipalityRecord("a1001", "MINUSCOLO", "", "B111", "TO", "1"),
    };
  }
  void SetUp() override {
    RegisterFolderTest::SetUp();
    writeRegister(records());
  }

  struct Result {
    std::string codeName, secondName, province, national, chiefTown;
    char flag;
  };
  Result lookup(std::string_view code) {
    Result r;
    char codeName[25], second[25], province[2], national[4], chief[25], flag[1];
    engine::moveField(codeName, code);
    engine::moveField(second, "garbage");
    engine::moveField(province, "ZZ");
    engine::moveField(national, "gggg");
    engine::moveField(chief, "garbage");
    flag[0] = 'x';
    EXPECT_EQ(lookUpMunicipality(codeName, second, province, national, chief, flag, area_), 0);
    return {text(codeName), text(second), text(province), text(national), text(chief), flag[0]};
  }
};

TEST_F(MunicipalityLookup, FindsByCodeWithChiefTownOfItsProvince) {
  struct Case {
    std::string_view code, name, second, province, national, chief;
  };
  const Case cases[] = {
      {"M1091", "ROMA", "", "RM", "H501", "ROMA"},                // its own flag: no second search
      {"M1001", "AFFILE", "", "RM", "A062", "ROMA"},              // found by the province key
      {"A5001", "AGRATE CONTURBIA", "", "NO", "A088", "NOVARA"},  // first flagged in write order
      {"C2001", "ALBINO", "ALBINO SEC", "BG", "A163", ""},        // no flagged town: blank, no error
      {"a1001", "MINUSCOLO", "", "TO", "B111", "MINUSCOLO"},      // lower case passes, compared exactly
      {"M1091"
       "                    ",
       "ROMA", "", "RM", "H501", "ROMA"},
  };
  for (const Case& c : cases) {
    const Result r = lookup(c.code);
    EXPECT_EQ(r.flag, '0') << c.code;
    EXPECT_EQ(r.codeName, padded<25>(c.name)) << c.code;
    EXPECT_EQ(r.secondName, padded<25>(c.second)) << c.code;
    EXPECT_EQ(r.province, c.province) << c.code;
    EXPECT_EQ(r.national, c.national) << c.code;
    EXPECT_EQ(r.chiefTown, padded<25>(c.chief)) << c.code;
  }
}

TEST_F(MunicipalityLookup, BadOrUnknownCodeGivesOnlyTheErrorFlag) {
  for (std::string_view code :
       {"", "     ", " M109", "1A091", "AA091", "M1091X", "M1091    x", "A1001", "M1   "}) {
    const Result r = lookup(code);
    EXPECT_EQ(r.flag, '1') << "'" << code << "'";
    EXPECT_EQ(r.codeName, padded<25>(code)) << code;  // the code stays as given
    EXPECT_EQ(r.province, "ZZ");                      // unchanged
    EXPECT_EQ(r.secondName, padded<25>(""));
    EXPECT_EQ(r.national, "    ");
    EXPECT_EQ(r.chiefTown, padded<25>(""));
  }
}

TEST_F(MunicipalityLookup, RegisterOutOfReachGivesTheErrorFlag) {
  // A blank in the folder cuts the name, so the register is not found.
  const auto spaced = dir_ / "with blank";
  std::filesystem::create_directories(spaced);
  std::filesystem::copy(dir_ / "COMUNI.DAT", spaced / "COMUNI.DAT");
  std::filesystem::copy(dir_ / "COMUNI.IDX", spaced / "COMUNI.IDX");
  engine::moveField(area_.folder, spaced.string() + "/");
  EXPECT_EQ(lookup("M1091").flag, '1');
  // A folder whose register name would not fit its field is refused, not cut.
  engine::moveField(area_.folder, dir_.string() + "/" + std::string(240, 'x') + "/");
  EXPECT_EQ(lookup("M1091").flag, '1');
  engine::moveField(area_.folder, dir_.string() + "/");
  std::filesystem::remove(dir_ / "COMUNI.IDX");
  EXPECT_EQ(lookup("M1091").flag, '1');
}

// The register is kept between lookups once its files have settled: every
// lookup still starts afresh, and a changed or removed register is noticed.
TEST_F(MunicipalityLookup, KeptRegisterFollowsItsFiles) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(lookup("M1001").chiefTown, padded<25>("ROMA"));
    EXPECT_EQ(lookup("M1   ").flag, '1');  // leaves no position behind
    EXPECT_EQ(lookup("A5001").chiefTown, padded<25>("NOVARA"));
    EXPECT_EQ(lookup("C2001").secondName, padded<25>("ALBINO SEC"));
  }
  // Rewritten in place to the same size: only the file times tell.
  auto changed = records();
  changed[2] = municipalityRecord("C2001", "ALBINO", "ALBINO NUOVA", "A163", "BG", "0");
  changed[3] = municipalityRecord("M1091", "ROMA", "", "H501", "RM", "0");
  changed[4] = municipalityRecord("A5050", "NOVARA", "", "F952", "NO", "0");
  writeRegister(changed);
  EXPECT_EQ(lookup("C2001").secondName, padded<25>("ALBINO NUOVA"));
  EXPECT_EQ(lookup("A5001").chiefTown, padded<25>("OLEGGIO"));
  EXPECT_EQ(lookup("M1001").chiefTown, padded<25>(""));
  std::filesystem::remove(dir_ / "COMUNI.DAT");
  EXPECT_EQ(lookup("C2001").flag, '1');
}

}  // namespace
