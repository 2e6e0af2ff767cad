/*
 * Fuzz harness that runs the same bytes through each '|'-separated reader: census, polygon and
 * sheet records, then the metric and census headers. A record whose field count differs from its
 * layout prints the cause and aborts. So does a Date field that does not parse, or a header
 * accepted with an invalid extraction date.
 */
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"
#include "desk/core/import/SupplyReaders.h"

namespace pelorin::fuzz {

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void records(const QByteArray& bytes, FieldLayout layout) {
  TextLineReader lines(TextLineReader::LineEnds::CarriageReturnOrLineFeed);
  lines.openBuffer(bytes);
  readRecordLines(
      lines, layout,
      [&](const QVariantList& values) {
        // Checked first, so the indexed loop below never reads past the values.
        if (values.size() != qsizetype(layout.size())) broken("record with the wrong number of fields");
        for (size_t i = 0; i < layout.size(); ++i)
          if (layout[i].kind == FieldKind::Date && !values[qsizetype(i)].toDate().isValid())
            broken("record with an invalid date");
        return Outcome::success();
      },
      nullptr);
}

}  // namespace

// The same bytes through every '|'-separated reader.
int pipeRecords(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  // records() opens its own reader, so every layout reads the bytes from the start.
  for (FieldLayout layout : {censusLayout(), polygonLayout(), sheetLayout()}) records(bytes, layout);
  {
    TextLineReader lines(TextLineReader::LineEnds::CarriageReturnOrLineFeed);
    lines.openBuffer(bytes);
    MetricHeader metric;
    if (readMetricHeaderLines(lines, metric) && !metric.dataEstrazione.isValid())
      broken("metric header with an invalid date");
  }
  // The census header also gets a reader of its own, starting again at the first byte.
  TextLineReader lines(TextLineReader::LineEnds::CarriageReturnOrLineFeed);
  lines.openBuffer(bytes);
  CensusHeader census;
  if (readCensusHeaderLines(lines, census) && !census.dataEstrazione.isValid())
    broken("census header with an invalid date");
  return 0;
}

}  // namespace pelorin::fuzz

#ifdef PELORIN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pelorin::fuzz::pipeRecords(data, size);
}
#endif
