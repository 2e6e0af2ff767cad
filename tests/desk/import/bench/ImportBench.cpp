// Imports a generated supply (by default 5,000 documents with 4 units each) into a fresh
// archive and reports documents per second and the peak memory of the process.
//
//   supply_import_bench [documents] [units per document]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "SupplyBuilder.h"
#include "desk/core/SupplyImport.h"
#include "support/TestArchive.h"

namespace {

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("LC_ALL", "it_IT.UTF-8");  // the generated numbers carry a decimal comma
  const int documents = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int units = argc > 2 ? std::atoi(argv[2]) : 4;
  if (documents <= 0 || units <= 0 || units > 99) {
    std::fprintf(stderr, "uso: %s [documenti] [unità per documento, 1-99]\n", argv[0]);
    return 2;
  }

  pelorin::test::TestArchive archive;
  if (!archive.ok()) {
    std::fprintf(stderr, "archivio: %s\n", qPrintable(archive.error()));
    return 1;
  }
  QTemporaryDir incoming;
  pelorin::test::SupplyShape shape;
  shape.documents = documents;
  shape.unitsPerDocument = units;
  QElapsedTimer clock;
  clock.start();
  const pelorin::test::SupplyBuilder builder(shape);
  QString error;
  if (!pelorin::test::SupplyBuilder::write(incoming.path(), shape.stun, builder.files(), 1, &error)) {
    std::fprintf(stderr, "fornitura: %s\n", qPrintable(error));
    return 1;
  }
  const double generated = double(clock.elapsed()) / 1000.0;
  const long peakBefore = peakKilobytes();

  pelorin::SupplyImport import(archive.context());
  clock.restart();
  const auto results = import.importSupplies(incoming.path(), {{shape.stun + QStringLiteral("_40_1.zip"), true}}, nullptr);
  const double seconds = double(clock.elapsed()) / 1000.0;
  if (results != QList<pelorin::SupplyResult>{pelorin::SupplyResult::Imported}) {
    std::fprintf(stderr, "importazione non riuscita: %s\n", qPrintable(import.lastError()));
    return 1;
  }

  const int unitRows = archive.count(QStringLiteral("UIU"));
  std::printf("documenti %d, unità %d, poligoni %d, schede %d\n", archive.count(QStringLiteral("ORVEL")), unitRows,
              archive.count(QStringLiteral("DM")), archive.count(QStringLiteral("SC")));
  std::printf("fornitura generata in %.2f s\n", generated);
  std::printf("importazione: %.2f s, %.0f documenti/s, %.0f unità/s\n", seconds, documents / seconds,
              unitRows / seconds);
  std::printf("memoria di picco: %.1f MB (%.1f MB prima dell'importazione)\n", peakKilobytes() / 1024.0,
              peakBefore / 1024.0);
  return 0;
}
