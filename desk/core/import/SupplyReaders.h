#pragma once
// The readers of an unpacked supply: the document list (fixed columns), the census
// header and data, the metric data, plan sheets and metric header ('|'-separated).
// They hand every row to a callback and tell a progress interface after each one, so
// the import and the tests share them. Any failure stops the read with its reason: the
// readers' own failures (a file missing or unreadable, a field that does not parse) name
// the file; a failure a callback gave back (the archive refusing a row) comes back as
// the callback gave it, the file being no part of it.

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <span>
#include <string_view>

#include "desk/core/context/Outcome.h"
#include "desk/core/import/SupplyTextReader.h"

namespace pelorin {

enum class FieldKind { Text, Integer, Number, Date };

struct FieldSpec {
  const char* column;  // the archive column the field goes to
  FieldKind kind;
};

using FieldLayout = std::span<const FieldSpec>;

// Fields in file order.
FieldLayout censusLayout();        // _DC.DAT -> UIU (34)
FieldLayout polygonLayout();       // _DM.DAT -> DM (10)
FieldLayout sheetLayout();         // _SC.DAT -> SC (9)
FieldLayout metricHeaderLayout();  // _DM_PL.LIS -> PACCHETTI PL_ (7)

// One '|'-separated record into `values` (texts QString, integers int, numbers double,
// dates QDate). Missing trailing fields are empty, extra ones ignored, texts kept as
// read. Fails on a date that does not parse and on a text holding a NUL byte.
Outcome parseRecord(std::string_view line, FieldLayout layout, QVariantList& values);

class ReadProgress {
 public:
  virtual ~ReadProgress() = default;
  // After every row handed over, so a window can stay painted.
  virtual void rowRead() = 0;
};

using ProtocolSink = std::function<Outcome(const QString& protocol)>;
using RecordSink = std::function<Outcome(const QVariantList& values)>;

struct DocumentListHeader {
  QString periodoRif;
  QString codiceAmm;
  QString denominazione;
  QDate dataEstrazione;
  int numDocumenti = 0;
};

struct CensusHeader {
  QString codiceAmm;
  QDate dataEstrazione;
  int numUiu = 0;
};

struct MetricHeader {
  QString codiceAmm;
  QDate dataEstrazione;
  int numUiuDm = 0;
  int numUiuSc = 0;
  int numRecDm = 0;
  int numRecSc = 0;
  int numFilePl = 0;
};

// The file itself, or the one whose name differs only in letter case; empty when none.
QString existingFileNoCase(const QString& path);

// What "File <path> non trovato" says.
QString missingFileText(const QString& path);

// Readers over lines already opened (used by the file readers and the fuzz harnesses).
Outcome readDocumentListLines(TextLineReader& lines, DocumentListHeader& header,
                              const ProtocolSink& onProtocol, ReadProgress* progress);
Outcome readCensusHeaderLines(TextLineReader& lines, CensusHeader& header);
Outcome readMetricHeaderLines(TextLineReader& lines, MetricHeader& header);
Outcome readRecordLines(TextLineReader& lines, FieldLayout layout, const RecordSink& onRecord,
                        ReadProgress* progress);

// The document list: header fields, then one protocol number per line from line 3.
Outcome readDocumentList(const QString& path, DocumentListHeader& header, const ProtocolSink& onProtocol,
                         ReadProgress* progress);

// The census header, then the data file beside it (same name, extension .DAT).
Outcome readCensusData(const QString& headerPath, CensusHeader& header, const RecordSink& onUnit,
                       ReadProgress* progress);

// The polygons (<base>_DM.DAT), the plan sheets (<base>_SC.DAT) and the metric header
// (<base>_DM_PL.LIS), in that order.
Outcome readMetricData(const QString& polygonPath, MetricHeader& header, const RecordSink& onPolygon,
                       const RecordSink& onSheet, ReadProgress* progress);

}  // namespace pelorin
