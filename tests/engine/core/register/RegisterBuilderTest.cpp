/*
 * Tests the tools that build a municipality register from a semicolon-separated source list.
 * registerName turns a UTF-8 name into the register's upper-case single-byte form, officeFor maps
 * a province abbreviation to an office, a register province and a number offset, and
 * registerRecord joins these into one record. readSourceList and readRegisterText read the two
 * text inputs, and writeRegister writes COMUNI.DAT and COMUNI.IDX, which lookUpMunicipality then
 * reads. Failures come back as a false result with a message in the error string.
 */
#include "engine/core/tools/RegisterBuilder.h"

#include <set>
#include <sstream>

#include "RegisterFixture.h"
#include "engine/core/register/MunicipalityLookup.h"
#include "engine/core/register/ProvinceTable.h"

namespace {

using namespace engine::tools;

TEST(RegisterBuilder, NamesInTheRegisterStyle) {
  struct Case {
    std::string_view utf8, expected;
  };
  // Accented vowels lose the accent and gain an apostrophe, ß becomes SS, and other letters are
  // upper-cased as single bytes, as the escaped values show; the result is cut to 25 bytes.
  const Case cases[] = {
      {"Forlì", "FORLI'"},
      {"Agliè", "AGLIE'"},
      {"Città di Castello", "CITTA' DI CASTELLO"},
      {"Sant'Angelo", "SANT'ANGELO"},
      {"Eppan an der Weinstraße", "EPPAN AN DER WEINSTRASSE"},
      {"Völs am Schlern", "V\xD6LS AM SCHLERN"},
      {"Števerjan",
       "\x8A"
       "TEVERJAN"},
      {"Devin Nabrežina", "DEVIN NABRE\x8EINA"},
      {"Appiano sulla strada del vino", "APPIANO SULLA STRADA DEL "},  // cut at 25
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(registerName(c.utf8), c.expected) << c.utf8;
}

TEST(RegisterBuilder, OfficesOfProvincesAndOfNewerProvinces) {
  struct Case {
    std::string_view sigla, office, province;
    int offset;
  };
  // numberOffset is added to a municipality's number within its province: Monza, number 033 in MB,
  // takes office C1 and offset 400, which gives register code C1433 below. FC and PU are filed
  // under the provinces FO and PS, with no offset.
  const Case cases[] = {
      {"RM", "M1", "RM", 0},   {"FC", "H3", "FO", 0},   {"PU", "K4", "PS", 0},   {"VB", "A5", "VB", 300},
      {"MB", "C1", "MB", 400}, {"LO", "C1", "LO", 300}, {"SU", "V1", "SU", 300}, {"BT", "R1", "BT", 300},
  };
  for (const Case& c : cases) {
    const auto a = officeFor(c.sigla);
    ASSERT_TRUE(a) << c.sigla;
    EXPECT_EQ(a->office, c.office) << c.sigla;
    EXPECT_EQ(a->province, c.province) << c.sigla;
    EXPECT_EQ(a->numberOffset, c.offset) << c.sigla;
  }
  EXPECT_FALSE(officeFor("XX"));
  // Every "NP" province of the table borrows an office.
  for (const auto& r : engine::provinceTable107().rows())
    if (r.office == "NP") {
      EXPECT_TRUE(officeFor(r.abbreviation)) << r.abbreviation;
    }
}

TEST(RegisterBuilder, RecordOfOneMunicipality) {
  std::string error;
  // The second field, 033, is the number that receives the offset, and true becomes chief-town
  // flag '1'.
  const auto rec = registerRecord({"108033", "033", "Monza", "", "F704", "MB", true}, error);
  ASSERT_TRUE(rec) << error;
  EXPECT_EQ(*rec, municipalityRecord("C1433", "MONZA", "", "F704", "MB", "1"));
  const auto forli = registerRecord({"040012", "012", "Forlì", "", "D704", "FC", true}, error);
  ASSERT_TRUE(forli);
  EXPECT_EQ(*forli, municipalityRecord("H3012", "FORLI'", "", "D704", "FO", "1"));
  // An abbreviation with no office gives no record and an error that names the unknown province.
  EXPECT_FALSE(registerRecord({"999001", "001", "X", "", "X001", "XX", false}, error));
  EXPECT_NE(error.find("Provincia sconosciuta"), std::string::npos);
}

TEST(RegisterBuilder, SourceListAndRegisterTextAreRead) {
  std::string error;
  // The header line is skipped and CRLF endings are accepted; a line with fewer fields than the
  // header, as in bad, makes the whole read fail.
  std::istringstream csv(
      "istat;prov_istat;progressivo;nome;nome_altra_lingua;belfiore;sigla;capoluogo;cap\r\n"
      "021001;021;001;Aldino;Aldein;A179;BZ;0;39040\r\n");
  const auto list = readSourceList(csv, error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].otherName, "Aldein");
  std::istringstream bad("header\n021001;021;001;Aldino\n");
  EXPECT_FALSE(readSourceList(bad, error));

  // Empty lines are dropped and a short line is padded to a full record, so M1091ROMA has a blank
  // national code, province and flag; a 71-byte line is refused.
  std::istringstream text("M1091ROMA\r\n\n" + municipalityRecord("C1001", "X", "", "A000", "MI", "0") + "\n");
  const auto records = readRegisterText(text, error);
  ASSERT_TRUE(records) << error;
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0], municipalityRecord("M1091", "ROMA", "", "", "", ""));
  std::istringstream tooLong(std::string(71, 'x') + "\n");
  EXPECT_FALSE(readRegisterText(tooLong, error));
}

class RegisterWriting : public RegisterFolderTest {};

TEST_F(RegisterWriting, WrittenRegisterIsReadByTheLookup) {
  std::string error;
  // The fixture's area already points at dir_, so the lookup reads exactly the files written here.
  ASSERT_TRUE(
      engine::tools::writeRegister(dir_, {municipalityRecord("M1091", "ROMA", "", "H501", "RM", "1")}, error))
      << error;
  char codeName[25], second[25], province[2], national[4], chief[25], flag[1];
  engine::moveField(codeName, "M1091");
  engine::lookUpMunicipality(codeName, second, province, national, chief, flag, area_);
  EXPECT_EQ(flag[0], '0');
  EXPECT_EQ(text(codeName), padded<25>("ROMA"));
}

TEST_F(RegisterWriting, RepeatedCodeLeavesNoRegister) {
  std::string error;
  // A repeated code fails the write with the code in the message, and neither register file is
  // left behind.
  EXPECT_FALSE(engine::tools::writeRegister(dir_,
                                            {municipalityRecord("M1091", "ROMA", "", "H501", "RM", "1"),
                                             municipalityRecord("M1091", "ALTRA", "", "H502", "RM", "0")},
                                            error));
  EXPECT_NE(error.find("M1091"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "COMUNI.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "COMUNI.IDX"));
}

}  // namespace
