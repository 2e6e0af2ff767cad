#include "engine/driver/PagePrinters.h"

#include "engine/unified_form/VEDU10.h"
#include "engine/previous_documents/NZSB330M.h"
#include "engine/previous_documents/NZSB340P.h"
#include "engine/building_forms/VEDU20.h"
#include "engine/building_forms/VEDU30.h"
#include "engine/building_forms/VEDU40.h"
#include "engine/building_forms/VEDU50.h"
#include "engine/building_forms/NZMU006P.h"
#include "engine/building_forms/NZSB336Q.h"
#include "engine/building_forms/VEDU90.h"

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

PagePrinters makeBuiltIn() {
  PagePrinters p;
  p.unifiedForm = &VEDU10;
  p.previousDocumentsIndex = &NZSB340P;
  p.previousDocuments = &NZSB330M;
  p.buildingForm[0] = &VEDU20;
  p.buildingForm[1] = &VEDU30;
  p.buildingForm[2] = &VEDU40;
  p.buildingForm[3] = &VEDU50;
  p.metricPages = &NZMU006P;
  p.subUnitListCount = &NZSB336Q;
  p.subUnitList = &printSubUnitList;
  return p;
}

}  // namespace

const PagePrinters& builtInPrinters() {
  static const PagePrinters printers = makeBuiltIn();
  return printers;
}

}  // namespace engine
