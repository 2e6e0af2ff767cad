#pragma once
// Page pre-count: walks the document, metric-data and previous-documents files
// the way the page printers will print them and returns the page total. Also
// sets the title flag from the models' header records.

#include <cstdint>

#include "engine/core/Areas.h"

namespace engine {

// Which printers the job will run. Pages of a printer that is not there are not
// counted, so "pag. N di M" matches what the PDF holds.
struct PrecountScope {
  bool unifiedForm = true;
  bool buildingForm[4] = {true, true, true, true};  // 'B', 'H', 'M', 'P'
  bool metricPages = true;
  bool previousDocuments = true;
};

// documentPath: the document file, up to its first blank.
// pageTotal: set to 0 first, then counted.
// modelNumber: three digits, the first model to count; advanced while counting.
// sectionDigit: third character of the job mode; mode: "SP" for the whole document.
// job: folder, kind, code in; message and status "0001" on failure.
// titleFlag: '1' when a model's header asks for the title line, else '0'.
// Returns 0.
int countDocumentPages(const char (&documentPath)[256], std::int32_t& pageTotal, char (&modelNumber)[3],
                       char sectionDigit, const char (&mode)[2], PrintJobArea& job, char& titleFlag,
                       const PrecountScope& scope = PrecountScope{});

}  // namespace engine
