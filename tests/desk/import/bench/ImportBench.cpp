// Imports a generated supply (by default 5,000 documents with 4 units each: 20,000
// units, 40,000 polygons, 25,000 files) into a fresh archive, side by side with a C
// reference on the same zips: one that writes the same files, one that only inflates.
// Runs are interleaved; the medians and their ratios are printed, and the peak memory
// of the first import (before any reference ran).
//
//   supply_import_bench [documents] [units per document] [runs] [--dump FILE] [--solo]
//
// --solo runs the import alone (for a profiler).
// --dump writes every row the import added (values quoted as SQLite holds them, the
// program folder replaced by <P>) to compare the archive before and after a change.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CReference.h"
#include "SupplyBuilder.h"
#include "desk/core/SupplyImport.h"
#include "support/TestArchive.h"

namespace {

// A size line of /proc/self/status in kB: VmRSS now, VmHWM the peak, which forgetPeak()
// starts again from the current size (the supply's generation must not hide what the
// import needs).
long statusKilobytes(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
  return -1;
}

void forgetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool dumpRows(pelorin::test::TestArchive& archive, const QString& path) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  for (const char* table : {"PACCHETTI", "ORVEL", "UIU", "DM", "SC"}) {
    QSqlQuery columns(archive.db());
    columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
    QStringList quoted;
    while (columns.next()) quoted.append(QStringLiteral("quote(%1)").arg(columns.value(1).toString()));
    QSqlQuery rows(archive.db());
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted.join(QStringLiteral(" || '|' || ")),
                                                                          QLatin1String(table))))
      return false;
    out.write(QByteArray("== ") + table + '\n');
    while (rows.next())
      out.write(rows.value(0).toString().replace(archive.programFolder(), QStringLiteral("<P>")).toUtf8() + '\n');
  }
  return out.error() == QFileDevice::NoError;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("LC_ALL", "it_IT.UTF-8");
  std::vector<const char*> numbers;
  QString dump;
  bool solo = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--solo") == 0)
      solo = true;
    else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc)
      dump = QString::fromLocal8Bit(argv[++i]);
    else
      numbers.push_back(argv[i]);
  }
  const int documents = numbers.size() > 0 ? std::atoi(numbers[0]) : 5000;
  const int units = numbers.size() > 1 ? std::atoi(numbers[1]) : 4;
  const int runs = numbers.size() > 2 ? std::atoi(numbers[2]) : 5;
  if (documents <= 0 || units <= 0 || units > 99 || runs <= 0) {
    std::fprintf(stderr, "uso: %s [documenti] [unità per documento, 1-99] [ripetizioni] [--dump FILE] [--solo]\n", argv[0]);
    return 2;
  }

  QTemporaryDir incoming;
  pelorin::test::SupplyShape shape;
  shape.documents = documents;
  shape.unitsPerDocument = units;
  QString error;
  {
    const pelorin::test::SupplyBuilder builder(shape);
    if (!pelorin::test::SupplyBuilder::write(incoming.path(), shape.stun, builder.files(), 1, &error)) {
      std::fprintf(stderr, "fornitura: %s\n", qPrintable(error));
      return 1;
    }
  }
  forgetPeak();
  const long peakBefore = statusKilobytes("VmRSS");
  long peakAfterFirst = 0;
  const QByteArray incomingPath = QFile::encodeName(incoming.path());
  const QByteArray stun = shape.stun.toLatin1();

  std::vector<double> ours, withFiles, inflateOnly;
  for (int run = 0; run < runs; ++run) {
    {
      pelorin::test::TestArchive archive;
      if (!archive.ok()) {
        std::fprintf(stderr, "archivio: %s\n", qPrintable(archive.error()));
        return 1;
      }
      pelorin::SupplyImport import(archive.context());
      QElapsedTimer clock;
      clock.start();
      const auto results =
          import.importSupplies(incoming.path(), {{shape.stun + QStringLiteral("_40_1.zip"), true}}, nullptr);
      ours.push_back(double(clock.nsecsElapsed()) / 1e9);
      if (results != QList<pelorin::SupplyResult>{pelorin::SupplyResult::Imported}) {
        std::fprintf(stderr, "importazione non riuscita: %s\n", qPrintable(import.lastError()));
        return 1;
      }
      if (run == 0) {
        peakAfterFirst = statusKilobytes("VmHWM");
        std::printf("documenti %d, unità %d, poligoni %d, schede %d\n", archive.count(QStringLiteral("ORVEL")),
                    archive.count(QStringLiteral("UIU")), archive.count(QStringLiteral("DM")),
                    archive.count(QStringLiteral("SC")));
        if (!dump.isEmpty() && !dumpRows(archive, dump)) {
          std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(dump));
          return 1;
        }
      }
    }
    if (solo) continue;
    for (const bool writeFiles : {true, false}) {
      pelorin::test::TestArchive archive;
      sqlite3* db = nullptr;
      if (!archive.ok() ||
          sqlite3_open(QFile::encodeName(archive.context().paths.archiveFile()).constData(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "archivio di riferimento non disponibile\n");
        return 1;
      }
      const QByteArray forniture = QFile::encodeName(archive.context().paths.forniture());
      const QByteArray folder = QFile::encodeName(archive.context().paths.supplyFolder(shape.stun));
      ::mkdir(forniture.constData(), 0777);
      std::string why;
      QElapsedTimer clock;
      clock.start();
      const bool done = pelorin::bench::referenceImport(
          db, {incomingPath.constData(), stun.constData(), folder.constData(), writeFiles}, &why);
      (writeFiles ? withFiles : inflateOnly).push_back(double(clock.nsecsElapsed()) / 1e9);
      sqlite3_close(db);
      if (!done) {
        std::fprintf(stderr, "riferimento non riuscito: %s\n", why.c_str());
        return 1;
      }
    }
  }

  if (solo) {
    std::printf("importazione: mediana %.3f s di %d; memoria: picco %.1f MB, %.1f MB prima\n", median(ours), runs,
                peakAfterFirst / 1024.0, peakBefore / 1024.0);
    return 0;
  }
  const double mOurs = median(ours), mFiles = median(withFiles), mInflate = median(inflateOnly);
  std::printf("mediane di %d ripetizioni alternate:\n", runs);
  std::printf("  importazione               %.3f s (%.0f unità/s)\n", mOurs, documents * units / mOurs);
  std::printf("  riferimento C, con i file  %.3f s  -> rapporto %.2f\n", mFiles, mOurs / mFiles);
  std::printf("  riferimento C, solo inflate e insert %.3f s  -> rapporto %.2f\n", mInflate, mOurs / mInflate);
  std::printf("memoria: picco %.1f MB durante la prima importazione, %.1f MB prima\n", peakAfterFirst / 1024.0,
              peakBefore / 1024.0);
  return 0;
}
