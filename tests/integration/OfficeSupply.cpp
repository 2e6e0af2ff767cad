/*
 * Builds every file of the test supply in memory and hands them to SupplyBuilder to be packed into
 * folder. The two document data files are assembled from fixed-column records made by
 * RecordBuilder. The document list, census, polygon and sheet files are all derived from the one
 * kUnitsOfSupply table, so unit ids, protocols and counts agree across files. writeSupply gathers
 * everything into a SupplyFiles, repacks the plans, then writes. Names with letters beyond ASCII
 * pass through cp1252 before they are placed in a record.
 */
#include "OfficeSupply.h"

#include <QByteArrayList>
#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "common/Cp1252.h"
#include "engine/support/RecordBuilder.h"
#include "support/SupplyBuilder.h"

namespace pelorin::test::office {

namespace {

using testsupport::listRecord;
using testsupport::RecordBuilder;

// The engine's register keys Reggio nell'Emilia by its province office and number.
constexpr char kRegisterCode[] = "H8033";
// Written after DATA ESTRAZIONE in the document list, and as the second field of the _DC.LIS and
// _DM_PL.LIS lines.
constexpr char kExtraction[] = "05042024";

// toStdString yields UTF-8, which utf8ToCp1252 turns into single Windows-1252 bytes, so the Ò of
// kAddress takes one column in a fixed-width record.
std::string cp1252(const QString& text) { return common::utf8ToCp1252(text.toStdString()); }
// Same conversion as cp1252, wrapped as QByteArray for place and for the census field list.
QByteArray bytes(const QString& text) { return QByteArray::fromStdString(cp1252(text)); }

// Every record, including the last, ends in CRLF. An empty vector gives an empty array.
QByteArray records(const std::vector<std::string>& recs) {
  QByteArray out;
  for (const std::string& r : recs) out += QByteArray::fromStdString(r) + "\r\n";
  return out;
}

// The type '7' record shared by both documents. The variation adds column 327 to the builder
// returned here.
RecordBuilder technician(const char* code, const char* model) {
  return RecordBuilder()
      .key(code, model, 'M', "001")
      .type('7')
      .at(17, "ROSSI")
      .at(41, "MARIO")
      .at(61, "REGGIO NELL'EMILIA")
      .at(86, "RE")
      .at(88, "VIA ROMA")
      .at(123, "3")
      .at(128, "42121")
      .at(133, "FERRARI")
      .at(157, "GIULIA")
      .at(177, "FRRGLI80C41H223T")
      .at(193, "03")
      .at(195, "01877")
      .at(200, "RE");
}

// Puts `text` at `column` (counted from 1), padding with blanks.
void place(QByteArray& line, int column, const QByteArray& text) {
  // Pads only when the line is too short. For example, "ELENCO DOCUMENTI ORVEL" has 22 bytes, and
  // placing "03/2024" at column 25 needs 24 + 7 = 31, so 9 blanks are appended first.
  if (line.size() < column - 1 + text.size())
    line.append(QByteArray(column - 1 + text.size() - line.size(), ' '));
  // Replacing the same number of bytes overwrites in place without shifting the rest, so a later
  // place at a lower column never moves text already placed.
  line.replace(column - 1, text.size(), text);
}

QByteArray documentList() {
  QByteArray first = "ELENCO DOCUMENTI ORVEL";
  place(first, 25, kPeriod.toLatin1());
  place(first, 33, "COMUNE");
  place(first, 40, kBelfiore.toLatin1());
  // The register name goes through bytes rather than toLatin1, so it is encoded the same way as
  // the other Windows-1252 text.
  place(first, 45, bytes(kRegisterName));
  QByteArray second = "DATA ESTRAZIONE";
  place(second, 21, kExtraction);
  place(second, 40, "NUMERO DOCUMENTI");
  // The count is a fixed, right-aligned literal. It agrees with the two protocols listed by the
  // loop below only because both are written by hand.
  place(second, 58, "       2");
  QByteArray out = first + "\r\n" + second + "\r\n";
  int n = 0;
  for (const QString& protocol : {kNewBuilding, kVariation}) {
    // The running number is right-justified to 8 columns, so it reads "       1", then "       2",
    // before the protocol at column 17.
    QByteArray line = QByteArray::number(++n).rightJustified(8, ' ');
    place(line, 17, protocol.toLatin1());
    place(line, 30, "DOCFA");
    out += line + "\r\n";
  }
  return out;
}

// One census unit. Its id ties together the census line, its polygons, its sheet (PL<id>) and its
// plan file PL<id>.001.
struct Unit {
  int id;
  QString protocol;
  const char* category;
  const char* foglio;
  const char* numero;
  const char* subalterno;
  QString address;
  const char* civic;
};

// The first two rows are the new building's units on the same foglio and numero, with subalterni
// 0001 and 0002. They match the U 001 and U 002 records of newBuildingDocument. The third row
// matches the variation's single unit.
const Unit kUnitsOfSupply[kUnits] = {
    {5001, kNewBuilding, "A02", "0012", "00345", "0001", kAddress, "12"},
    {5002, kNewBuilding, "C06", "0012", "00345", "0002", kAddress, "12"},
    {5101, kVariation, "A03", "0020", "00077", "0004", QStringLiteral("VIA EMILIA ALL'ANGELO"), "5"},
};

QByteArray censusData() {
  QByteArray out;
  for (const Unit& u : kUnitsOfSupply) {
    // Each unit gives 34 pipe-separated fields, where an empty entry yields two adjacent pipes.
    // address.mid(4) drops the leading "VIA ", because "VIA" is its own field just before it.
    const QByteArrayList fields{kBelfiore.toLatin1(),
                                "",
                                QByteArray::number(u.id),
                                u.protocol.toLatin1(),
                                "28032024",
                                "1",
                                u.category,
                                "2",
                                "6",
                                "95",
                                "650",
                                "",
                                "",
                                "",
                                "A",
                                "3",
                                "",
                                "1",
                                "",
                                "",
                                "",
                                "",
                                u.foglio,
                                u.numero,
                                "0000",
                                u.subalterno,
                                "",
                                "N",
                                "VIA",
                                bytes(u.address.mid(4)),
                                u.civic,
                                "",
                                "",
                                "N"};
    // join adds no leading or trailing pipe. CRLF ends each unit's line.
    out += fields.join('|') + "\r\n";
  }
  return out;
}

QByteArray polygons() {
  QByteArray out;
  // kPolygonsPerUnit lines per unit, 6 in all. Polygon p carries 14 + p, so 15 and then 16.
  for (const Unit& u : kUnitsOfSupply)
    for (int p = 1; p <= kPolygonsPerUnit; ++p)
      out += kBelfiore.toLatin1() + "||" + QByteArray::number(u.id) + '|' + u.protocol.toLatin1() +
             "|28032024|" + QByteArray::number(p) + '|' + QByteArray::number(14 + p) +
             "|VANO PRINCIPALE|270|0\r\n";
  return out;
}

QByteArray sheets() {
  QByteArray out;
  // One line per unit, naming the sheet PL<id>, the same stem as the plan file that writeSupply
  // adds for that unit.
  for (const Unit& u : kUnitsOfSupply)
    out += kBelfiore.toLatin1() + "||" + QByteArray::number(u.id) + '|' + u.protocol.toLatin1() +
           "|28032024|PL" + QByteArray::number(u.id) + "|1|A4|200\r\n";
  return out;
}

}  // namespace

QByteArray newBuildingDocument() {
  // Every record of this document shares the key pair "101"/"001". The header, two parties, two
  // units with their type '4' and '5' list records, and the type '8' and '9' records follow in
  // this order, and the technician closes the document.
  const char* c = "101";
  const char* m = "001";
  const std::vector<std::string> recs{
      RecordBuilder()
          .key(c, m, 'A', "001")
          .type('A')
          .at(17, "15022024")
          .at(25, "NC ")
          .at(28, "00012345")
          .at(36, "10012024")
          .at(71, "0")
          .at(72, "0")
          .at(74, "0")
          .at(76, "002")
          .at(91, "002")
          .at(94, "001")
          .at(97, "001")
          .at(100, "002")
          .at(248, "0")
          .at(334, kRegisterCode),
      RecordBuilder()
          .key(c, m, 'I', "001")
          .type('2')
          .at(24, "BERTOLINI")
          .at(74, "ANNA")
          .at(124, "REGGIO NELL'EMILIA")
          .at(149, "RE")
          .at(151, "12051975")
          .at(159, "F")
          .at(160, "BRTNNA75E52H223S")
          .at(178, "C")
          .at(179, "002")
          .at(232, "000000001")
          .at(241, "000002")
          .at(249, "01 "),
      RecordBuilder()
          .key(c, m, 'I', "002")
          .type('2')
          .at(24, "EDILIZIA EMILIANA SRL")
          .at(124, "REGGIO NELL'EMILIA")
          .at(149, "RE")
          .at(165, "01234567890")
          .at(179, "000")
          .at(232, "000000001")
          .at(241, "000002")
          .at(249, "01 "),
      RecordBuilder()
          .key(c, m, 'U', "001")
          .type('3')
          .at(24, "C")
          .at(28, "0012")
          .at(32, "00345")
          .at(37, "0000")
          .at(41, "0001")
          .at(45, cp1252(kAddress))
          .at(95, "000012")
          .at(113, "T")
          .at(162, "A02")
          .at(165, "02")
          .at(167, "    6.0")
          .at(174, "00095")
          .at(179, "0000065000"),
      listRecord(c, m, "001", '4').at(17, "   0012003460000    "),
      listRecord(c, m, "001", '5').at(17, "C   00120034500000003"),
      RecordBuilder()
          .key(c, m, 'U', "002")
          .type('3')
          .at(24, "C")
          .at(28, "0012")
          .at(32, "00345")
          .at(37, "0000")
          .at(41, "0002")
          .at(45, cp1252(kAddress))
          .at(95, "000012")
          .at(113, "S1")
          .at(162, "C06")
          .at(165, "02")
          .at(167, "   18.0"),
      listRecord(c, m, "002", '5').at(17, "C   00120034500000003"),
      RecordBuilder().key(c, m, 'D', "001").type('8').at(17, "   00120034500000003T   "),
      RecordBuilder()
          .key(c, m, 'N', "001")
          .type('9')
          .at(17, "COSTITUZIONE DI DUE UNITA' IN NUOVO FABBRICATO")
          .at(85, "001002BONACINI LUCA       H223RE004512IST120124000087150124")
          .at(144, "000"),
      technician(c, m),
  };
  // Records are joined with CRLF, as the document list and census files are.
  return records(recs);
}

QByteArray variationDocument() {
  // The variation uses its own key pair "102"/"000", with one party and one unit whose address
  // stays ASCII.
  const char* c = "102";
  const char* m = "000";
  const std::vector<std::string> recs{
      RecordBuilder()
          .key(c, m, 'A', "001")
          .type('A')
          .at(17, "20022024")
          .at(25, "VAR")
          .at(56, "1")
          .at(59, "1")
          .at(71, "0")
          .at(72, "0")
          .at(74, "0")
          .at(85, "001")
          .at(88, "001")
          .at(97, "000")
          .at(248, "0")
          .at(334, kRegisterCode),
      RecordBuilder()
          .key(c, m, 'I', "001")
          .type('2')
          .at(24, "CATELLANI")
          .at(74, "PIETRO")
          .at(124, "SCANDIANO")
          .at(149, "RE")
          .at(151, "03031961")
          .at(159, "M")
          .at(160, "CTLPTR61C03I496Y")
          .at(179, "000")
          .at(249, "01 "),
      RecordBuilder()
          .key(c, m, 'U', "001")
          .type('3')
          .at(24, "V")
          .at(28, "0020")
          .at(32, "00077")
          .at(37, "0000")
          .at(41, "0004")
          .at(45, "VIA EMILIA ALL'ANGELO")
          .at(95, "000005")
          .at(113, "1")
          .at(162, "A03"),
      RecordBuilder().key(c, m, 'N', "001").type('9').at(17, "DIVERSA DISTRIBUZIONE DEGLI SPAZI INTERNI"),
      technician(c, m).at(327, "1"),
  };
  return records(recs);
}

// Returns false as soon as repackPlans or write fails, leaving error to them.
bool writeSupply(const QString& folder, QString* error) {
  SupplyFiles files;
  files.documents = {{kStun + QStringLiteral("_DOC.LIS"), documentList()},
                     {kNewBuilding + QStringLiteral(".dat"), newBuildingDocument()},
                     // Packed on Windows, where the case of a name does not matter.
                     {kVariation + QStringLiteral(".DAT"), variationDocument()}};
  // With kUnits = 3, the _DM_PL.LIS line reads "H223|05042024|3|3|6|3|3", where 6 is 3 units times
  // 2 polygons.
  const QByteArray unitCount = QByteArray::number(kUnits);
  files.census = {{kStun + QStringLiteral("_DC.LIS"),
                   kBelfiore.toLatin1() + '|' + kExtraction + '|' + unitCount + "\r\n"},
                  {kStun + QStringLiteral("_DC.DAT"), censusData()}};
  files.metric = {
      {kStun + QStringLiteral("_DM.DAT"), polygons()},
      {kStun + QStringLiteral("_SC.DAT"), sheets()},
      {kStun + QStringLiteral("_DM_PL.LIS"),
       kBelfiore.toLatin1() + '|' + kExtraction + '|' + unitCount + '|' + unitCount + '|' +
           QByteArray::number(kUnits * kPolygonsPerUnit) + '|' + unitCount + '|' + unitCount + "\r\n"}};
  // One plan per unit, named PL5001.001, PL5002.001 and PL5101.001, each holding the same TIFF
  // from SupplyBuilder::planTiff.
  for (const Unit& u : kUnitsOfSupply)
    files.plans.append({QStringLiteral("PL%1.001").arg(u.id), SupplyBuilder::planTiff()});
  // Plans must be repacked under kStun before write packs the supply.
  if (!files.repackPlans(kStun, error)) return false;
  return SupplyBuilder::write(folder, kStun, files, 2, error);
}

}  // namespace pelorin::test::office
