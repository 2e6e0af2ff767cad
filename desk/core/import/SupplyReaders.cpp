/*
 * Reads a supply's files: the document list by fixed columns, and the census and metric files as
 * delimited fields laid out by the arrays below. Each reader finds its file without regard to
 * case, turns each line into values, hands each record to a sink and counts progress after the
 * sink accepts it. A failure of the reader itself gets the file's name appended, but a sink's
 * refusal does not. Text is converted from CP1252 and refused when it holds a NUL byte.
 */
#include "desk/core/import/SupplyReaders.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "common/FileNames.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

using K = FieldKind;

// Column order of a census data line: parseRecord takes fields in exactly this order, so moving an
// entry changes which column each value lands in, and the array's size must equal the entries.
constexpr std::array<FieldSpec, 34> kCensus{{
    {"COD_AMM", K::Text},       {"SEZIONE_AMM", K::Text}, {"ID_IMMOBILE", K::Integer},
    {"PROTOCOLLO", K::Text},    {"DATA_REG", K::Date},    {"ZONA", K::Text},
    {"CATEGORIA", K::Text},     {"CLASSE", K::Text},      {"CONSISTENZA", K::Number},
    {"SUPERFICIE", K::Integer}, {"RENDITA", K::Number},   {"PART_SPECIALE", K::Text},
    {"LOTTO", K::Text},         {"EDIFICIO", K::Text},    {"SCALA", K::Text},
    {"INT1", K::Text},          {"INT2", K::Text},        {"PIANO1", K::Text},
    {"PIANO2", K::Text},        {"PIANO3", K::Text},      {"PIANO4", K::Text},
    {"SEZIONE", K::Text},       {"FOGLIO", K::Text},      {"NUMERO", K::Text},
    {"DENOMINATORE", K::Text},  {"SUBALTERNO", K::Text},  {"EDIFICIALITA", K::Text},
    {"FLAG_GRAFFATI", K::Text}, {"TOPONIMO", K::Text},    {"INDIRIZZO", K::Text},
    {"CIV1", K::Text},          {"CIV2", K::Text},        {"CIV3", K::Text},
    {"FLAG_ULT_IND", K::Text},
}};

constexpr std::array<FieldSpec, 10> kPolygon{{
    {"COD_AMM", K::Text},
    {"SEZIONE_AMM", K::Text},
    {"ID_IMMOBILE", K::Integer},
    {"PROTOCOLLO", K::Text},
    {"DATA_REG", K::Date},
    {"PROG_POLIGONO", K::Integer},
    {"SUPERFICIE", K::Integer},
    {"AMBIENTE", K::Text},
    {"ALTEZZA", K::Integer},
    {"ALTEZZA_MAX", K::Integer},
}};

constexpr std::array<FieldSpec, 9> kSheet{{
    {"CODICE_AMM", K::Text},
    {"SEZIONE_AMM", K::Text},
    {"ID_IMMOBILE", K::Integer},
    {"PROTOCOLLO", K::Text},
    {"DATA_REG", K::Date},
    {"NOME_FILE_PLAN", K::Text},
    {"NUM_SCHEDA", K::Integer},
    {"FORMATO", K::Text},
    {"SCALA", K::Integer},
}};

// The metric header's seven fields; readMetricHeaderLines reads them back by index 0 to 6 in this
// order.
constexpr std::array<FieldSpec, 7> kMetricHeader{{
    {"PL_CODICE_AMM", K::Text},
    {"PL_DATA_ESTRAZIONE", K::Date},
    {"PL_NUMUIU_DM", K::Integer},
    {"PL_NUMUIU_SC", K::Integer},
    {"PL_NUMREC_DM", K::Integer},
    {"PL_NUMREC_SC", K::Integer},
    {"PL_NUMFILE_PL", K::Integer},
}};

// A text holding a NUL byte is no text the server stores: the supply is refused on either
// archive, so that both hold the same rows.
Outcome plainText(std::string_view text, const QString& field) {
  if (text.find('\0') == std::string_view::npos) return Outcome::success();
  return Outcome::failure(QStringLiteral("Carattere nullo non ammesso nel campo %1").arg(field));
}

// Census and metric files end lines at CR or LF; the document list is opened with CR only and
// splits at LF itself.
constexpr auto kPipeLines = TextLineReader::LineEnds::CarriageReturnOrLineFeed;

Outcome openLines(TextLineReader& lines, const QString& path, QString* found) {
  *found = existingFileNoCase(path);
  if (found->isEmpty()) return Outcome::failure(missingFileText(path));
  if (!lines.openFile(*found))
    return Outcome::failure(
        QStringLiteral("Impossibile leggere il file %1: %2").arg(*found, systemErrorText(lines.error())));
  return Outcome::success();
}

// A read that failed, with the system's reason.
Outcome readFailure(const TextLineReader& lines, const QString& what) {
  // A failed read that reported no error number is told as EIO, so the message always carries a
  // reason.
  return Outcome::failure(what + QStringLiteral(": ") +
                          systemErrorText(lines.error() != 0 ? lines.error() : EIO));
}

// Whether the sink gave back the last failure: the archive refusing a row is not the
// file's fault, and its cause is told without the file's name.
template <typename Sink>
Sink watched(const Sink& sink, bool& sinkFailed) {
  // The lambda holds references to the sink and the flag, so it must not outlive them; each call
  // overwrites the flag, so after a failed read it tells whether the call that stopped the read
  // was the sink's.
  return [&sink, &sinkFailed](const auto& value) {
    Outcome outcome = sink(value);
    sinkFailed = !outcome;
    return outcome;
  };
}

// The reader's own failure names the file it read.
Outcome withFile(Outcome outcome, const QString& path, bool sinkFailed = false) {
  // Only the reader's own failures get the path, e.g. "Elenco documenti incompleto (/x/LIST)".
  if (!outcome.ok && !sinkFailed) outcome.message += QStringLiteral(" (%1)").arg(path);
  return outcome;
}

}  // namespace

FieldLayout censusLayout() { return kCensus; }
FieldLayout polygonLayout() { return kPolygon; }
FieldLayout sheetLayout() { return kSheet; }
FieldLayout metricHeaderLayout() { return kMetricHeader; }

Outcome parseRecord(std::string_view line, FieldLayout layout, QVariantList& values) {
  // The list is refilled on every call, so readRecordLines reuses one list for all lines; a
  // failure leaves the fields read so far in it.
  values.clear();
  values.reserve(qsizetype(layout.size()));
  for (const FieldSpec& field : layout) {
    switch (field.kind) {
      case FieldKind::Text: {
        const std::string_view text = nextField(line);
        if (Outcome plain = plainText(text, QString::fromLatin1(field.column)); !plain) return plain;
        values.append(fromCp1252(text));
        break;
      }
      // Integer and number fields have no failure path here; only a NUL in text or a bad date
      // stops the record.
      case FieldKind::Integer: values.append(nextFieldInt(line)); break;
      case FieldKind::Number: values.append(nextFieldFloat(line)); break;
      case FieldKind::Date: {
        const std::string_view text = nextField(line);
        const auto date = parseDateDMY(text);
        if (!date)
          return Outcome::failure(QStringLiteral("Data non valida nel campo %1: \"%2\"")
                                      .arg(QString::fromLatin1(field.column), fromCp1252(text)));
        values.append(*date);
        break;
      }
    }
  }
  return Outcome::success();
}

QString existingFileNoCase(const QString& path) {
  // The lookup goes through std::filesystem with Qt's local encoding both ways; a directory with
  // the name counts as missing.
  const auto found = common::findNoCase(std::filesystem::path(QFile::encodeName(path).toStdString()));
  if (!found || !std::filesystem::is_regular_file(*found)) return {};
  return QFile::decodeName(QByteArray::fromStdString(found->string()));
}

QString missingFileText(const QString& path) { return QStringLiteral("File %1 non trovato").arg(path); }

Outcome readDocumentListLines(TextLineReader& lines, DocumentListHeader& header,
                              const ProtocolSink& onProtocol, ReadProgress* progress) {
  int listed = 0;  // lines of the list so far
  auto take = [&](std::string_view line) -> Outcome {
    ++listed;
    // The first line is the header: period, code and name are cut from fixed columns as columns()
    // counts them and trimmed of blanks.
    if (listed == 1) {
      const std::string_view period = trimBlanks(columns(line, 25, 31));
      const std::string_view code = trimBlanks(columns(line, 40, 43));
      const std::string_view name = trimBlanks(columns(line, 45, 94));
      for (const auto& [text, field] :
           {std::pair(period, "DOC_PERIODO_RIF"), std::pair(code, "DOC_CODICE_AMM"),
            std::pair(name, "DOC_DENOMINAZIONE")})
        if (Outcome plain = plainText(text, QString::fromLatin1(field)); !plain) return plain;
      header.periodoRif = fromCp1252(period);
      header.codiceAmm = fromCp1252(code);
      header.denominazione = fromCp1252(name);
      return Outcome::success();
    }
    // The second line holds the extraction date and the count of documents, each of which must
    // parse or the list fails.
    if (listed == 2) {
      const auto date = parseDateDMY(columns(line, 21, 28));
      if (!date)
        return Outcome::failure(QStringLiteral("Data di estrazione non valida nell'elenco documenti"));
      header.dataEstrazione = *date;
      const auto count = parseInteger(columns(line, 58, 65));
      if (!count)
        return Outcome::failure(QStringLiteral("Numero di documenti non valido nell'elenco documenti"));
      header.numDocumenti = *count;
      return Outcome::success();
    }
    // Every later line is one protocol, taken from its columns 17 to 25.
    Outcome outcome = onProtocol(fromCp1252(columns(line, 17, 25)));
    if (outcome && progress) progress->rowRead();
    return outcome;
  };

  std::string read;
  while (lines.next(read)) {
    // The list also ends its lines at every line feed; an empty line read adds nothing,
    // an empty piece before a line feed does.
    std::string_view left(read);
    while (!left.empty()) {
      const size_t lf = left.find('\n');
      Outcome outcome = take(lf == std::string_view::npos ? left : left.substr(0, lf));
      if (!outcome) return outcome;
      // A piece without a line feed ends the line read; after a final line feed nothing is left,
      // so "a\n" gives one piece and "a\nb" two.
      if (lf == std::string_view::npos) break;
      left.remove_prefix(lf + 1);
    }
  }
  if (lines.failed()) return readFailure(lines, QStringLiteral("Errore di lettura dell'elenco documenti"));
  // Fewer than two lines means the header was never filled; both header lines with no protocol
  // still succeed.
  if (listed < 2) return Outcome::failure(QStringLiteral("Elenco documenti incompleto"));
  return Outcome::success();
}

Outcome readCensusHeaderLines(TextLineReader& lines, CensusHeader& header) {
  std::string first;
  // Only the first line is read; the rest of the header file is never looked at.
  lines.next(first);
  if (lines.failed()) return readFailure(lines, QStringLiteral("Errore di lettura della testata"));
  std::string_view line(first);
  const std::string_view code = nextField(line);
  if (Outcome plain = plainText(code, QStringLiteral("COD_AMM")); !plain) return plain;
  header.codiceAmm = fromCp1252(code);
  const std::string_view dateText = nextField(line);
  const auto date = parseDateDMY(dateText);
  if (!date) return Outcome::failure(QStringLiteral("Data di estrazione non valida nella testata"));
  header.dataEstrazione = *date;
  const auto count = parseInteger(nextField(line));
  if (!count) return Outcome::failure(QStringLiteral("Numero di unità non valido nella testata"));
  header.numUiu = *count;
  return Outcome::success();
}

Outcome readMetricHeaderLines(TextLineReader& lines, MetricHeader& header) {
  std::string first;
  lines.next(first);
  if (lines.failed()) return readFailure(lines, QStringLiteral("Errore di lettura della testata"));
  QVariantList values;
  // parseRecord checks the seven fields in kMetricHeader's order; the values are then read back by
  // index.
  Outcome outcome = parseRecord(first, metricHeaderLayout(), values);
  if (!outcome) return outcome;
  header.codiceAmm = values[0].toString();
  header.dataEstrazione = values[1].toDate();
  header.numUiuDm = values[2].toInt();
  header.numUiuSc = values[3].toInt();
  header.numRecDm = values[4].toInt();
  header.numRecSc = values[5].toInt();
  header.numFilePl = values[6].toInt();
  return Outcome::success();
}

Outcome readRecordLines(TextLineReader& lines, FieldLayout layout, const RecordSink& onRecord,
                        ReadProgress* progress) {
  std::string line;
  QVariantList values;
  // number counts lines read so far, so a parse failure names that line and a read failure names
  // the next, number + 1.
  int number = 0;
  while (lines.next(line)) {
    ++number;
    Outcome outcome = parseRecord(line, layout, values);
    if (!outcome) {
      outcome.message += QStringLiteral(", riga %1").arg(number);
      return outcome;
    }
    outcome = onRecord(values);
    if (!outcome) return outcome;
    if (progress) progress->rowRead();
  }
  if (lines.failed()) return readFailure(lines, QStringLiteral("Errore di lettura, riga %1").arg(number + 1));
  return Outcome::success();
}

Outcome readDocumentList(const QString& path, DocumentListHeader& header, const ProtocolSink& onProtocol,
                         ReadProgress* progress) {
  // CR only: readDocumentListLines splits each piece at line feeds itself.
  TextLineReader lines(TextLineReader::LineEnds::CarriageReturn);
  QString found;
  if (Outcome opened = openLines(lines, path, &found); !opened) return opened;
  bool sinkFailed = false;
  Outcome read = readDocumentListLines(lines, header, watched(onProtocol, sinkFailed), progress);
  return withFile(read, found, sinkFailed);
}

Outcome readCensusData(const QString& headerPath, CensusHeader& header, const RecordSink& onUnit,
                       ReadProgress* progress) {
  {
    TextLineReader lines(kPipeLines);
    QString found;
    if (Outcome opened = openLines(lines, headerPath, &found); !opened) return opened;
    if (Outcome read = readCensusHeaderLines(lines, header); !read) return withFile(read, found);
  }
  // Drops the header path's last four characters and adds ".DAT"; openLines looks the result up
  // again without regard to case.
  const QString dataPath = headerPath.left(headerPath.size() - 4) + QStringLiteral(".DAT");
  TextLineReader lines(kPipeLines);
  QString found;
  if (Outcome opened = openLines(lines, dataPath, &found); !opened) return opened;
  bool sinkFailed = false;
  Outcome read = readRecordLines(lines, censusLayout(), watched(onUnit, sinkFailed), progress);
  return withFile(read, found, sinkFailed);
}

Outcome readMetricData(const QString& polygonPath, MetricHeader& header, const RecordSink& onPolygon,
                       const RecordSink& onSheet, ReadProgress* progress) {
  // Drops the last seven characters, so for "X_DM.DAT" the base is "X" and the sheet and header
  // files are "X_SC.DAT" and "X_DM_PL.LIS".
  const QString base = polygonPath.left(polygonPath.size() - 7);
  const struct {
    QString path;
    FieldLayout layout;
    const RecordSink& sink;
  } files[] = {
      {polygonPath, polygonLayout(), onPolygon},
      {base + QStringLiteral("_SC.DAT"), sheetLayout(), onSheet},
  };
  // Polygons are read to the end before sheets are opened; the first failure stops the rest, and
  // the header is read only after both data files.
  for (const auto& file : files) {
    TextLineReader lines(kPipeLines);
    QString found;
    if (Outcome opened = openLines(lines, file.path, &found); !opened) return opened;
    bool sinkFailed = false;
    Outcome read = readRecordLines(lines, file.layout, watched(file.sink, sinkFailed), progress);
    if (!read) return withFile(read, found, sinkFailed);
  }
  TextLineReader lines(kPipeLines);
  QString found;
  if (Outcome opened = openLines(lines, base + QStringLiteral("_DM_PL.LIS"), &found); !opened) return opened;
  return withFile(readMetricHeaderLines(lines, header), found);
}

}  // namespace pelorin
