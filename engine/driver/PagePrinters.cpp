/*
 * Assembles the printer set linked into the engine and tells the page pre-count which parts a
 * given set can print. builtInPrinters builds the set on its first call and returns that same
 * object on every later call. The sub-unit list slot holds a local adapter that spreads the job
 * area, heading and technician fields over the list printer's separate parameters.
 */
#include "engine/driver/PagePrinters.h"

#include "engine/building_forms/AssignedSubUnits.h"
#include "engine/building_forms/AssignedSubUnitsPageCount.h"
#include "engine/building_forms/Form1NBPart1.h"
#include "engine/building_forms/Form1NBPart2.h"
#include "engine/building_forms/Form2NBPart1.h"
#include "engine/building_forms/Form2NBPart2.h"
#include "engine/building_forms/MetricPages.h"
#include "engine/previous_documents/PreviousArchiveIndex.h"
#include "engine/previous_documents/PreviousDocumentsList.h"
#include "engine/unified_form/UnifiedForm.h"

namespace engine {

PrecountScope PagePrinters::scope() const {
  PrecountScope s;
  s.unifiedForm = unifiedForm != nullptr;
  for (int i = 0; i < 4; ++i) s.buildingForm[i] = buildingForm[i] != nullptr;
  s.metricPages = metricPages != nullptr;
  // Previous documents count only when both the index and the list printer are set, since the
  // driver prints them only with both.
  s.previousDocuments = previousDocumentsIndex != nullptr && previousDocuments != nullptr;
  return s;
}

namespace {

// The list takes the job's and the heading's fields one by one and gives back
// the technician's joined name, which the driver does not keep.
int printSubUnitList(PrintJobArea& job, PageHeading& heading, const TechnicianData& technician) {
  // The list gets the fields of a local copy, so anything it writes there stays out of the
  // caller's technician data.
  TechnicianData t = technician;
  return printAssignedSubUnits(job.folder, job.screenSetPrefix, job.kind, job.code, job.reserved, job.message,
                               job.status, job.errorNumber, heading.municipality, heading.province,
                               heading.pageNumberBytes, heading.pageTotalBytes, heading.section, heading.kind,
                               heading.titleDigit, heading.checkCode, heading.fiscalCode, heading.mode,
                               heading.pageOpen, t.name, t.qualification, t.registerNumber,
                               t.registerProvince);
}

PagePrinters makeBuiltIn() {
  PagePrinters p;
  p.unifiedForm = &printUnifiedForm;
  p.previousDocumentsIndex = &indexPreviousArchive;
  p.previousDocuments = &listPreviousDocuments;
  p.buildingForm[0] = &printForm1NBPart1;
  p.buildingForm[1] = &printForm1NBPart2;
  p.buildingForm[2] = &printForm2NBPart1;
  p.buildingForm[3] = &printForm2NBPart2;
  p.metricPages = &printMetricPages;
  p.subUnitListCount = &countAssignedSubUnitPages;
  p.subUnitList = &printSubUnitList;
  return p;
}

}  // namespace

const PagePrinters& builtInPrinters() {
  static const PagePrinters printers = makeBuiltIn();
  return printers;
}

}  // namespace engine
