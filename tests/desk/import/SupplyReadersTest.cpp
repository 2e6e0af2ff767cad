/*
 * Tests the readers for supply files: the fixed-column document list, the pipe-separated record
 * parser with its layouts, the census reader (a header list plus a data file beside it), and the
 * metric reader (polygons, sheets and a header list). Each test writes fixture bytes into a
 * per-test temporary directory through the fixture's write helper. It then calls a reader with
 * lambda sinks that collect or count rows, and checks the returned Outcome, the filled header and
 * the progress count. Failures a sink returns stop the read and come back unchanged, while the
 * reader's own failures end with the file path in parentheses.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "desk/core/import/SupplyReaders.h"

namespace pelorin {
namespace {

// Two header lines of a document list with the given count text at columns 58-65.
QByteArray listHeader(const QByteArray& count = "       2", const QByteArray& date = "15022023") {
  QByteArray first(24, ' ');
  first += " 2023/1 " + QByteArray(7, ' ') + "H501 " + "  ROMA CAPITALE  ";
  QByteArray second(20, ' ');
  // Offsets are zero-based: the date takes 20-27 and the count 57-64, so a count shorter than
  // eight characters, such as "  2", leaves a line that ends before column 65.
  second += date + QByteArray(29, ' ') + count;
  return first + "\r\n" + second + "\r\n";
}

// The protocol starts at offset 16; the first test shows nine characters are taken from there,
// keeping a trailing blank and dropping later columns.
QByteArray protocolLine(const QByteArray& protocol) { return QByteArray(16, ' ') + protocol; }

// Counts rowRead calls, so tests can compare it with the number of rows the sink received.
struct CountingProgress : ReadProgress {
  int rows = 0;
  void rowRead() override { ++rows; }
};

class SupplyReaders : public testing::Test {
 protected:
  // The QFile closes when it leaves scope, so the bytes are on disk before a reader opens the
  // returned path; a failed open only records a test failure and the path is still returned.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Always writes to S_DOC.LIS, overwriting any earlier list; a null header falls back to a
  // throwaway local.
  Outcome readList(const QByteArray& bytes, QStringList* protocols, DocumentListHeader* header = nullptr) {
    DocumentListHeader local;
    return readDocumentList(
        write(QStringLiteral("S_DOC.LIS"), bytes), header ? *header : local,
        [&](const QString& p) {
          protocols->append(p);
          return Outcome::success();
        },
        &progress_);
  }

  QTemporaryDir dir_;
  CountingProgress progress_;
};

TEST_F(SupplyReaders, DocumentListHeaderAndProtocols) {
  DocumentListHeader header;
  QStringList protocols;
  const QByteArray bytes = listHeader() + protocolLine("RM0000001") + "\r\n" + protocolLine("RM000002 ") +
                           "  trailing columns\r\n";
  ASSERT_TRUE(readList(bytes, &protocols, &header));
  EXPECT_EQ(header.periodoRif, QStringLiteral("2023/1"));
  EXPECT_EQ(header.codiceAmm, QStringLiteral("H501"));
  EXPECT_EQ(header.denominazione, QStringLiteral("ROMA CAPITALE"));
  EXPECT_EQ(header.dataEstrazione, QDate(2023, 2, 15));
  // "       2" gives 2, so leading blanks in the count are accepted.
  EXPECT_EQ(header.numDocumenti, 2);
  EXPECT_EQ(protocols, (QStringList{QStringLiteral("RM0000001"), QStringLiteral("RM000002 ")}));
  EXPECT_EQ(progress_.rows, 2);
}

TEST_F(SupplyReaders, DocumentListLinesEndAtLineFeedsToo) {
  QStringList protocols;
  QByteArray bytes = listHeader() + protocolLine("RM0000001") + "\n" + protocolLine("RM0000002") + "\n";
  bytes.replace("\r\n", "\n");
  ASSERT_TRUE(readList(bytes, &protocols));
  EXPECT_EQ(protocols.size(), 2);

  // An empty line read adds nothing; an empty piece before a line feed is a line.
  protocols.clear();
  ASSERT_TRUE(readList(listHeader() + "\r\n" + protocolLine("RM0000001") + "\n\n", &protocols));
  EXPECT_EQ(protocols, (QStringList{QStringLiteral("RM0000001"), QString()}));
}

TEST_F(SupplyReaders, DocumentListFailures) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"one line only", listHeader().left(listHeader().indexOf('\r'))},
      {"count with a trailing blank", listHeader("      2 ")},
      {"count not a number", listHeader("     two")},
      {"count blank", listHeader("        ")},
      {"bad date", listHeader("       2", "31022023")},
  };
  for (const auto& c : cases) {
    QStringList protocols;
    EXPECT_FALSE(readList(c.bytes, &protocols)) << c.name;
  }
  QStringList protocols;
  // Leading blanks pass where a trailing blank fails, and a header with no protocol lines reads
  // successfully with nothing sent to the sink.
  EXPECT_TRUE(readList(listHeader("  2"), &protocols)) << "leading blanks and a short line";
  EXPECT_TRUE(protocols.isEmpty());

  DocumentListHeader header;
  const QString missing = dir_.filePath(QStringLiteral("X_DOC.LIS"));
  // A null progress pointer is accepted here.
  const Outcome outcome = readDocumentList(
      missing, header, [](const QString&) { return Outcome::success(); }, nullptr);
  EXPECT_EQ(outcome.message, QStringLiteral("File %1 non trovato").arg(missing));
}

TEST_F(SupplyReaders, RecordsTakeTheirFieldsInOrder) {
  QVariantList values;
  ASSERT_TRUE(
      parseRecord("H501|A|123|RM0000001|15012023|1|A02|3|5,5|95|1234,56|x|extra|ignored|fields|and|more|"
                  "|||||||||||||||||||||||",
                  censusLayout(), values));
  // The values list is sized by the layout (34 for the census), however many fields the line
  // holds.
  ASSERT_EQ(values.size(), 34);
  EXPECT_EQ(values[0], QStringLiteral("H501"));
  EXPECT_EQ(values[2], 123);
  EXPECT_EQ(values[4], QDate(2023, 1, 15));
  EXPECT_DOUBLE_EQ(values[8].toDouble(), 5.5);
  EXPECT_DOUBLE_EQ(values[10].toDouble(), 1234.56);

  // Fewer fields than the layout: texts empty, numbers 0, provided the date is there.
  ASSERT_TRUE(parseRecord("H501| |x|RM0000001|15012023", censusLayout(), values));
  EXPECT_EQ(values[1], QStringLiteral(" "));
  // "x" in an integer field gives 0 rather than a failure, and the blank text in values[1] is kept
  // as " ".
  EXPECT_EQ(values[2], 0);
  EXPECT_EQ(values[8], 0.0);
  EXPECT_EQ(values[33], QString());

  // Extra fields after the last one read are ignored.
  ASSERT_TRUE(parseRecord("H501|A|1|P|15012023|P100|2|A4|200|more|fields", sheetLayout(), values));
  // The sheet layout has nine fields, so "more" and "fields" are never read.
  EXPECT_EQ(values.size(), 9);
  EXPECT_EQ(values[8], 200);

  // Both lines lack a parseable date, and that alone fails the record.
  EXPECT_FALSE(parseRecord("H501|A|1|P||1", polygonLayout(), values)) << "empty date";
  EXPECT_FALSE(parseRecord("", polygonLayout(), values)) << "empty line";
}

TEST_F(SupplyReaders, CensusHeaderThenDataBesideIt) {
  // The header file's first line gives the code, date and unit count; later fields and the second
  // line are ignored.
  const QString header =
      write(QStringLiteral("S_DC.LIS"), "H501|15022023|2|anything|else\r\nsecond line\r\n");
  // Only the header path is passed to the reader; it finds this data file beside it, written here
  // with a lowercase extension.
  write(QStringLiteral("S_DC.dat"), "H501|A|1|P1|15012023|1|A02|3|12,5\nH501|B|2|P1|15012023\n");
  CensusHeader read;
  QList<QVariantList> units;
  const Outcome outcome = readCensusData(
      header, read,
      [&](const QVariantList& v) {
        units.append(v);
        return Outcome::success();
      },
      &progress_);
  ASSERT_TRUE(outcome) << outcome.message.toStdString();
  EXPECT_EQ(read.codiceAmm, QStringLiteral("H501"));
  EXPECT_EQ(read.dataEstrazione, QDate(2023, 2, 15));
  EXPECT_EQ(read.numUiu, 2);
  ASSERT_EQ(units.size(), 2);  // a bare LF ends a record too
  EXPECT_DOUBLE_EQ(units[0][8].toDouble(), 12.5);
  EXPECT_EQ(progress_.rows, 2);
}

TEST_F(SupplyReaders, CensusFailures) {
  const QString header = dir_.filePath(QStringLiteral("S_DC.LIS"));
  const QString data = dir_.filePath(QStringLiteral("S_DC.DAT"));
  // Both files are removed first, so a case with no data bytes really has no data file.
  auto run = [&](const QByteArray& headerBytes, const QByteArray* dataBytes) {
    QFile::remove(header);
    QFile::remove(data);
    write(QStringLiteral("S_DC.LIS"), headerBytes);
    if (dataBytes) write(QStringLiteral("S_DC.DAT"), *dataBytes);
    CensusHeader read;
    return readCensusData(
        header, read, [](const QVariantList&) { return Outcome::success(); }, nullptr);
  };
  const QByteArray good = "H501|A|1|P1|15012023\r\n";
  EXPECT_TRUE(run("H501|15022023|1\r\n", &good));
  // Unlike the metric header, a blank or padded census count fails instead of becoming 0.
  EXPECT_FALSE(run("H501|15022023|\r\n", &good)) << "blank unit count";
  EXPECT_FALSE(run("H501|15022023| 1 \r\n", &good)) << "count with a trailing blank";
  EXPECT_FALSE(run("H501||1\r\n", &good)) << "no extraction date";
  EXPECT_FALSE(run("", &good)) << "empty header";
  const QByteArray extraLine = good + "\r\n";
  // The extra empty line becomes a record with no date, which fails like any record without one.
  EXPECT_FALSE(run("H501|15022023|1\r\n", &extraLine)) << "an extra empty line";
  const QByteArray extraLf = good + "\n";
  EXPECT_FALSE(run("H501|15022023|1\r\n", &extraLf)) << "an extra line feed";
  const QByteArray badDate = "H501|A|1|P1|32012023\r\n";
  EXPECT_FALSE(run("H501|15022023|1\r\n", &badDate)) << "impossible DATA_REG";
  const Outcome missing = run("H501|15022023|1\r\n", nullptr);
  // The message names the data file path, spelled S_DC.DAT as it was built above.
  EXPECT_EQ(missing.message, QStringLiteral("File %1 non trovato").arg(data));
}

TEST_F(SupplyReaders, MetricDataPolygonsSheetsAndHeader) {
  const QString polygons = write(QStringLiteral("S_DM.DAT"), "H501|A|1|P1|15012023|1|20|CAMERA|270|300\r\n");
  // The sheets file and the S_DM_PL.LIS header are found beside the polygons path, which is the
  // only path given.
  write(QStringLiteral("s_sc.dat"),
        "H501|A|1|P1|15012023|PLAN|1|A4|200\r\nH501|A|2|P1|15012023|PLAN|2|A4|200\r\n");
  write(QStringLiteral("S_DM_PL.LIS"), "H501|15022023||x| 3|4 |\r\n");
  MetricHeader header;
  // Preset to 99 so the test shows a blank count overwrites it with 0.
  header.numUiuDm = 99;
  int polygonRows = 0, sheetRows = 0;
  const Outcome outcome = readMetricData(
      polygons, header,
      [&](const QVariantList&) {
        ++polygonRows;
        return Outcome::success();
      },
      [&](const QVariantList&) {
        ++sheetRows;
        return Outcome::success();
      },
      nullptr);
  ASSERT_TRUE(outcome) << outcome.message.toStdString();
  EXPECT_EQ(polygonRows, 1);
  EXPECT_EQ(sheetRows, 2);
  EXPECT_EQ(header.codiceAmm, QStringLiteral("H501"));
  EXPECT_EQ(header.dataEstrazione, QDate(2023, 2, 15));
  // Counts that are blank or not numbers become 0 here.
  EXPECT_EQ(header.numUiuDm, 0);
  EXPECT_EQ(header.numUiuSc, 0);
  // From "||x| 3|4 |": blank gives 0, "x" gives 0, " 3" gives 3 (a leading blank is accepted), "4
  // " gives 0 (a trailing blank is not), and the last blank gives 0.
  EXPECT_EQ(header.numRecDm, 3);
  EXPECT_EQ(header.numRecSc, 0);
  EXPECT_EQ(header.numFilePl, 0);

  QFile::remove(dir_.filePath(QStringLiteral("S_DM_PL.LIS")));
  const Outcome missing = readMetricData(
      polygons, header, [](const QVariantList&) { return Outcome::success(); },
      [](const QVariantList&) { return Outcome::success(); }, nullptr);
  // With the polygons and sheets files still present, the missing header list alone fails the read
  // and is named in the message.
  EXPECT_EQ(missing.message,
            QStringLiteral("File %1 non trovato").arg(dir_.filePath(QStringLiteral("S_DM_PL.LIS"))));
}

TEST_F(SupplyReaders, ASinkFailureStopsTheRead) {
  const QString polygons =
      write(QStringLiteral("S_DM.DAT"), "H501|A|1|P1|15012023\r\nH501|A|2|P1|15012023\r\n");
  int rows = 0;
  MetricHeader header;
  const Outcome outcome = readMetricData(
      polygons, header,
      [&](const QVariantList&) {
        ++rows;
        return Outcome::failure(QStringLiteral("database"));
      },
      [](const QVariantList&) { return Outcome::success(); }, nullptr);
  EXPECT_FALSE(outcome);
  // The first refused row ends the read, so the second polygon never reaches the sink.
  EXPECT_EQ(rows, 1);
}

// A row the sink refuses (the archive's cause) comes back as the sink gave it: the list
// file it was read from is none of the clerk's business. The reader's own failure in the
// same file names it.
TEST_F(SupplyReaders, OnlyTheReadersOwnFailuresNameTheFile) {
  write(QStringLiteral("S_DOC.LIS"), listHeader() + protocolLine("RM0000001") + "\r\n");
  write(QStringLiteral("S_DC.LIS"), "H501|15022023|1\r\n");
  write(QStringLiteral("S_DC.DAT"), "H501|A|1|P1|15012023\r\n");
  write(QStringLiteral("S_DM.DAT"), "H501|A|1|P1|15012023\r\n");
  write(QStringLiteral("S_SC.DAT"), "H501|A|1|P1|15012023|PLAN|1|A4|200\r\n");
  write(QStringLiteral("S_DM_PL.LIS"), "H501|15022023\r\n");
  const QString refused = QStringLiteral("Errore dell'archivio: riga rifiutata.");
  enum Sink { None, Protocols, Units, Polygons, Sheets };
  // Chains the three readers in order and stops at the first failure, so the returned Outcome is
  // the first one that failed.
  const auto read = [&](Sink failing) {
    const auto sink = [&](Sink which) {
      // Only the chosen sink refuses; None makes every sink succeed.
      return which == failing ? Outcome::failure(refused) : Outcome::success();
    };
    DocumentListHeader doc;
    CensusHeader dc;
    MetricHeader pl;
    Outcome outcome = readDocumentList(
        dir_.filePath(QStringLiteral("S_DOC.LIS")), doc, [&](const QString&) { return sink(Protocols); },
        nullptr);
    if (outcome)
      outcome = readCensusData(
          dir_.filePath(QStringLiteral("S_DC.LIS")), dc, [&](const QVariantList&) { return sink(Units); },
          nullptr);
    if (outcome)
      outcome = readMetricData(
          dir_.filePath(QStringLiteral("S_DM.DAT")), pl, [&](const QVariantList&) { return sink(Polygons); },
          [&](const QVariantList&) { return sink(Sheets); }, nullptr);
    return outcome;
  };
  for (const Sink failing : {Protocols, Units, Polygons, Sheets}) {
    SCOPED_TRACE(failing);
    // The message equals the sink's text exactly, with no file path appended.
    EXPECT_EQ(read(failing).message, refused);
  }

  // The same rows, one of them a date that does not parse: the reader's failure.
  const struct {
    const char* file;
    QByteArray bytes;
  } broken[] = {
      {"S_DOC.LIS", listHeader("       2", "31022023") + protocolLine("RM0000001") + "\r\n"},
      {"S_DC.DAT", "H501|A|1|P1|32012023\r\n"},
      {"S_DM.DAT", "H501|A|1|P1|32012023\r\n"},
      {"S_SC.DAT", "H501|A|1|P1|32012023|PLAN|1|A4|200\r\n"},
  };
  for (const auto& b : broken) {
    SCOPED_TRACE(b.file);
    const QString file = dir_.filePath(QString::fromLatin1(b.file));
    // Keeps the current good contents so they can be restored after this iteration, and each run
    // then has exactly one broken file.
    const QByteArray good = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    write(QString::fromLatin1(b.file), b.bytes);
    const Outcome outcome = read(None);
    EXPECT_FALSE(outcome);
    // The reader's own failure ends with the broken file's full path in parentheses.
    EXPECT_TRUE(outcome.message.endsWith(QStringLiteral(" (%1)").arg(file))) << outcome.message.toStdString();
    write(QString::fromLatin1(b.file), good);
  }
  // After every file is restored, the whole chain succeeds again, which shows each restore put the
  // good bytes back.
  EXPECT_TRUE(read(None));
}

}  // namespace
}  // namespace pelorin
