#include "engine/core/driver/PagePrinters.h"

#if __has_include("engine/unified_form/VEDU10.h") && defined(QLPRTX_HAVE_UNIFIED_FORM)
#include "engine/unified_form/VEDU10.h"
#endif
#ifdef QLPRTX_HAVE_PREVIOUS_DOCUMENTS
#include "engine/previous_documents/NZSB330M.h"
#include "engine/previous_documents/NZSB340P.h"
#endif
#ifdef QLPRTX_HAVE_BUILDING_FORMS
#include "engine/building_forms/VEDU20.h"
#include "engine/building_forms/VEDU30.h"
#endif

namespace engine {

PrecountScope PagePrinters::scope() const {
  PrecountScope s;
  s.unifiedForm = unifiedForm != nullptr;
  for (int i = 0; i < 4; ++i) s.buildingForm[i] = buildingForm[i] != nullptr;
  s.metricPages = metricPages != nullptr;
  s.previousDocuments = previousDocumentsIndex != nullptr && previousDocuments != nullptr;
  return s;
}

namespace {

PagePrinters makeBuiltIn() {
  PagePrinters p;
#ifdef QLPRTX_HAVE_UNIFIED_FORM
  p.unifiedForm = &VEDU10;
#endif
#ifdef QLPRTX_HAVE_PREVIOUS_DOCUMENTS
  p.previousDocumentsIndex = &NZSB340P;
  p.previousDocuments = &NZSB330M;
#endif
#ifdef QLPRTX_HAVE_BUILDING_FORMS
  p.buildingForm[0] = &VEDU20;
  p.buildingForm[1] = &VEDU30;
#endif
  // Building forms (VEDU20, VEDU30, VEDU40, VEDU50), metric pages (NZMU006P),
  // previous documents (NZSB340P, NZSB330M) and the sub-unit list (NZSB336Q,
  // VEDU90) are added here as their printers are built; until then their
  // pages are simply not part of the document.
  return p;
}

}  // namespace

const PagePrinters& builtInPrinters() {
  static const PagePrinters printers = makeBuiltIn();
  return printers;
}

}  // namespace engine
