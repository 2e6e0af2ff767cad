// Municipality decode over a small hand-built register.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/register/MunicipalityDecode.h"
#include "engine/core/register/RegisterFixture.h"

namespace {

// The six records cover the cases below: a chief town, a municipality with a second name, ROSSANO
// under an A1 code but province MI, PARIGI with province EE, and NESSUNO under a code prefix Q9.
class MunicipalityDecode : public RegisterFolderTest {
 protected:
  void SetUp() override {
    RegisterFolderTest::SetUp();
    writeRegister({municipalityRecord("A1ABC", "TORINO", "", "L219", "TO", "1"),
                   municipalityRecord("A1ABD", "SAN MAURO", "BORGO NUOVO", "I030", "TO", ""),
                   municipalityRecord("A1ABE", "ROSSANO", "", "H999", "MI", ""),
                   municipalityRecord("C1ABC", "MILANO", "", "F205", "MI", "1"),
                   municipalityRecord("ZZABC", "PARIGI", "", "Z110", "EE", ""),
                   municipalityRecord("Q9ABC", "NESSUNO", "", "X111", "NA", "")});
  }

  struct Out {
    std::string reference, secondName, province, nationalCode, resultCode, errorFlag;
  };
  // Sizes: reference 35 bytes, second name 25, province 2, national code 4, result code 5, flag 1.
  // Second name, national code, result and flag are filled with '*' first, so stars in the result
  // mean the call left that field alone. The register is read from the fixture's folder.
  Out decode(const std::string& reference, const std::string& province) {
    char ref[35], second[25], prov[2], national[4], result[5], flag[1];
    engine::moveField(ref, reference);
    std::memset(second, '*', sizeof second);
    engine::moveField(prov, province);
    std::memset(national, '*', sizeof national);
    std::memset(result, '*', sizeof result);
    flag[0] = '*';
    engine::decodeMunicipality(ref, second, prov, national, result, flag, area_.folder);
    return {text(ref), text(second), text(prov), text(national), text(result), text(flag)};
  }
};

TEST_F(MunicipalityDecode, AnswersEachKindOfReferenceWithItsResultCode) {
  const std::string stars(25, '*');
  struct Case {
    const char* what;
    std::string reference, province;
    std::string refOut, secondOut, provinceOut, national, code;
    char flag;
  };
  // Columns are the description, the reference and province given, then the expected 35-byte
  // reference, second name, province, national code, five-byte result code and flag. F2050 and
  // Z1100 find the rows with national codes F205 and Z110, while four characters and a blank count
  // as a name. Only a matched register code writes the second name; every other case leaves the
  // stars. In the TAIL case, bytes 25 to 34 hold TAIL; the call rewrites only the first 25 bytes,
  // so TAIL survives after the new text.
  const Case cases[] = {
      {"province alone", "", "TO", padded<35>(""), stars, "TO", "    ", "     ", '0'},
      {"abroad is no valid province", "", "EE", padded<35>(""), stars, "EE", "    ", "E0217", '0'},
      {"register code", "A1ABC", "", padded<35>("TORINO"), padded<25>(""), "TO", "L219", "     ", '0'},
      {"register code with a second name over the reference", padded<25>("A1ABD") + "TAIL", "",
       padded<25>("SAN - BORGO ") + padded<10>("TAIL"), padded<25>("BORGO NUOVO"), "TO", "I030", "     ",
       '0'},
      {"register code with a province", "A1ABC", "MI", padded<35>("TORINO"), padded<25>(""), "TO", "L219",
       "E0227", '0'},
      {"register code the register lacks", "A1XYZ", "", padded<35>("A1XYZ"), stars, "  ", "    ", "     ",
       '1'},
      {"national code", "F2050", "", padded<35>("MILANO"), stars, "C1", "F205", "     ", '0'},
      {"national code of a municipality abroad", "Z1100", "", padded<35>("PARIGI"), stars, "EE", "Z110",
       "     ", '0'},
      {"national code with a province", "F2050", "MI", padded<35>("F2050"), stars, "MI", "    ", "E0216",
       '0'},
      {"national code the register lacks", "X9990", "", padded<35>("X9990"), stars, "  ", "    ", "E0214",
       '0'},
      {"four characters and a blank are a name", "F205", "", padded<35>("F205"), stars, "  ", "    ", "E0215",
       '0'},
      {"name: the register's province replaces the one given", "TORINO", "MI", padded<35>("TORINO"), stars,
       "TO", "L219", "     ", '0'},
      {"name whose province is not its office's", "ROSSANO", "", padded<35>("ROSSANO"), stars, "MI", "H999",
       "E0218", '0'},
      {"name abroad", "PARIGI", "", padded<35>("PARIGI"), stars, "EE", "Z110", "E0217", '0'},
      {"name of an office not in the table", "NESSUNO", "", padded<35>("NESSUNO"), stars, "NA", "X111",
       "     ", '0'},
      {"unknown name without a province", "ATLANTIDE", "", padded<35>("ATLANTIDE"), stars, "  ", "    ",
       "E0215", '0'},
      {"unknown name with a valid province", "ATLANTIDE", "TO", padded<35>("ATLANTIDE"), stars, "TO", "    ",
       "     ", '1'},
  };
  // Each field is checked on its own, so a failure names both the field and the case.
  for (const auto& c : cases) {
    const Out out = decode(c.reference, c.province);
    EXPECT_EQ(out.reference, c.refOut) << c.what;
    EXPECT_EQ(out.secondName, c.secondOut) << c.what;
    EXPECT_EQ(out.province, c.provinceOut) << c.what;
    EXPECT_EQ(out.nationalCode, c.national) << c.what;
    EXPECT_EQ(out.resultCode, c.code) << c.what;
    EXPECT_EQ(out.errorFlag, std::string(1, c.flag)) << c.what;
  }
}

TEST_F(MunicipalityDecode, AMissingRegisterSetsTheErrorFlag) {
  // Without COMUNI.DAT the flag is '1', the result code stays blank and the reference comes back
  // as given, padded to 35 bytes.
  std::filesystem::remove(dir_ / "COMUNI.DAT");
  const Out out = decode("A1ABC", "");
  EXPECT_EQ(out.errorFlag, "1");
  EXPECT_EQ(out.resultCode, "     ");
  EXPECT_EQ(out.reference, padded<35>("A1ABC"));
}

}  // namespace
