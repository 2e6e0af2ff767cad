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
#include "engine/building_forms/VEDU40.h"
#include "engine/building_forms/VEDU50.h"
#endif
#ifdef QLPRTX_HAVE_BUILDING_FORMS
#include "engine/building_forms/NZMU006P.h"
#include "engine/building_forms/NZSB336Q.h"
#include "engine/building_forms/VEDU90.h"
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

#ifdef QLPRTX_HAVE_BUILDING_FORMS
// The list takes the job's and the heading's fields one by one and gives back
// the technician's joined name, which the driver does not keep.
int printSubUnitList(PrintJobArea& job, PageHeading& heading, const TechnicianData& technician) {
  TechnicianData t = technician;
  return VEDU90(job.folder, job.screenSetPrefix, job.kind, job.code, job.reserved, job.message, job.status,
                job.errorNumber, heading.municipality, heading.province, heading.pageNumberBytes,
                heading.pageTotalBytes, heading.section, heading.kind, heading.titleDigit, heading.checkCode,
                heading.fiscalCode, heading.mode, heading.pageOpen, t.name, t.qualification, t.registerNumber,
                t.registerProvince);
}
#endif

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
  p.buildingForm[2] = &VEDU40;
  p.buildingForm[3] = &VEDU50;
#endif
#ifdef QLPRTX_HAVE_BUILDING_FORMS
  p.metricPages = &NZMU006P;
  p.subUnitListCount = &NZSB336Q;
  p.subUnitList = &printSubUnitList;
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
