#include "support/SupplyBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <zip.h>

namespace pelorin::test {

namespace {

constexpr char kCode[] = "H501";
constexpr char kExtraction[] = "15022023";
constexpr char kRegistered[] = "15012023";

// Puts `text` at column `column` (counted from 1), padding with blanks.
void place(QByteArray& line, int column, const QByteArray& text) {
  if (line.size() < column - 1 + text.size())
    line.append(QByteArray(column - 1 + text.size() - line.size(), ' '));
  line.replace(column - 1, text.size(), text);
}

QByteArray number(int value) { return QByteArray::number(value); }

}  // namespace

bool writeZip(const QString& path, const QList<ZipEntry>& entries, QString* error) {
  int code = 0;
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    if (zip) zip_discard(zip);
    return false;
  };
  if (!zip) return fail(QStringLiteral("zip_open %1: %2").arg(path).arg(code));
  for (const ZipEntry& entry : entries) {
    const QByteArray name = entry.name.toUtf8();
    zip_int64_t index = -1;
    if (entry.kind == ZipEntry::Kind::Folder) {
      index = zip_dir_add(zip, name.constData(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source =
          zip_source_buffer(zip, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
      if (!source) return fail(QString::fromUtf8(zip_strerror(zip)));
      index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) return fail(QString::fromUtf8(zip_strerror(zip)));
    if (entry.kind == ZipEntry::Kind::Link &&
        zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16) != 0)
      return fail(QString::fromUtf8(zip_strerror(zip)));
  }
  if (zip_close(zip) != 0) return fail(QString::fromUtf8(zip_strerror(zip)));
  return true;
}

ZipEntry* SupplyFiles::find(const QString& name) {
  for (QList<ZipEntry>* list : {&documents, &census, &metric, &plans})
    for (ZipEntry& entry : *list)
      if (entry.name == name) return &entry;
  return nullptr;
}

bool SupplyFiles::repackPlans(const QString& stun, QString* error) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plans.zip"));
  if (!writeZip(path, plans, error)) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString name = stun + QStringLiteral("_PL.zip");
  metric.removeIf([&](const ZipEntry& e) { return e.name == name; });
  metric.append({name, file.readAll()});
  return true;
}

SupplyBuilder::SupplyBuilder(SupplyShape shape) : shape_(std::move(shape)) {}

QString SupplyBuilder::protocol(int document) const {
  return QStringLiteral("RM%1").arg(document + 1, 7, 10, QLatin1Char('0'));
}

int SupplyBuilder::unitId(int document, int unit) const { return 100000 + document * 100 + unit; }

QString SupplyBuilder::planName(int document, int unit) const {
  return QStringLiteral("P%1").arg(unitId(document, unit));
}

QByteArray SupplyBuilder::documentList() const {
  QByteArray out;
  QByteArray first = "ELENCO DOCUMENTI ORVEL";
  place(first, 25, "01/2023");
  place(first, 33, "COMUNE");
  place(first, 40, kCode);
  place(first, 45, "ROMA");
  out += first + shape_.lineEnd;
  QByteArray second = "DATA ESTRAZIONE";
  place(second, 21, kExtraction);
  place(second, 40, "NUMERO DOCUMENTI");
  place(second, 58, QByteArray::number(shape_.documents).rightJustified(8, ' '));
  out += second + shape_.lineEnd;
  for (int d = 0; d < shape_.documents; ++d) {
    QByteArray line = QByteArray::number(d + 1).rightJustified(8, ' ');
    place(line, 17, protocol(d).toLatin1());
    place(line, 30, "DOCFA");
    out += line + shape_.lineEnd;
  }
  return out;
}

QByteArray SupplyBuilder::censusHeader() const {
  return QByteArray(kCode) + '|' + kExtraction + '|' + number(unitCount()) + shape_.lineEnd;
}

QByteArray SupplyBuilder::censusLine(int d, int u) const {
  const QList<QByteArray> fields{kCode,
                                 u % 2 ? "" : "B",
                                 number(unitId(d, u)),
                                 protocol(d).toLatin1(),
                                 kRegistered,
                                 "1",
                                 "A02",
                                 "3",
                                 "5,5",
                                 "95",
                                 "1234,56",
                                 "",
                                 "",
                                 "A",
                                 "B",
                                 "7",
                                 "",
                                 "T",
                                 "1",
                                 "",
                                 "",
                                 "",
                                 "0012",
                                 "00345",
                                 "0000",
                                 QByteArray::number(u + 1).rightJustified(4, '0'),
                                 "",
                                 "N",
                                 "VIA",
                                 "DELL\x92"
                                 "ARCO DI SAN NICOL\xD2",
                                 "12",
                                 "",
                                 "",
                                 "N"};
  return fields.join('|');
}

QByteArray SupplyBuilder::censusData() const {
  QByteArray out;
  for (int d = 0; d < shape_.documents; ++d)
    for (int u = 0; u < shape_.unitsPerDocument; ++u) out += censusLine(d, u) + shape_.lineEnd;
  return out;
}

QByteArray SupplyBuilder::polygons() const {
  QByteArray out;
  for (int d = 0; d < shape_.documents; ++d)
    for (int u = 0; u < shape_.unitsPerDocument; ++u)
      for (int p = 0; p < shape_.polygonsPerUnit; ++p)
        out += QByteArray(kCode) + "|A|" + number(unitId(d, u)) + '|' + protocol(d).toLatin1() + '|' +
               kRegistered + '|' + number(p + 1) + '|' + number(20 + p) + "|CAMERA|270|300" + shape_.lineEnd;
  return out;
}

QByteArray SupplyBuilder::sheets() const {
  QByteArray out;
  for (int d = 0; d < shape_.documents; ++d)
    for (int u = 0; u < shape_.unitsPerDocument; ++u)
      out += QByteArray(kCode) + "|A|" + number(unitId(d, u)) + '|' + protocol(d).toLatin1() + '|' +
             kRegistered + '|' + planName(d, u).toLatin1() + "|1|A4|200" + shape_.lineEnd;
  return out;
}

QByteArray SupplyBuilder::metricHeader() const {
  const int units = unitCount();
  return QByteArray(kCode) + '|' + kExtraction + '|' + number(units) + '|' + number(units) + '|' +
         number(units * shape_.polygonsPerUnit) + '|' + number(units) + '|' + number(units) + shape_.lineEnd;
}

QByteArray SupplyBuilder::planTiff() {
  static const QByteArray tiff = [] {
    QImage image(64, 48, QImage::Format_Mono);
    image.fill(1);
    for (int i = 0; i < 48; ++i) image.setPixel(i, i, 0);
    image.setDotsPerMeterX(7874);  // 200 dpi
    image.setDotsPerMeterY(7874);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.write(image);
    return bytes;
  }();
  return tiff;
}

SupplyFiles SupplyBuilder::files() const {
  SupplyFiles files;
  const QString stun = shape_.stun;
  files.documents.append({stun + QStringLiteral("_DOC.LIS"), documentList()});
  for (int d = 0; d < shape_.documents; ++d) {
    QByteArray header = "0" + QByteArray::number(d % 1000).rightJustified(3, '0') + "001A0010000000A";
    header = header.leftJustified(350, ' ');
    files.documents.append({protocol(d) + QStringLiteral(".dat"), header + "\r\n"});
  }
  files.census.append({stun + QStringLiteral("_DC.LIS"), censusHeader()});
  files.census.append({stun + QStringLiteral("_DC.DAT"), censusData()});
  files.metric.append({stun + QStringLiteral("_DM.DAT"), polygons()});
  files.metric.append({stun + QStringLiteral("_SC.DAT"), sheets()});
  files.metric.append({stun + QStringLiteral("_DM_PL.LIS"), metricHeader()});
  for (int d = 0; d < shape_.documents; ++d)
    for (int u = 0; u < shape_.unitsPerDocument; ++u)
      files.plans.append({planName(d, u) + QStringLiteral(".001"), planTiff()});
  files.repackPlans(stun);
  return files;
}

bool SupplyBuilder::write(const QString& folder, const QString& stun, const SupplyFiles& files,
                          int censusParts, QString* error) {
  const QString base = QDir(folder).filePath(stun);
  if (!writeZip(base + QStringLiteral("_40_1.zip"), files.documents, error)) return false;
  if (!writeZip(base + QStringLiteral("_42_1.zip"), files.metric, error)) return false;
  if (censusParts <= 1) return writeZip(base + QStringLiteral("_41_1.zip"), files.census, error);
  QList<QList<ZipEntry>> parts(censusParts);
  for (qsizetype i = 0; i < files.census.size(); ++i) parts[i % censusParts].append(files.census[i]);
  for (int n = 0; n < censusParts; ++n)
    if (!writeZip(base + QStringLiteral("_41_1_%1.zip").arg(n + 1), parts[n], error)) return false;
  return true;
}

}  // namespace pelorin::test
