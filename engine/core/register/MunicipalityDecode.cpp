/*
 * Looks up a municipality by cadastral code, national code or name and answers with a
 * five-character result code instead of a message. The error flag is kept for register failures
 * and for codes or names it cannot find. decodeMunicipality builds a print-job area from the
 * caller's folder bytes, clears the flag, the result and the national code, and runs one Decode on
 * the register opened by readRegister. Decode classifies the first 25 characters of the reference
 * and writes name, province and codes back into the caller's arrays.
 */
#include "engine/core/register/MunicipalityDecode.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/Areas.h"
#include "engine/core/register/MunicipalityCrossCheck.h"
#include "engine/core/register/MunicipalityRegister.h"
#include "engine/core/register/ProvinceTable.h"
#include "engine/core/text/TextRules.h"

namespace engine {

namespace {

using namespace municipality;
namespace st = rt::status;

enum class Form { CadastralCode, NationalCode, Name };

// Only the first 25 characters count; the first character is never tested.
Form classify(std::string_view ref) {
  // The cadastral form is any first character, then a digit, three letters and blanks: "A1BCD"
  // qualifies. Indexes 1 to 4 exist because run passes 25 characters.
  if (isDigit(ref[1]) && isLetter(ref[2]) && isLetter(ref[3]) && isLetter(ref[4]) &&
      rt::isBlank(ref.substr(5)))
    return Form::CadastralCode;
  // The national form is any first character followed by four digits, then blanks.
  if (allDigits(ref.substr(1, 4)) && rt::isBlank(ref.substr(5))) return Form::NationalCode;
  return Form::Name;
}

std::string_view firstWord(std::string_view s) { return s.substr(0, s.find(' ')); }

class Decode {
 public:
  Decode(rt::IndexedFile& reg, char (&reference)[35], char (&secondName)[25], char (&province)[2],
         char (&nationalCode)[4], char (&resultCode)[5], char (&errorFlag)[1])
      : reg_(reg),
        ref_(reference),
        second_(secondName),
        prov_(province),
        national_(nationalCode),
        result_(resultCode),
        flag_(errorFlag) {}

  void run() {
    // A blank reference only checks the province, giving E0217 when it is not valid.
    if (rt::isBlank(fieldView(ref_))) {
      if (!isValidProvince(fieldView(prov_))) set("E0217");
      return;
    }
    const std::string ref(fieldView(ref_).substr(0, 25));
    switch (classify(ref)) {
      case Form::CadastralCode: return byCadastralCode(ref.substr(0, CadastralCode.width));
      case Form::NationalCode: return byNationalCode(ref.substr(0, NationalCode.width));
      case Form::Name: return byName(ref);
    }
  }

 private:
  void set(std::string_view code) { moveField(result_, code); }
  bool provinceGiven() const { return !rt::isBlank(fieldView(prov_)); }

  void byCadastralCode(const std::string& code) {
    // A province given with a cadastral code sets E0227, but the lookup still goes on and fills
    // the outputs.
    if (provinceGiven()) set("E0227");
    // Only Ok counts as a hit here; DuplicateFollows, like NotFound, sets the flag.
    if (reg_.readByKey(kKeyCadastralCode, code) != st::Ok) {
      flag_[0] = '1';
      return;
    }
    const std::string& r = reg_.record();
    const std::string name = rt::fieldOf(r, Name);
    const std::string second = rt::fieldOf(r, SecondName);
    moveField(second_, second);
    moveField(prov_, rt::fieldOf(r, Province));
    moveField(national_, rt::fieldOf(r, NationalCode));
    if (rt::isBlank(second)) {
      moveField(ref_, name);
      return;
    }
    // "NAME - SECOND " over the reference; what lies after it stays.
    std::size_t pos = 0;
    // Example: name "ALFA BETA" and second name "GAMMA" write "ALFA - GAMMA ", 13 bytes, at the
    // start. The bound of 35 cuts off anything longer.
    for (std::string_view part :
         {firstWord(name), std::string_view(" - "), firstWord(second), std::string_view(" ")})
      for (char c : part)
        if (pos < sizeof ref_) ref_[pos++] = c;
  }

  void byNationalCode(const std::string& code) {
    // Unlike the cadastral path, a province here ends the call with E0216 before any read.
    if (provinceGiven()) return set("E0216");
    const rt::FileStatus s = reg_.readByKey(kKeyNationalCode, code);
    if (s == st::NotFound) return set("E0214");
    if (s != st::Ok && s != st::DuplicateFollows) {
      flag_[0] = '1';
      return;
    }
    const std::string& r = reg_.record();
    const std::string cadastral = rt::fieldOf(r, CadastralCode);
    moveField(ref_, rt::fieldOf(r, Name));
    moveField(national_, rt::fieldOf(r, NationalCode));
    // For a new-province office the province comes from the record; otherwise the first two
    // characters of the cadastral code are written as the province.
    moveField(prov_,
              isNewProvinceOffice(cadastral) ? rt::fieldOf(r, Province) : rt::fieldOf(cadastral, Office));
  }

  void byName(const std::string& name) {
    const rt::FileStatus s = reg_.readByKey(kKeyName, name);
    const bool found = s == st::Ok || s == st::DuplicateFollows;
    std::string cadastral;
    if (found) {
      const std::string& r = reg_.record();
      moveField(national_, rt::fieldOf(r, NationalCode));
      // A hit overwrites the caller's province, so the checks below see the register's province
      // after a hit and the caller's one otherwise.
      moveField(prov_, rt::fieldOf(r, Province));
      cadastral = rt::fieldOf(r, CadastralCode);
    }
    if (!provinceGiven()) return set("E0215");
    if (!isValidProvince(fieldView(prov_))) return set("E0217");
    // A name the register lacks has no office to compare with.
    if (!found) {
      flag_[0] = '1';
      return;
    }
    const ProvinceRow* row = provinceTable107().findByOffice(rt::fieldOf(cadastral, Office));
    // An office missing from the 107-row table gives no result code.
    if (row && row->abbreviation != fieldView(prov_)) set("E0218");
  }

  rt::IndexedFile& reg_;
  char (&ref_)[35];
  char (&second_)[25];
  char (&prov_)[2];
  char (&national_)[4];
  char (&result_)[5];
  char (&flag_)[1];
};

}  // namespace

int decodeMunicipality(char (&reference)[35], char (&secondName)[25], char (&province)[2],
                       char (&nationalCode)[4], char (&resultCode)[5], char (&errorFlag)[1],
                       const char* folderArea) {
  errorFlag[0] = '0';
  moveField(resultCode, "");
  moveField(nationalCode, "");
  PrintJobArea area;
  area.clear();
  // Copies as many bytes as area.folder holds, so folderArea must supply that many. secondName is
  // not reset here; only the cadastral path writes it.
  std::memcpy(area.folder, folderArea, sizeof area.folder);
  readRegister(area, errorFlag, [&](rt::IndexedFile& reg) {
    Decode(reg, reference, secondName, province, nationalCode, resultCode, errorFlag).run();
  });
  return 0;
}

}  // namespace engine
