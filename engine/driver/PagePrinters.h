#pragma once
// The page printers the driver runs, by the part of the document they print.
// Every printer is built in; a set with a printer left empty (as tests make
// them) leaves its pages out of the PDF and out of the page total.

#include <cstdint>

#include "engine/core/Areas.h"
#include "engine/core/plans/PagePreCount.h"
#include "engine/core/records/Record.h"

namespace engine {

// Technician data taken from the document for the sub-unit list.
struct TechnicianData {
  char fiscalCode[16];
  char name[44];
  char qualification[2];
  char registerNumber[5];
  char registerProvince[2];
};

struct PagePrinters {
  // modelKey (7), job, heading, prealignment counts (10), title flag (1).
  int (*unifiedForm)(char* modelKey, PrintJobArea& job, PageHeading& heading, const char* prealignmentCounts,
                     const char* titleFlag) = nullptr;
  // One group of 'B', 'H', 'M' or 'P' records: 2, 4, 5 or 3 whole records.
  int (*buildingForm[4])(PrintJobArea& job, PageHeading& heading, const char* block) = {};
  // mode (3), job, heading, unit table (records::unitentry), model number (3).
  int (*metricPages)(const char* mode, PrintJobArea& job, PageHeading& heading, const char* unitTable,
                     const char* modelNumber) = nullptr;
  // Sorts the previous-documents file into its index.
  int (*previousDocumentsIndex)(PrintJobArea& job) = nullptr;
  // job, mode (3), heading.
  int (*previousDocuments)(PrintJobArea& job, const char* mode, PageHeading& heading) = nullptr;
  // count out, section digit, mode (3), job.
  int (*subUnitListCount)(std::int32_t& count, char sectionDigit, const char* mode,
                          PrintJobArea& job) = nullptr;
  // job, a copy of the heading (page number and total are taken back), technician.
  int (*subUnitList)(PrintJobArea& job, PageHeading& heading, const TechnicianData& technician) = nullptr;

  // What the page pre-count may count for these printers.
  PrecountScope scope() const;
};

// The printers linked into this engine.
const PagePrinters& builtInPrinters();

}  // namespace engine
