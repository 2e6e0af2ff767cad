#pragma once
// Supplies made from scratch for the import tests and the benchmark: the files of the
// three packages, built by rule from a few numbers, and zips written with libzip
// (including entries no real packer should write).

#include <QByteArray>
#include <QList>
#include <QString>

namespace pelorin::test {

struct ZipEntry {
  enum class Kind { File, Folder, Link };
  QString name;
  QByteArray data;  // a link's target for Kind::Link
  Kind kind = Kind::File;
};

// Writes a new zip at `path` (deflated entries); false with `error` on failure.
bool writeZip(const QString& path, const QList<ZipEntry>& entries, QString* error = nullptr);

struct SupplyShape {
  QString stun = QStringLiteral("H501_202301");
  int documents = 2;
  int unitsPerDocument = 2;
  int polygonsPerUnit = 2;
  QByteArray lineEnd = "\r\n";
};

// The contents of one supply; the test may change any entry before writing it.
struct SupplyFiles {
  QList<ZipEntry> documents;  // _40_1: the document list and the document data files
  QList<ZipEntry> census;     // _41_1: census header and data
  QList<ZipEntry> metric;     // _42_1: polygons, plan sheets, metric header, plan zip
  QList<ZipEntry> plans;      // the plan zip's entries (already packed into `metric`)

  ZipEntry* find(const QString& name);  // in any of the four lists
  // Packs `plans` again into the metric package's plan zip.
  bool repackPlans(const QString& stun, QString* error = nullptr);
};

class SupplyBuilder {
 public:
  explicit SupplyBuilder(SupplyShape shape);

  const SupplyShape& shape() const { return shape_; }
  QString protocol(int document) const;      // 9 characters
  int unitId(int document, int unit) const;  // ID_IMMOBILE
  QString planName(int document, int unit) const;
  int unitCount() const { return shape_.documents * shape_.unitsPerDocument; }

  QByteArray documentList() const;
  QByteArray censusHeader() const;
  QByteArray censusData() const;
  QByteArray censusLine(int document, int unit) const;
  QByteArray polygons() const;
  QByteArray sheets() const;
  QByteArray metricHeader() const;
  static QByteArray planTiff();  // a small 1-bit TIFF

  SupplyFiles files() const;

  // Writes the three packages into `folder` as <STUN>_40_1.zip, _41_1.zip and _42_1.zip;
  // a package given `parts` > 1 is written as <STUN>_4x_1_1.zip ... _N.zip instead,
  // its entries dealt out in turn.
  static bool write(const QString& folder, const QString& stun, const SupplyFiles& files, int censusParts = 1,
                    QString* error = nullptr);

 private:
  SupplyShape shape_;
};

}  // namespace pelorin::test
