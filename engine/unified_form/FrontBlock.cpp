/*
 * Draws the front block of a unified form: Quadro A for kind 'A', Quadro B for 'V', and otherwise
 * both empty frames. Each quadro draws its boxes, a bold heading and regular static labels, then
 * puts header field values in bold at fixed coordinates matching the labels. FrontBlock keeps the
 * current font in font_ and selects a font only when it changes. The header is held as a view, and
 * counts_ points to ten bytes holding five two-digit pre-alignment counts. drawFrontBlock returns
 * 0 on every path; failures stay in the job area.
 */
#include "engine/unified_form/FrontBlock.h"

#include <string>

#include "engine/core/DocumentKeys.h"
#include "engine/core/text/FixedLine.h"
#include "engine/core/text/NumberOverDenominator.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/SectionDrawing.h"
#include "engine/form_sections/VariationCauses.h"

namespace engine {
namespace {

using namespace sections;
using namespace formrecords;

// The header's legal-reference flag picks the title. For A, '1' gives the 336 wording. For B, '1'
// gives the 336 wording and '2' the 340 wording. Any other value gives the plain titles.
constexpr std::string_view kTitleA = "Dichiarazione di Fabbricato Urbano o Nuova Costruzione";
constexpr std::string_view kTitleA336 =
    "Dichiarazione di Fabbricato Urbano o Nuova Costruzione presentata ai sensi "
    "dell'art. 1, comma 336, della legge 311/2004";
constexpr std::string_view kTitleB = "Denuncia di Variazione";
constexpr std::string_view kTitleB336 =
    "Denuncia di Variazione presentata ai sensi dell'art. 1, comma 336, della legge 311/2004";
constexpr std::string_view kTitleB340 =
    "Denuncia di Variazione presentata ai sensi dell'art. 1, comma 340, della legge 311/2004";

// Boxes are given top y then bottom y; the frame methods add dy to both.
constexpr BoxSpec kBoxesA[] = {{1, 100, 2540, 2000, 2490}, {1, 100, 2490, 2000, 2290}};
// Only quadroA draws this box, so the blank form's Quadro A has no attached-documents box.
constexpr BoxSpec kAttachedBoxA{1, 100, 2290, 2000, 2180};
// Four boxes stacked from 2540 down to 1890: heading, units and causes, attached documents,
// pre-alignment.
constexpr BoxSpec kBoxesB[] = {{1, 100, 2540, 2000, 2490},
                               {1, 100, 2490, 2000, 2190},
                               {1, 100, 2190, 2000, 2040},
                               {1, 100, 2040, 2000, 1890}};

// The "n. " labels at x 1830 sit beside the unit counts that quadroA draws at x 1920 on the same
// rows.
constexpr PageTextItem kRowsA[] = {
    {" Tipo Mappale n.", 105, 2450},
    {"del ", 460, 2450},
    {"Ditta ", 860, 2450},
    {"n. ", 1000, 2450},
    {"di ", 1100, 2450},
    {"Unita' a ", 1390, 2450},
    {"destinazione ordinaria ", 1500, 2450},
    {" Causale: ", 105, 2400},
    {" Data in cui l'immobile \xE8 divenuto servibile all'uso (ultimazione dei lavori):", 105, 2350},
    {"speciale e particolare ", 1500, 2400},
    {"totali in costituzione ", 1500, 2350},
    {"n. ", 1830, 2450},
    {"n. ", 1830, 2400},
    {"n. ", 1830, 2350},
};

constexpr PageTextItem kAttachedRowsA[] = {
    {" Documenti allegati: ", 105, 2250},
    {"Mod. 1N parte I ", 400, 2250},
    {"Mod. 1N parte II ", 400, 2200},
    {"Mod. 2N parte I ", 860, 2250},
    {"Mod. 2N parte II ", 860, 2200},
    {"planimetrie", 1390, 2250},
    {"pagine elaborato planimetrico", 1390, 2200},
    {"n. ", 700, 2250},
    {"n. ", 700, 2200},
    {"n. ", 1120, 2250},
    {"n. ", 1120, 2200},
    {"n. ", 1830, 2250},
    {"n. ", 1830, 2200},
};

// The "n." labels line up with the counts quadroB draws at x 830, 1400 and 1920.
constexpr PageTextItem kRowsB[] = {
    {" Tipo Mappale n.", 105, 2450},
    {"del ", 460, 2450},
    {"Unita'", 760, 2450},
    {"a destinazione ordinaria", 900, 2450},
    {" n.", 1300, 2450},
    {"Unita'", 1460, 2450},
    {" in soppressione", 1540, 2450},
    {" n.", 1800, 2450},
    {"speciale e particolare", 900, 2400},
    {" n.", 1300, 2400},
    {" in variazione", 1540, 2400},
    {" n.", 1800, 2400},
    {"beni comuni non censibili", 900, 2350},
    {" n.", 1300, 2350},
    {" in costituzione", 1540, 2350},
    {" n.", 1800, 2350},
    {" Causali:", 105, 2300},
    {" Data in cui la variazione si \xE8 verificata (ultimazione dei lavori):", 105, 2250},
    {" Documenti allegati: ", 105, 2150},
    {"Mod. 1N parte I ", 400, 2150},
    {"Mod. 1N parte II ", 400, 2100},
    {"Mod. 2N parte I ", 900, 2150},
    {"Mod. 2N parte II ", 900, 2100},
    {"planimetrie", 1460, 2150},
    {"pagine elaborato planimetrico", 1460, 2100},
    {"n. ", 800, 2150},
    {"n. ", 1300, 2150},
    {"n. ", 1900, 2150},
    {"n. ", 800, 2100},
    {"n. ", 1300, 2100},
    {"n. ", 1900, 2100},
    {" Preallineamento ", 105, 2000},
    {"Volture ", 400, 2000},
    {"n.", 800, 2000},
    {"Variazioni ", 900, 2000},
    {"n.", 1300, 2000},
    {"Accatastamenti", 1460, 2000},
    {"n.", 1900, 2000},
    {"Unita' afferenti con intestati", 400, 1950},
    {"n.", 800, 1950},
    {"Unita' afferenti", 900, 1950},
    {"n. ", 1300, 1950},
};
// Pins the table sizes, so adding or dropping a label row without updating this check fails the
// build.
static_assert(std::size(kRowsA) == 14 && std::size(kAttachedRowsA) == 13 && std::size(kRowsB) == 42);

// A header field and the place its count is drawn.
struct AttachedCount {
  Field field;
  int x;
  int y;
};

// Holds the header as a view, so the header must outlive the block; drawFrontBlock keeps the block
// local to the call.
class FrontBlock : SectionDrawing {
 public:
  FrontBlock(std::string_view header, const char* counts, PrintJobArea& job)
      : SectionDrawing(job, kUnifiedFormStyle), header_(header), counts_(counts) {}

  void quadroA();
  void quadroB();
  void blankForm();

 private:
  enum class Font { None, Regular, Bold };

  std::string f(const Field& field) const { return fieldOf(header_, field); }
  char flag(const Field& field) const { return f(field)[0]; }
  // font_ starts as None, so the first call always selects a font; later calls that ask for the
  // current font are skipped.
  void use(Font font) {
    if (font == font_) return;
    if (font == Font::Bold)
      selectFont("Times-Bold", 9.0f);
    else
      selectFont("Times-Roman", 9.0f);
    font_ = font;
  }
  void regular() { use(Font::Regular); }
  void bold() { use(Font::Bold); }
  // A non-digit legal-reference flag counts as '0'.
  char legalReference() const {
    const char c = flag(header::LegalReferenceFlag);
    return c >= '0' && c <= '9' ? c : '0';
  }

  void quadroAFrame(int dy);
  void quadroBFrame(int dy);
  void registerStatusLine();
  // Section, sheet or sub-unit of an identifier: right-aligned when all digits
  // and not zero, else as stored.
  void identifierPart(const std::string& value, std::size_t width, int x, int y);
  std::string causeA() const;
  void causesB();
  void attachedCounts(std::span<const AttachedCount> counts);

  std::string_view header_;
  const char* counts_;
  Font font_ = Font::None;
};

void FrontBlock::quadroAFrame(int dy) {
  for (auto b : kBoxesA) {
    b.y1 += dy;
    b.y2 += dy;
    box(b);
  }
  bold();
  const PageTextItem heading[] = {{" Quadro A | ", 105, 2500},
                                  {legalReference() == '1' ? kTitleA336 : kTitleA, 300, 2500}};
  table(heading, dy);
  regular();
  table(kRowsA, dy);
}

void FrontBlock::quadroBFrame(int dy) {
  for (auto b : kBoxesB) {
    b.y1 += dy;
    b.y2 += dy;
    box(b);
  }
  bold();
  const char legal = legalReference();
  const PageTextItem heading[] = {{" Quadro B | ", 105, 2500},
                                  {legal == '1'   ? kTitleB336
                                   : legal == '2' ? kTitleB340
                                                  : kTitleB,
                                   300, 2500}};
  table(heading, dy);
  regular();
  table(kRowsB, dy);
}

// Blank prints nothing. A non-zero all-digit value is zero-suppressed and right-aligned: "0012"
// with width 4 gives "  12". Anything else, including "0000" or "A1", is printed as stored.
void FrontBlock::identifierPart(const std::string& value, std::size_t width, int x, int y) {
  if (isBlank(value)) return;
  bold();
  if (allDigits(value) && !allChar(value, '0'))
    count(zeroSuppressed(value, width), x, y);
  else
    text(value, x, y);
}

// Status '0' shows the holder count. '1' shows an urban identifier with a section, and '2' a land
// one without a section. Any other status draws nothing.
void FrontBlock::registerStatusLine() {
  constexpr int y = 2300;
  const char status = flag(header::BuildingStatus);
  if (status == '0') {
    regular();
    const PageTextItem label[] = {{" Intestati          n.", 105, y}};
    table(label, 0);
    const std::string holders = f(header::HolderCount);
    // The comparison is byte-wise: "001" passes, and both "000" and a blank value (blank sorts
    // below '0') print nothing.
    if (holders > "000") {
      bold();
      text(zeroSuppressed(holders, 3), 350, y);
    }
    return;
  }
  if (status != '1' && status != '2') return;
  const bool urban = status == '1';
  regular();
  const PageTextItem label[] = {
      {urban ? " Gi\xE0 in atti al C.E.U. con Idc" : " Gi\xE0 in atti al C.T.   con Idc", 105, y},
      {"Com:", 500, y}};
  table(label, 0);
  const std::string municipality = f(header::ExistingMunicipality);
  if (!isBlank(municipality)) {
    bold();
    text(municipality, 600, y);
  }
  // Switches back to regular each time, because the value drawn before the label left the font
  // bold.
  auto labelAt = [&](std::string_view s, int x) {
    regular();
    const PageTextItem row[] = {{s, x, y}};
    table(row, 0);
  };
  if (urban) {
    labelAt("Sez:", 700);
    identifierPart(f(frontblock::UrbanSection), 3, 780, y);
  }
  labelAt("Fgl:", 860);
  identifierPart(f(urban ? frontblock::UrbanSheet : frontblock::LandSheet), 4, 940, y);
  labelAt("Pla:", 1020);
  const std::string parcel = f(urban ? frontblock::UrbanParcel : frontblock::LandParcel);
  if (!isBlank(parcel)) {
    bold();
    text(numberOverDenominator(parcel), 1100, y);
  }
  labelAt("Sub:", 1260);
  identifierPart(f(urban ? frontblock::UrbanSubUnit : frontblock::LandSubUnit), 4, 1340, y);
}

// A flag counts as set whenever it is not '0', so a blank flag counts as set. Courtyard wins over
// raised, and raised over the free description. With a related sheet, the cause gets an identifier
// suffix. Section "012" and sheet "0034" give "<cause> - idc :  12 -   34 - <parcel>". A blank
// section drops its part, and a blank parcel becomes ten blanks.
std::string FrontBlock::causeA() const {
  const char courtyard = flag(frontblock::RelatedOnCourtyard);
  const char raised = flag(frontblock::RelatedRaised);
  const char other = flag(frontblock::RelatedOther);
  if (courtyard == '0' && raised == '0' && other == '0') return "Nuova Costruzione";
  std::string cause;
  if (courtyard != '0')
    cause = "Unita' afferenti edificate su aree di corte";
  else if (raised != '0')
    cause = "Unita' afferenti edificate in sopraelevazione";
  else
    cause = "Unita' afferenti - " + f(header::FreeDescription);
  const std::string sheet = f(header::RelatedSheet);
  if (isBlank(sheet)) return cause;
  const std::string section = f(header::RelatedSection);
  const std::string parcel = f(frontblock::RelatedParcel);
  const std::string sectionText = allDigits(section) ? zeroSuppressed(section, 3) : section;
  FixedLine line(150);
  line.add(upToTwoBlanks(cause)).add(" - idc : ");
  if (!isBlank(sectionText)) line.add(sectionText).add(" - ");
  line.add(allDigits(sheet) ? zeroSuppressed(sheet, 4) : sheet)
      .add(" - ")
      .add(isBlank(parcel) ? std::string(10, ' ') : numberOverDenominator(parcel));
  return line.text();
}

// The byte-wise test skips blank and all-zero values. Only the last three bytes are shown: "0012"
// gives " 12".
void FrontBlock::attachedCounts(std::span<const AttachedCount> counts) {
  for (const auto& c : counts) {
    const std::string value = f(c.field);
    if (value > "0000") {
      bold();
      count(zeroSuppressed(value, 3), c.x, c.y);
    }
  }
}

void FrontBlock::quadroA() {
  quadroAFrame(0);
  registerStatusLine();

  bold();
  const std::string mapNumber = f(header::TipoMappaleNumber);
  // The map number prints only when all digits and not zero, zero-suppressed to 8.
  if (allDigits(mapNumber) && !allChar(mapNumber, '0')) text(zeroSuppressed(mapNumber, 8), 325, 2450);
  const std::string mapDate = f(header::TipoMappaleDate);
  if (!allChar(mapDate, '0') && !isBlank(mapDate)) text(slashedDate(mapDate), 520, 2450);
  const std::string group = f(header::HolderGroup);
  if (!isBlank(group)) text(zeroSuppressed(group, 3), 1050, 2450);
  const std::string groups = f(header::ModelCount);
  if (!isBlank(groups)) text(zeroSuppressed(groups, 3), 1150, 2450);
  const std::string ordinary = f(header::OrdinaryUnits);
  if (!isBlank(ordinary)) count(zeroSuppressed(ordinary, 3), 1920, 2450);
  text(causeA(), 230, 2400);
  const std::string completion = f(header::CompletionDate);
  if (!allChar(completion, '0')) text(slashedDate(completion), 1090, 2350);
  const std::string special = f(header::SpecialUnits);
  // A blank value fails the first test, and "000" fails the second, so zero special units print
  // nothing.
  if (!isBlank(special) && special > "000") count(zeroSuppressed(special, 3), 1920, 2400);
  const std::string created = f(header::CreatedUnits);
  if (!isBlank(created)) count(zeroSuppressed(created, 3), 1920, 2350);

  // The attached-documents box and its labels come after the unit values, then the counts in bold.
  box(kAttachedBoxA);
  regular();
  table(kAttachedRowsA, 0);
  bold();
  const AttachedCount attached[] = {
      {frontblock::Attached1NPart1, 780, 2250},  {frontblock::Attached2NPart1, 1250, 2250},
      {frontblock::AttachedPlans, 1920, 2250},   {frontblock::Attached1NPart2, 780, 2200},
      {frontblock::Attached2NPart2, 1250, 2200}, {frontblock::AttachedPlanPages, 1920, 2200}};
  attachedCounts(attached);
}

// printCauses returns the y after the printed causes, and the related-units line goes there. The
// priority of the flags matches causeA, with different wording.
void FrontBlock::causesB() {
  const int y = printCauses(*this, header_, kUnifiedFormCauses, 300, 2300);
  std::string related;
  if (flag(frontblock::RelatedOnCourtyard) != '0')
    related = "Unita' afferenti edificate su area urbana";
  else if (flag(frontblock::RelatedRaised) != '0')
    related = "Unita' afferenti edificate su lastrico solare";
  else if (flag(frontblock::RelatedOther) != '0')
    related = "Unita' afferenti - " + std::string(upToTwoBlanks(f(header::FreeDescription)));
  text(related, 300, y);
}

void FrontBlock::quadroB() {
  quadroBFrame(0);
  bold();
  const std::string mapNumber = f(header::TipoMappaleNumber);
  if (allDigits(mapNumber) && !allChar(mapNumber, '0')) text(zeroSuppressed(mapNumber, 8), 325, 2450);
  const std::string mapDate = f(header::TipoMappaleDate);
  if (!allChar(mapDate, '0')) text(slashedDate(mapDate), 520, 2450);
  const AttachedCount unitCounts[] = {
      {header::OrdinaryUnits, 1400, 2450},    {header::SuppressedUnits, 1920, 2450},
      {header::SpecialUnits, 1400, 2400},     {header::VariedUnits, 1920, 2400},
      {header::CommonPartsCount, 1400, 2350}, {header::CreatedUnits, 1920, 2350}};
  // Any non-blank count is drawn; an all-zero count zero-suppresses to blanks.
  for (const auto& c : unitCounts) {
    const std::string value = f(c.field);
    if (!isBlank(value)) count(zeroSuppressed(value, 3), c.x, c.y);
  }
  causesB();
  const std::string completion = f(header::CompletionDate);
  if (!allChar(completion, '0')) text(slashedDate(completion), 950, 2250);
  const AttachedCount attached[] = {
      {frontblock::Attached1NPart1, 830, 2150},  {frontblock::Attached2NPart1, 1400, 2150},
      {frontblock::AttachedPlans, 1920, 2150},   {frontblock::Attached1NPart2, 830, 2100},
      {frontblock::Attached2NPart2, 1400, 2100}, {frontblock::AttachedPlanPages, 1920, 2100}};
  attachedCounts(attached);
  // Pre-alignment counts: transfers, variations, new entries; related units
  // with holders, related units.
  struct Prealigned {
    int index;
    int x;
    int y;
  };
  // index i reads bytes 2i and 2i+1 of counts_. Index 2, bytes 4 and 5, goes under "Volture" at
  // (830, 2000). Indices 0 to 4 cover all ten bytes.
  constexpr Prealigned kPrealigned[] = {
      {2, 830, 2000}, {1, 1400, 2000}, {0, 1920, 2000}, {4, 830, 1950}, {3, 1400, 1950}};
  for (const auto& c : kPrealigned) {
    const std::string value(counts_ + 2 * c.index, 2);
    // A two-byte value like "07" becomes "  7". "00" and blanks are skipped.
    if (value > "00") count(zeroSuppressed(value, 3), c.x, c.y);
  }
}

void FrontBlock::blankForm() {
  quadroAFrame(0);
  // Quadro B is drawn 200 units lower in y so both frames fit on one page.
  quadroBFrame(-200);
}

}  // namespace

int drawFrontBlock(char kind, std::string_view header, PrintJobArea& job, const char* prealignmentCounts) {
  // Used when no counts are given, so every pre-alignment count reads "00" and nothing is drawn
  // for them.
  static const char kNoCounts[10] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  FrontBlock block(header, prealignmentCounts ? prealignmentCounts : kNoCounts, job);
  // Kind 'A' draws Quadro A and 'V' draws Quadro B. Any other kind draws the two empty frames.
  if (kind == 'A')
    block.quadroA();
  else if (kind == 'V')
    block.quadroB();
  else
    block.blankForm();
  return 0;
}

}  // namespace engine
