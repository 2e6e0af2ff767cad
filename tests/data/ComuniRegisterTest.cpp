// The municipality register built from the shipped ISTAT list.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Areas.h"
#include "engine/core/register/MunicipalityCrossCheck.h"
#include "engine/core/register/MunicipalityLookup.h"
#include "engine/core/register/MunicipalityRegister.h"
#include "engine/core/register/ProvinceTable.h"

namespace {

// Gives a cleared job area whose folder field holds COMUNI_FOLDER, so the lookups below read the
// register built there.
engine::PrintJobArea areaOfBuiltRegister() {
  engine::PrintJobArea a;
  a.clear();
  engine::moveField(a.folder, COMUNI_FOLDER);
  return a;
}

TEST(BuiltRegister, HoldsEveryMunicipalityOnceWithUsableFields) {
  rt::IndexedFile reg = engine::registerFile(std::filesystem::path(COMUNI_FOLDER) / "COMUNI.DAT");
  ASSERT_EQ(reg.open(rt::OpenMode::Input), rt::status::Ok);
  EXPECT_EQ(reg.recordCount(), 7904u);
  std::set<std::string> national;
  std::set<std::string> provincesWithChiefTown;
  // Each record's cadastral code must start with a letter and a digit, and its first two
  // characters must name an office in the province table. No national code may repeat.
  while (reg.readNext().successful()) {
    const std::string& r = reg.record();
    const std::string code = rt::fieldOf(r, engine::municipality::CadastralCode);
    // The code passes the lookup's form check and names a real office.
    ASSERT_TRUE(code[0] >= 'A' && code[0] <= 'Z' && code[1] >= '0' && code[1] <= '9') << code;
    EXPECT_NE(engine::provinceTable107().findByOffice(code.substr(0, 2)), nullptr) << code;
    EXPECT_TRUE(national.insert(rt::fieldOf(r, engine::municipality::NationalCode)).second) << code;
    if (rt::fieldOf(r, engine::municipality::ChiefTownFlag) == "1")
      provincesWithChiefTown.insert(rt::fieldOf(r, engine::municipality::Province));
  }
  // The loop stops on any unsuccessful read; only AtEnd shows that the whole file was read rather
  // than cut short by an error.
  EXPECT_EQ(reg.lastStatus(), rt::status::AtEnd);
  // Provinces are collected from records whose chief-town flag is "1", and 107 distinct ones must
  // carry one.
  EXPECT_EQ(provincesWithChiefTown.size(), 107u);
}

TEST(BuiltRegister, LookupsOfKnownMunicipalities) {
  struct Case {
    std::string_view code, name, province, national, chief;
  };
  const Case cases[] = {
      {"M1091", "ROMA", "RM", "H501", "ROMA"},      {"H3007", "CESENA", "FO", "C573", "FORLI'"},
      {"C1433", "MONZA", "MB", "F704", "MONZA"},    {"R1302", "BARLETTA", "BT", "A669", "BARLETTA"},
      {"E2001", "ALDINO", "BZ", "A179", "BOLZANO"},
  };
  const engine::PrintJobArea area = areaOfBuiltRegister();
  for (const Case& c : cases) {
    // These are fixed-width buffers with no terminator. codeName carries the code in and the
    // municipality's name out, so it is read back through trimRight.
    char codeName[25], second[25], province[2], national[4], chief[25], flag[1];
    engine::moveField(codeName, c.code);
    engine::lookUpMunicipality(codeName, second, province, national, chief, flag, area);
    EXPECT_EQ(flag[0], '0') << c.code;
    EXPECT_EQ(rt::trimRight(std::string_view(codeName, 25)), c.name) << c.code;
    EXPECT_EQ(std::string_view(province, 2), c.province) << c.code;
    EXPECT_EQ(std::string_view(national, 4), c.national) << c.code;
    EXPECT_EQ(rt::trimRight(std::string_view(chief, 25)), c.chief) << c.code;
  }
}

TEST(BuiltRegister, NationalCodeGivesTheName) {
  const engine::PrintJobArea area = areaOfBuiltRegister();
  char ref[25], prov[2], national[4], message[75], flag[1];
  // ref carries the national code D704 in and the name out; prov goes in empty and comes back with
  // the province.
  engine::moveField(ref, "D704");
  engine::moveField(prov, "");
  engine::crossCheckMunicipality(ref, prov, national, message, flag, area);
  EXPECT_EQ(flag[0], '0');
  EXPECT_EQ(rt::trimRight(std::string_view(ref, 25)), "FORLI'");
  EXPECT_EQ(std::string_view(prov, 2), "FO");
}

}  // namespace
