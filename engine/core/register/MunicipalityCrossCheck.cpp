/*
 * Checks a municipality, given as a national code, a cadastral code or a name, against the
 * register and optionally against a province, then writes the register's name, province and
 * national code back into the caller's fixed-width fields. crossCheckMunicipality clears the
 * outputs and runs one Check on the register opened by readRegister. Check sorts the reference by
 * its form and follows either the code path or the name path. A failure sets the flag to '1' or
 * '2' and copies one of the texts below, or none, into the message.
 */
#include "engine/core/register/MunicipalityCrossCheck.h"

#include <string>

#include "engine/core/Areas.h"
#include "engine/core/register/MunicipalityRegister.h"
#include "engine/core/register/ProvinceTable.h"

namespace engine {

namespace {

using namespace municipality;
namespace st = rt::status;

constexpr std::string_view kProvinceMissing = "PROVINCIA inesistente";
constexpr std::string_view kProvinceMissingOrWrong = "PROVINCIA inesistente o incongruente";
constexpr std::string_view kNationalWithProvince = "CODICE NAZIONALE incongruente con PROVINCIA";
constexpr std::string_view kNationalMissing = "CODICE NAZIONALE inesistente";
constexpr std::string_view kCadastralWithProvince = "CODICE CATASTALE incongruente con PROVINCIA";
constexpr std::string_view kCadastralMissing = "CODICE CATASTALE inesistente";
constexpr std::string_view kTownWrongProvince = "COMUNE incongruente con PROVINCIA";
constexpr std::string_view kTownMissing = "COMUNE inesistente";
constexpr std::string_view kTownAbroad = "COMUNE non congruente con PROVINCIA";

enum class Form { NationalCode, CadastralCode, Name };

// The national form is tried first: "A123" followed by blanks fits both forms and counts as a
// national code, while "A1234" fails at the fifth character and is taken as a cadastral code.
Form classify(std::string_view ref) {
  if (isNationalCodeForm(ref)) return Form::NationalCode;
  if (isCadastralCodeForm(ref)) return Form::CadastralCode;
  return Form::Name;
}

// One call's work on an open register; the outputs are the caller's fields.
class Check {
 public:
  // Holds references to the caller's arrays, so it writes results straight into them and must not
  // outlive the call.
  Check(rt::IndexedFile& reg, char (&reference)[25], char (&province)[2], char (&nationalCode)[4],
        char (&message)[75], char (&errorFlag)[1])
      : reg_(reg),
        reference_(reference),
        province_(province),
        national_(nationalCode),
        message_(message),
        flag_(errorFlag) {}

  void run() {
    const std::string ref(fieldView(reference_));
    const std::string prov(fieldView(province_));
    if (rt::isBlank(ref) && rt::isBlank(prov)) return fail('1');
    // A province alone is only validated; a valid one leaves the flag at '0' and every output as
    // it was reset.
    if (rt::isBlank(ref)) {
      if (!isValidProvince(prov)) fail('2', kProvinceMissing);
      return;
    }
    switch (classify(ref)) {
      case Form::NationalCode:
        return byCode(kKeyNationalCode, ref.substr(0, NationalCode.width), prov, kNationalWithProvince,
                      kNationalMissing);
      case Form::CadastralCode:
        return byCode(kKeyCadastralCode, ref.substr(0, CadastralCode.width), prov, kCadastralWithProvince,
                      kCadastralMissing);
      case Form::Name: return byName(ref, prov);
    }
  }

 private:
  void fail(char flag, std::string_view text = {}) {
    flag_[0] = flag;
    moveField(message_, text);
  }

  void byCode(std::size_t key, std::string_view value, std::string_view prov, std::string_view withProvince,
              std::string_view missing) {
    // A code must come without a province: any province fails at once, before the register is
    // read.
    if (!rt::isBlank(prov)) return fail('1', withProvince);
    const rt::FileStatus s = reg_.readByKey(key, value);
    // On duplicates the first record read is used. The register's name replaces the code in
    // reference.
    if (s == st::Ok || s == st::DuplicateFollows) {
      const std::string& r = reg_.record();
      moveField(national_, rt::fieldOf(r, NationalCode));
      moveField(reference_, rt::fieldOf(r, Name));
      moveField(province_, rt::fieldOf(r, Province));
    } else if (s == st::NotFound) {
      fail('1', missing);
    } else {
      fail('1');
    }
  }

  void byName(const std::string& ref, const std::string& prov) {
    bool flagged = false;
    std::string code;
    rt::FileStatus s = reg_.readByKey(kKeyName, ref);
    // Only a hit on the first name tests the code's second character for a new-province office; a
    // second-name hit leaves flagged false.
    if (s == st::Ok || s == st::DuplicateFollows) {
      const std::string& r = reg_.record();
      moveField(national_, rt::fieldOf(r, NationalCode));
      moveField(reference_, rt::fieldOf(r, Name));
      code = rt::fieldOf(r, CadastralCode);
      flagged = isNewProvinceOffice(code);
    } else if (s == st::NotFound) {
      // The second name is tried only when the first name is missing. More than one record with
      // that second name is reported as a wrong province.
      s = reg_.readByKey(kKeySecondName, ref);
      if (s == st::Ok) {
        const std::string& r = reg_.record();
        moveField(national_, rt::fieldOf(r, NationalCode));
        moveField(reference_, rt::fieldOf(r, Name));
        code = rt::fieldOf(r, CadastralCode);
      } else if (s == st::DuplicateFollows) {
        return fail('1', kTownWrongProvince);
      } else if (s == st::NotFound) {
        return fail('1', kTownMissing);
      } else {
        return fail('1');
      }
    } else {
      return fail('1');
    }

    // From here on, reference and national code already hold the register's values, even when a
    // check below fails.
    if (rt::isBlank(prov)) return fail('1', kTownWrongProvince);
    if (!isValidProvince(prov)) return fail('2', kProvinceMissing);
    const std::string office = rt::fieldOf(code, Office);
    std::string_view expected;
    bool known = false;
    // For a flagged code, the expected abbreviation comes from the first row of kNewProvinceTable
    // with that office. Otherwise it is the office itself when that is two letters, or else it
    // comes from the 107-row table.
    if (flagged) {
      for (const NewProvinceRow& row : kNewProvinceTable)
        if (row.office == office) {
          expected = row.abbreviation;
          known = true;
          break;
        }
    } else if (isLetter(office[0]) && isLetter(office[1])) {
      expected = office;
      known = true;
    } else if (const ProvinceRow* row = provinceTable107().findByOffice(office)) {
      expected = row->abbreviation;
      known = true;
    }
    // No source gave an abbreviation, so the province cannot be compared and flag '2' blames the
    // province.
    if (!known) return fail('2', kProvinceMissingOrWrong);
    if (prov != expected) return fail('1', kTownWrongProvince);
    // A national code starting with 'Z' still fails, even after the province matched.
    if (fieldView(national_)[0] == 'Z') fail('1', kTownAbroad);
  }

  rt::IndexedFile& reg_;
  char (&reference_)[25];
  char (&province_)[2];
  char (&national_)[4];
  char (&message_)[75];
  char (&flag_)[1];
};

}  // namespace

bool isValidProvince(std::string_view abbreviation) {
  const ProvinceRow* row = provinceTable107().findByAbbreviation(abbreviation);
  if (!row) return false;
  for (std::string_view former : {"FU", "ZA", "PL", "EE"})
    if (row->abbreviation == former) return false;
  return true;
}

// Returns 0 in every case; the outcome is read from errorFlag and message. The outputs are cleared
// first, so a run that stops early leaves no national code or message from an earlier call.
int crossCheckMunicipality(char (&reference)[25], char (&province)[2], char (&nationalCode)[4],
                           char (&message)[75], char (&errorFlag)[1], const PrintJobArea& area) {
  errorFlag[0] = '0';
  moveField(message, "");
  moveField(nationalCode, "");
  readRegister(area, errorFlag, [&](rt::IndexedFile& reg) {
    Check(reg, reference, province, nationalCode, message, errorFlag).run();
  });
  return 0;
}

}  // namespace engine
