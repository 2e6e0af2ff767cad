// The module names the engine exports beside QLPRTX: plain C entries taking
// their fixed-width areas by address, as the modules take them.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/building_forms/AssignedSubUnits.h"
#include "engine/building_forms/AssignedSubUnitsPageCount.h"
#include "engine/building_forms/BlankMetricForm.h"
#include "engine/building_forms/Form1NBPart1.h"
#include "engine/building_forms/Form1NBPart2.h"
#include "engine/building_forms/Form2NBPart1.h"
#include "engine/building_forms/Form2NBPart2.h"
#include "engine/building_forms/MetricPages.h"
#include "engine/core/ArchiveConversion.h"
#include "engine/core/Areas.h"
#include "engine/core/CheckCode.h"
#include "engine/core/UserNotice.h"
#include "engine/core/page/BoxDrawing.h"
#include "engine/core/page/DocumentCreation.h"
#include "engine/core/page/PageOpening.h"
#include "engine/core/plans/PagePreCount.h"
#include "engine/core/register/MunicipalityCrossCheck.h"
#include "engine/core/register/MunicipalityDecode.h"
#include "engine/core/register/MunicipalityLookup.h"
#include "engine/core/text/ExportedHelpers.h"
#include "engine/core/text/LireEuro.h"
#include "engine/core/text/WordWrap.h"
#include "engine/unified_form/UnifiedForm.h"

#include "engine/previous_documents/FramedBlock.h"
#include "engine/previous_documents/PreviousArchiveIndex.h"
#include "engine/previous_documents/PreviousDocumentsList.h"
#include "engine/previous_documents/PreviousDocumentsPrinter.h"

// Gives every entry point C linkage, so its symbol keeps the plain module name with no C++
// mangling, and default visibility, so the shared library exports it even when other symbols are
// built hidden.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Reinterprets a raw pointer as a reference to an array of exactly N chars. The callee then gets
// the field width in its type. Nothing is copied or checked, so the caller must own at least N
// bytes at p.
template <std::size_t N>
char (&area(char* p))[N] {
  return *reinterpret_cast<char(*)[N]>(p);
}
// Views the caller's bytes as the job record in place. Fields the callee writes land straight in
// the caller's storage, and the buffer must already have PrintJobArea's layout.
engine::PrintJobArea& job(char* p) { return *reinterpret_cast<engine::PrintJobArea*>(p); }
engine::PageHeading& heading(char* p) { return *reinterpret_cast<engine::PageHeading*>(p); }

}  // namespace

// Each entry returns the engine call's int result unchanged. The wrappers add no status codes of
// their own.
EXPORT int NZSB331P(char* jobArea) { return engine::createJobDocument(job(jobArea)); }
// Only the first byte of titleFlag is read and passed by value, so a callee cannot write a flag
// back through it.
EXPORT int NZSB334P(char* jobArea, char* headingArea, char* titleFlag) {
  return engine::openFormPage(job(jobArea), heading(headingArea), *titleFlag);
}
// Reads the box description in place as a const BoxSpec. VEDU03 below makes the identical call, so
// both names draw a box the same way.
EXPORT int NZSB335P(char* box) { return engine::drawBox(*reinterpret_cast<const engine::BoxSpec*>(box)); }
EXPORT int VEDU03(char* box) { return engine::drawBox(*reinterpret_cast<const engine::BoxSpec*>(box)); }
// The text is handed over as a fixed kWrapTextSize area, and the wrapped result is written into
// the caller's lines buffer.
EXPORT int NZSB339P(char* request, char* text, char* lines) {
  return engine::wrapText(*reinterpret_cast<const engine::WrapRequest*>(request),
                          area<engine::kWrapTextSize>(text), *reinterpret_cast<engine::WrappedLines*>(lines));
}
EXPORT int NZSB336P(char* path, char* pageTotal, char* model, char* sectionDigit, char* mode, char* jobArea,
                    char* titleFlag) {
  // The count is gathered in an aligned local and then copied out as 4 raw bytes. This means
  // pageTotal need not be aligned for int32_t, and the bytes are in host order. The copy happens
  // whatever r is, so pageTotal is always overwritten, with 0 if the count was never set.
  std::int32_t total = 0;
  const int r = engine::countDocumentPages(area<256>(path), total, area<3>(model), *sectionDigit,
                                           area<2>(mode), job(jobArea), *titleFlag);
  std::memcpy(pageTotal, &total, 4);
  return r;
}
EXPORT int NZSB321N(char* request) {
  return engine::computeCheckCode(*reinterpret_cast<engine::CheckCodeRequest*>(request));
}
EXPORT int NUU001(char* input, char* output, char* length) {
  // Both number areas are 20 bytes wide and the length is two characters, matching the widths the
  // calling modules pass.
  return engine::exported::rightJustifyNumber(area<20>(input), area<20>(output), area<2>(length));
}
EXPORT int NUU010(char* input, char* output) {
  return engine::exported::numberOverDenominator(area<9>(input), area<10>(output));
}
EXPORT int NCU002(char* length, char* text) {
  // The length comes first here, but NCU003 takes the text first. Each wrapper keeps its caller's
  // argument order.
  return engine::exported::normaliseField(area<3>(length), area<400>(text));
}
EXPORT int NCU003(char* text, char* length) {
  return engine::exported::squeezeBlanks(area<400>(text), area<3>(length));
}
EXPORT int NCU005(char* length, char* text) {
  // The same 3-byte length as NCU002, but the text area is 800 bytes rather than 400.
  return engine::exported::capitaliseWords(area<3>(length), area<800>(text));
}
EXPORT int NZSB006N(char* codeName, char* secondName, char* province, char* nationalCode, char* chiefTown,
                    char* errorFlag, char* jobArea) {
  // Each municipality field has a fixed width: names and chief town 25 bytes, province 2, national
  // code 4 and the error flag 1.
  return engine::lookUpMunicipality(area<25>(codeName), area<25>(secondName), area<2>(province),
                                    area<4>(nationalCode), area<25>(chiefTown), area<1>(errorFlag),
                                    job(jobArea));
}
EXPORT int NZAL04(char* reference, char* province, char* nationalCode, char* message, char* errorFlag,
                  char* jobArea) {
  return engine::crossCheckMunicipality(area<25>(reference), area<2>(province), area<4>(nationalCode),
                                        area<75>(message), area<1>(errorFlag), job(jobArea));
}
EXPORT int NZSB311N(char* unused, char* control, char* outputName, char* historyValue, char* message,
                    char* firstDefault, char* secondDefault, char* folder) {
  // The first, second and message arguments pass through as bare pointers, with no fixed width
  // applied here.
  return engine::convertArchive(unused, control, area<256>(outputName), area<10>(historyValue), message,
                                area<7>(firstDefault), area<16>(secondDefault), area<256>(folder));
}
EXPORT int NZTV21(char* reference, char* secondName, char* province, char* nationalCode, char* resultCode,
                  char* errorFlag, char* folderArea) {
  // The reference here is 35 bytes, wider than the 25-byte names. folderArea passes through
  // untyped.
  return engine::decodeMunicipality(area<35>(reference), area<25>(secondName), area<2>(province),
                                    area<4>(nationalCode), area<5>(resultCode), area<1>(errorFlag),
                                    folderArea);
}
// The amount area's width comes from kCurrencyAreaSize, so the caller's buffer must be at least
// that long.
EXPORT int NZUU08(char* amounts) { return engine::convertLireEuro(area<engine::kCurrencyAreaSize>(amounts)); }
EXPORT int NZUUU0(char* messageArea, char* unused) { return engine::noticeUser(messageArea, unused); }
EXPORT int VEDU10(char* modelKey, char* jobArea, char* headingArea, char* counts, char* titleFlag) {
  return engine::printUnifiedForm(modelKey, job(jobArea), heading(headingArea), counts, titleFlag);
}

EXPORT int VEDU20(char* jobArea, char* headingArea, char* block) {
  return engine::printForm1NBPart1(job(jobArea), heading(headingArea), block);
}
EXPORT int VEDU30(char* jobArea, char* headingArea, char* block) {
  return engine::printForm1NBPart2(job(jobArea), heading(headingArea), block);
}
EXPORT int VEDU40(char* jobArea, char* headingArea, char* block) {
  return engine::printForm2NBPart1(job(jobArea), heading(headingArea), block);
}
EXPORT int VEDU50(char* jobArea, char* headingArea, char* block) {
  return engine::printForm2NBPart2(job(jobArea), heading(headingArea), block);
}

EXPORT int VEDU90(char* folder, char* screenSetPrefix, char* kind, char* code, char* reserved, char* message,
                  char* status, char* screenError, char* municipality, char* province, char* pageNumber,
                  char* pageTotal, char* section, char* headingKind, char* titleDigit, char* checkCode,
                  char* fiscalCode, char* mode, char* pageOpen, char* technicianName, char* qualification,
                  char* registerNumber, char* registerProvince) {
  // All 23 pointers pass through unchanged and in the same order, with no width or layout imposed
  // here.
  return engine::printAssignedSubUnits(folder, screenSetPrefix, kind, code, reserved, message, status,
                                       screenError, municipality, province, pageNumber, pageTotal, section,
                                       headingKind, titleDigit, checkCode, fiscalCode, mode, pageOpen,
                                       technicianName, qualification, registerNumber, registerProvince);
}
EXPORT int NZSB336Q(char* count, char* modeDigit, char* mode, char* jobArea) {
  // Uses the same aligned-local, four-byte copy-out pattern as NZSB336P, so count is always
  // written after the call.
  std::int32_t n = 0;
  const int r = engine::countAssignedSubUnitPages(n, *modeDigit, mode, job(jobArea));
  std::memcpy(count, &n, 4);
  return r;
}
EXPORT int NZMU006P(char* mode, char* jobArea, char* headingArea, char* unitTable, char* model) {
  return engine::printMetricPages(mode, job(jobArea), heading(headingArea), unitTable, model);
}
// The result pointer is passed on as it stands.
EXPORT int NZMU005P(char* result) { return engine::writeBlankMetricForm(result); }

EXPORT int NZSB340P(char* jobArea) { return engine::indexPreviousArchive(job(jobArea)); }
EXPORT int NZSB330M(char* jobArea, char* mode, char* headingArea) {
  return engine::listPreviousDocuments(job(jobArea), mode, heading(headingArea));
}
// The table of 20 entries of 7 bytes ends at the first code "000".
EXPORT int NZSB330P(char* mode, char* table, char* jobArea, char* headingArea) {
  std::vector<engine::previous::DocumentEntry> entries;
  // Entry i starts at byte 7*i, so entry 3 starts at byte 21, and the table must span 140 bytes.
  // All 20 entries are built every time, because this loop never looks at the codes.
  for (int i = 0; i < 20; ++i) entries.emplace_back(table + 7 * i, 7);
  return engine::printPreviousDocuments(mode, entries, job(jobArea), heading(headingArea));
}
EXPORT int NZSB338P(char* kind, char* header, char* jobArea) {
  // The header is viewed as exactly 350 bytes with no terminator needed. The view does not copy,
  // so the caller's buffer must stay valid for the call. Only the first byte of kind is passed.
  return engine::drawFramedBlock(*kind, std::string_view(header, 350), job(jobArea));
}
