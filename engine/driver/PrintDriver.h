#pragma once
// The print engine's entry: one call prints one document from
// OUT/NC<kind><code>.DAT below the work folder into OUT/Orvel.PDF.

#include "engine/driver/PagePrinters.h"

namespace engine {

// The fourteen fixed-width fields of the entry, in order.
struct DriverParams {
  char* mode;             // 3: "SP0"
  char* folder;           // 256: work folder ending in '/', used up to its first blank
  char* screenSetPrefix;  // 3
  char* kind;             // 1: 'A', 'V' ('P' counts as 'V')
  char* code;             // 3
  char* reserved;         // 1
  char* message;          // 170, back
  char* status;           // 4, back: "0000" or "0001"
  char* screenError;      // 4
  char* counts[5];        // 2 each: prealignment counts
};

// Runs one job with the given printers. 0 when the job ends with status
// "0000", otherwise non-zero.
int runPrintJob(const DriverParams& params, const PagePrinters& printers);

}  // namespace engine

extern "C" int QLPRTX(char* mode, char* folder, char* screenSetPrefix, char* kind, char* code, char* reserved,
                      char* message, char* status, char* screenError, char* count1, char* count2,
                      char* count3, char* count4, char* count5);
