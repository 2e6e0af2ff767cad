/*
 * Tests crossCheckMunicipality, which takes a reference (a national code, a register code or a
 * name) and a province, checks them against each other and writes back the completed reference,
 * province, national code, a message and a one-character flag. Before each test the fixture writes
 * ten records into a fresh register folder. Every case then goes through check, which presets the
 * outputs so that each rewritten field shows. In the cases, flag '0' marks a consistent pair, '1'
 * an unknown or inconsistent municipality and '2' a province fault. A missing register and the
 * count of valid provinces are tested separately.
 */
#include "engine/core/register/MunicipalityCrossCheck.h"

#include "RegisterFixture.h"
#include "engine/core/register/ProvinceTable.h"

namespace {

using engine::crossCheckMunicipality;

// The rows are chosen so each kind of reference meets one outcome: SAN DONATO is repeated under MI
// and BG, DOPPIO is the second name of two rows, and A123 is a register code that no row holds as
// a national code.
class MunicipalityCheck : public RegisterFolderTest {
 protected:
  void SetUp() override {
    RegisterFolderTest::SetUp();
    writeRegister({
        municipalityRecord("M1091", "ROMA", "", "H501", "RM", "1"),
        municipalityRecord("C1001", "SAN DONATO", "", "H827", "MI", "0"),
        municipalityRecord("C2001", "SAN DONATO", "", "H828", "BG", "0"),
        municipalityRecord("E2001", "ALDINO", "ALDEIN", "A179", "BZ", "0"),
        municipalityRecord("E2002", "PRIMO", "DOPPIO", "P001", "BZ", "0"),
        municipalityRecord("E2003", "SECONDO", "DOPPIO", "P002", "BZ", "0"),
        municipalityRecord("M1999", "ESTERO TEST", "", "Z999", "RM", "0"),
        municipalityRecord("AB001", "LETTERE", "", "L001", "AB", "0"),
        municipalityRecord("Q9001", "SENZA UFFICIO", "", "S001", "NA", "0"),
        municipalityRecord("A123", "QUATTRO", "", "Q444", "TO", "0"),
    });
  }

  // The defaulted == lets a whole expected row be compared in one EXPECT_EQ.
  struct Outcome {
    std::string reference, province, national, message;
    char flag;
    bool operator==(const Outcome&) const = default;
  };
  // Runs one call on fixed-width fields: reference 25 bytes, province 2, national code 4, message
  // 75, flag 1. National code, message and flag are preset to junk, so a blank national code or an
  // empty message in the result proves the call wrote it. Reference and message come back with
  // trailing blanks trimmed; province and national code come back at full width, so a blank
  // province reads as two blanks.
  Outcome check(std::string_view reference, std::string_view province) {
    char ref[25], prov[2], national[4], message[75], flag[1];
    engine::moveField(ref, reference);
    engine::moveField(prov, province);
    engine::moveField(national, "gggg");
    engine::moveField(message, "old text");
    flag[0] = 'x';
    // The return value must be 0 in every case; outcomes differ only in flag and message.
    EXPECT_EQ(crossCheckMunicipality(ref, prov, national, message, flag, area_), 0);
    return {std::string(rt::trimRight(text(ref))), text(prov), text(national),
            std::string(rt::trimRight(text(message))), flag[0]};
  }
};

TEST_F(MunicipalityCheck, ClassifiesChecksAndCompletesTheReference) {
  struct Case {
    std::string_view reference, province;
    Outcome expected;
  };
  // Each row gives the reference and province, then the expected reference, province, national
  // code, message and flag. A national or register code matched with no province is replaced by
  // the municipality's name and the province is filled in; the same code given with a province is
  // reported as inconsistent. A name keeps the reference as typed unless it matched a second name,
  // as ALDEIN becomes ALDINO.
  const Case cases[] = {
      // empty call; province alone
      {"", "", {"", "  ", "    ", "", '1'}},
      {"", "RM", {"", "RM", "    ", "", '0'}},
      {"", "EE", {"", "EE", "    ", "PROVINCIA inesistente", '2'}},
      {"", "XX", {"", "XX", "    ", "PROVINCIA inesistente", '2'}},
      // national code
      {"H501", "", {"ROMA", "RM", "H501", "", '0'}},
      {"H501", "RM", {"H501", "RM", "    ", "CODICE NAZIONALE incongruente con PROVINCIA", '1'}},
      {"H999", "", {"H999", "  ", "    ", "CODICE NAZIONALE inesistente", '1'}},
      {"h501", "", {"h501", "  ", "    ", "CODICE NAZIONALE inesistente", '1'}},
      {"A123", "", {"A123", "  ", "    ", "CODICE NAZIONALE inesistente", '1'}},  // never a register code
      // register code
      {"M1091", "", {"ROMA", "RM", "H501", "", '0'}},
      {"M1091", "RM", {"M1091", "RM", "    ", "CODICE CATASTALE incongruente con PROVINCIA", '1'}},
      {"M1555", "", {"M1555", "  ", "    ", "CODICE CATASTALE inesistente", '1'}},
      // name
      {"ROMA", "RM", {"ROMA", "RM", "H501", "", '0'}},
      {"ROMA", "", {"ROMA", "  ", "H501", "COMUNE incongruente con PROVINCIA", '1'}},
      {"ROMA", "EE", {"ROMA", "EE", "H501", "PROVINCIA inesistente", '2'}},
      {"ROMA", "MI", {"ROMA", "MI", "H501", "COMUNE incongruente con PROVINCIA", '1'}},
      {"SAN DONATO", "MI", {"SAN DONATO", "MI", "H827", "", '0'}},  // the first of the name
      {"SAN DONATO", "BG", {"SAN DONATO", "BG", "H827", "COMUNE incongruente con PROVINCIA", '1'}},
      {"ALDEIN", "BZ", {"ALDINO", "BZ", "A179", "", '0'}},  // by second name
      {"DOPPIO", "BZ", {"DOPPIO", "BZ", "    ", "COMUNE incongruente con PROVINCIA", '1'}},
      {"NESSUNO", "RM", {"NESSUNO", "RM", "    ", "COMUNE inesistente", '1'}},
      {"ESTERO TEST", "RM", {"ESTERO TEST", "RM", "Z999", "COMUNE non congruente con PROVINCIA", '1'}},
      {"LETTERE", "AB", {"LETTERE", "AB", "L001", "PROVINCIA inesistente", '2'}},
      {"LETTERE", "RM", {"LETTERE", "RM", "L001", "PROVINCIA inesistente o incongruente", '2'}},
      {"SENZA UFFICIO", "NA", {"SENZA UFFICIO", "NA", "S001", "PROVINCIA inesistente o incongruente", '2'}},
  };
  // The streamed reference and province name the failing row.
  for (const Case& c : cases)
    EXPECT_EQ(check(c.reference, c.province), c.expected) << "'" << c.reference << "' '" << c.province << "'";
}

TEST_F(MunicipalityCheck, MissingRegisterGivesFlagOneWithoutMessage) {
  // Without COMUNI.DAT even a province-only check fails: flag '1', no message, and the national
  // code is still blanked.
  std::filesystem::remove(dir_ / "COMUNI.DAT");
  EXPECT_EQ(check("", "RM"), (Outcome{"", "RM", "    ", "", '1'}));
  EXPECT_EQ(check("H501", ""), (Outcome{"H501", "  ", "    ", "", '1'}));
}

TEST(ValidProvinces, AreTheTableRowsLessFormerProvincesAndAbroad) {
  int valid = 0;
  // isValidProvince returns bool, added as 0 or 1, so four of the 107 table rows are refused; FC,
  // which the 107 table lacks, and a blank province are refused as well.
  for (const auto& r : engine::provinceTable107().rows()) valid += engine::isValidProvince(r.abbreviation);
  EXPECT_EQ(valid, 103);
  for (std::string_view p : {"FU", "ZA", "PL", "EE", "FC", "  "})
    EXPECT_FALSE(engine::isValidProvince(p)) << p;
}

}  // namespace
