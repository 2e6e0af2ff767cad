// Imports a generated supply (by default 5,000 documents with 4 units each: 20,000
// units, 40,000 polygons, 25,000 files) into a fresh archive, side by side with a C
// reference on the same zips: one that writes the same files, one that only inflates.
// Runs are interleaved; the medians and their ratios are printed, and the peak memory
// of the first import (before any reference ran).
//
//   supply_import_bench [documents] [units per document] [runs] [--dump FILE] [--solo]
//   supply_import_bench --full [documents] [units per document] [runs] [--archive DOCUMENTS]
//   supply_import_bench --server [documents] [units per document] [runs]
//
// --solo runs the import alone (for a profiler).
// --dump writes every row the import added (values quoted as SQLite holds them, the
// program folder replaced by <P>) to compare the archive before and after a change.
// --full times the import on the desk's path (DM and SC opened with repair, then the
// supply), the first import since the start done, into an empty archive and into one
// already holding --archive documents (by default 10,000 into 100,000, the large
// archive's rows copied from the same supply), and prints full against empty.
// --server times the import into a server archive (a fresh database each run, on the
// test server of this build folder, started here if it is not running) against the C
// program supply_copy_reference, which unpacks the same zips and loads the same rows
// through libpq's COPY into the same schema, with the files written and only inflated,
// and against the import into the file; interleaved runs, medians and ratios.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/import/SupplyImport.h"
#include "support/BenchServer.h"
#include "support/SupplyBuilder.h"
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
    if (!rows.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(quoted.join(QStringLiteral(" || '|' || ")), QLatin1String(table))))
      return false;
    out.write(QByteArray("== ") + table + '\n');
    while (rows.next())
      out.write(rows.value(0).toString().replace(archive.programFolder(), QStringLiteral("<P>")).toUtf8() +
                '\n');
  }
  return out.error() == QFileDevice::NoError;
}

// Copies of the rows of supply 1 (ORVEL, UIU, DM, SC) under new supplies until the
// archive holds `documents` documents.
bool fillArchive(pelorin::test::TestArchive& archive, int documents) {
  QSqlDatabase db = archive.db();
  const int perSupply = archive.count(QStringLiteral("ORVEL"));
  pelorin::ArchiveTransaction filling(db);
  if (perSupply <= 0 || !filling.begin()) return false;
  for (int supply = 1; (supply + 1) * perSupply <= documents; ++supply) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO PACCHETTI (STUN) VALUES (?)"));
    query.addBindValue(QStringLiteral("H501_19%1").arg(supply, 4, 10, QLatin1Char('0')));
    if (!query.exec()) return false;
    const QVariant id = query.lastInsertId();
    for (const char* table : {"ORVEL", "UIU", "DM", "SC"}) {
      QSqlQuery info(db);
      info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
      QStringList columns, values;
      while (info.next()) {
        if (info.value(5).toInt() != 0) continue;  // the key: new rows take new ones
        const QString column = info.value(1).toString();
        columns.append(column);
        values.append(column == QLatin1String("ID_PACCHETTO") ? QStringLiteral("?") : column);
      }
      QSqlQuery copy(db);
      copy.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE ID_PACCHETTO = 1")
                       .arg(QLatin1String(table), columns.join(u','), values.join(u',')));
      copy.addBindValue(id);
      if (!copy.exec()) return false;
    }
  }
  return filling.commit() == pelorin::ArchiveWrite::Done;
}

// The import on the desk's path into an empty archive and into a large one, each after
// a first import since the start; medians of interleaved runs.
int fullAgainstEmpty(int documents, int units, int runs, int archiveDocuments) {
  QTemporaryDir incoming;
  pelorin::test::SupplyShape first, timed;
  first.stun = QStringLiteral("H501_202212");
  first.documents = 1;
  timed.documents = documents;
  timed.unitsPerDocument = units;
  QString error;
  for (const pelorin::test::SupplyShape& shape : {first, timed}) {
    if (!pelorin::test::SupplyBuilder::write(incoming.path(), shape.stun,
                                             pelorin::test::SupplyBuilder(shape).files(), 1, &error)) {
      std::fprintf(stderr, "fornitura: %s\n", qPrintable(error));
      return 1;
    }
  }
  const auto importAsTheDesk = [&](pelorin::test::TestArchive& archive,
                                   const pelorin::test::SupplyShape& shape, double* opening) {
    pelorin::SupplyImport import(archive.context());
    QElapsedTimer clock;
    clock.start();
    const pelorin::Outcome opened = import.openTables();
    if (opening) *opening = double(clock.nsecsElapsed()) / 1e9;
    const bool done = opened && import.importSupplies(
                                    incoming.path(), {{shape.stun + QStringLiteral("_40_1.zip"), true}},
                                    nullptr) == QList<pelorin::SupplyResult>{pelorin::SupplyResult::Imported};
    if (!done)
      std::fprintf(stderr, "importazione non riuscita: %s\n",
                   qPrintable(opened ? import.lastError() : opened.message));
    return done;
  };

  // The large archive, made once and copied for every run.
  QTemporaryDir kept;
  const QString large = kept.filePath(QStringLiteral("archivio.db"));
  {
    pelorin::test::TestArchive archive;
    if (!archive.ok() || !importAsTheDesk(archive, timed, nullptr) ||
        !fillArchive(archive, archiveDocuments)) {
      std::fprintf(stderr, "archivio grande non disponibile\n");
      return 1;
    }
    std::printf("archivio grande: documenti %d, unità %d, poligoni %d, schede %d\n",
                archive.count(QStringLiteral("ORVEL")), archive.count(QStringLiteral("UIU")),
                archive.count(QStringLiteral("DM")), archive.count(QStringLiteral("SC")));
    // The timed supply is imported anew in every run.
    QSqlQuery rename(archive.db());
    if (!rename.exec(QStringLiteral("UPDATE PACCHETTI SET STUN = 'H501_190000' WHERE ID_PACCHETTO = 1")))
      return 1;
    archive.archive().close();
    if (!QFile::copy(archive.context().paths.archiveFile(), large)) return 1;
  }

  std::vector<double> times[2], openings[2];
  for (int run = 0; run < runs; ++run) {
    for (const bool full : {false, true}) {
      pelorin::test::TestArchive archive;
      if (!archive.ok()) return 1;
      if (full) {
        const QString file = archive.context().paths.archiveFile();
        archive.archive().close();
        if (!QFile::remove(file) || !QFile::copy(large, file) || !archive.archive().open()) return 1;
      }
      if (!importAsTheDesk(archive, first, nullptr)) return 1;
      double opening = 0;
      QElapsedTimer clock;
      clock.start();
      if (!importAsTheDesk(archive, timed, &opening)) return 1;
      times[full].push_back(double(clock.nsecsElapsed()) / 1e9);
      openings[full].push_back(opening);
    }
  }
  const double empty = median(times[0]), full = median(times[1]);
  std::printf(
      "importazione di %d documenti come al banco (DM e SC aperti, poi la fornitura), dopo una prima "
      "importazione; mediane di %d ripetizioni alternate:\n",
      documents, runs);
  std::printf("  archivio vuoto   %.3f s (apertura DM e SC %.3f s)\n", empty, median(openings[0]));
  std::printf("  archivio grande  %.3f s (apertura DM e SC %.3f s)\n", full, median(openings[1]));
  std::printf("  grande contro vuoto: rapporto %.2f (obiettivo al massimo 1,20)\n", full / empty);
  return 0;
}

// The import of the supply in `incoming` into a fresh archive of `kind`: seconds, or a
// negative number when it failed.
double timedImport(pelorin::ArchiveKind kind, const QString& incoming, const QString& stun,
                   bool printCounts) {
  pelorin::test::TestArchive archive(kind);
  if (!archive.ok()) {
    std::fprintf(stderr, "archivio: %s\n", qPrintable(archive.error()));
    return -1;
  }
  pelorin::SupplyImport import(archive.context());
  QElapsedTimer clock;
  clock.start();
  const auto results = import.importSupplies(incoming, {{stun + QStringLiteral("_40_1.zip"), true}}, nullptr);
  const double seconds = double(clock.nsecsElapsed()) / 1e9;
  if (results != QList<pelorin::SupplyResult>{pelorin::SupplyResult::Imported}) {
    std::fprintf(stderr, "importazione non riuscita: %s\n", qPrintable(import.lastError()));
    return -1;
  }
  if (printCounts)
    std::printf("%s: documenti %d, unità %d, poligoni %d, schede %d\n",
                kind == pelorin::ArchiveKind::Server ? "server" : "file",
                archive.count(QStringLiteral("ORVEL")), archive.count(QStringLiteral("UIU")),
                archive.count(QStringLiteral("DM")), archive.count(QStringLiteral("SC")));
  return seconds;
}

// The C program into a fresh server database: its own seconds, from its connection to
// its commit; negative when it failed.
double timedReference(const QString& incoming, const QString& stun, bool writeFiles) {
  pelorin::test::TestArchive archive(pelorin::ArchiveKind::Server);  // its database and service
  if (!archive.ok()) return -1;
  QDir().mkpath(archive.context().paths.forniture());
  QStringList arguments{QStringLiteral("service=") + pelorin::test::TestServer::service(), incoming, stun,
                        archive.context().paths.supplyFolder(stun)};
  if (!writeFiles) arguments << QStringLiteral("--senza-file");
  QProcess reference;
  reference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  reference.start(QStringLiteral(SUPPLY_COPY_REFERENCE), arguments);
  if (!reference.waitForFinished(-1) || reference.exitCode() != 0) return -1;
  const QByteArray out = reference.readAllStandardOutput().trimmed();
  return out.startsWith("secondi=") ? out.mid(8).toDouble() : -1;
}

int serverAgainstReference(int documents, int units, int runs) {
  const pelorin::test::BenchServer server;
  if (!server.ok()) {
    std::fprintf(stderr, "%s\n", qPrintable(server.error()));
    return 1;
  }
  QTemporaryDir incoming;
  pelorin::test::SupplyShape shape;
  shape.documents = documents;
  shape.unitsPerDocument = units;
  QString error;
  if (!pelorin::test::SupplyBuilder::write(incoming.path(), shape.stun,
                                           pelorin::test::SupplyBuilder(shape).files(), 1, &error)) {
    std::fprintf(stderr, "fornitura: %s\n", qPrintable(error));
    return 1;
  }
  std::vector<double> onServer, onFile, withFiles, inflateOnly;
  for (int run = 0; run < runs; ++run) {
    const double serverTime =
        timedImport(pelorin::ArchiveKind::Server, incoming.path(), shape.stun, run == 0);
    const double fileTime = timedImport(pelorin::ArchiveKind::File, incoming.path(), shape.stun, run == 0);
    const double files = timedReference(incoming.path(), shape.stun, true);
    const double inflate = timedReference(incoming.path(), shape.stun, false);
    if (serverTime < 0 || fileTime < 0 || files < 0 || inflate < 0) {
      std::fprintf(stderr, "ripetizione %d non riuscita\n", run + 1);
      return 1;
    }
    onServer.push_back(serverTime);
    onFile.push_back(fileTime);
    withFiles.push_back(files);
    inflateOnly.push_back(inflate);
  }
  const double mServer = median(onServer), mFile = median(onFile), mFiles = median(withFiles),
               mInflate = median(inflateOnly);
  std::printf("importazione nel server, mediane di %d ripetizioni alternate:\n", runs);
  std::printf("  importazione nel server      %.3f s (%.0f unità/s)\n", mServer, documents * units / mServer);
  std::printf(
      "  programma C (COPY), con i file        %.3f s  -> rapporto %.2f (obiettivo al massimo 1,30)\n",
      mFiles, mServer / mFiles);
  std::printf("  programma C (COPY), solo inflate      %.3f s  -> rapporto %.2f\n", mInflate,
              mServer / mInflate);
  std::printf("  importazione nel file        %.3f s  -> server contro file: rapporto %.2f\n", mFile,
              mServer / mFile);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("LC_ALL", "it_IT.UTF-8");
  std::vector<const char*> numbers;
  QString dump;
  bool solo = false, full = false, server = false;
  int archiveDocuments = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--solo") == 0)
      solo = true;
    else if (std::strcmp(argv[i], "--full") == 0)
      full = true;
    else if (std::strcmp(argv[i], "--server") == 0)
      server = true;
    else if (std::strcmp(argv[i], "--archive") == 0 && i + 1 < argc)
      archiveDocuments = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc)
      dump = QString::fromLocal8Bit(argv[++i]);
    else
      numbers.push_back(argv[i]);
  }
  const int documents = numbers.size() > 0 ? std::atoi(numbers[0]) : full ? 10000 : 5000;
  const int units = numbers.size() > 1 ? std::atoi(numbers[1]) : 4;
  const int runs = numbers.size() > 2 ? std::atoi(numbers[2]) : 5;
  if (archiveDocuments == 0) archiveDocuments = 10 * documents;
  if (documents <= 0 || units <= 0 || units > 99 || runs <= 0 || archiveDocuments < documents) {
    std::fprintf(stderr,
                 "uso: %s [documenti] [unità per documento, 1-99] [ripetizioni] [--dump FILE] [--solo]\n"
                 "     %s --full [documenti] [unità per documento] [ripetizioni] [--archive DOCUMENTI]\n"
                 "     %s --server [documenti] [unità per documento] [ripetizioni]\n",
                 argv[0], argv[0], argv[0]);
    return 2;
  }
  if (full) return fullAgainstEmpty(documents, units, runs, archiveDocuments);
  if (server) return serverAgainstReference(documents, units, runs);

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
        std::printf("documenti %d, unità %d, poligoni %d, schede %d\n",
                    archive.count(QStringLiteral("ORVEL")), archive.count(QStringLiteral("UIU")),
                    archive.count(QStringLiteral("DM")), archive.count(QStringLiteral("SC")));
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
      if (!archive.ok() || sqlite3_open(QFile::encodeName(archive.context().paths.archiveFile()).constData(),
                                        &db) != SQLITE_OK) {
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
    std::printf("importazione: mediana %.3f s di %d; memoria: picco %.1f MB, %.1f MB prima\n", median(ours),
                runs, peakAfterFirst / 1024.0, peakBefore / 1024.0);
    return 0;
  }
  const double mOurs = median(ours), mFiles = median(withFiles), mInflate = median(inflateOnly);
  std::printf("mediane di %d ripetizioni alternate:\n", runs);
  std::printf("  importazione               %.3f s (%.0f unità/s)\n", mOurs, documents * units / mOurs);
  std::printf("  riferimento C, con i file  %.3f s  -> rapporto %.2f\n", mFiles, mOurs / mFiles);
  std::printf("  riferimento C, solo inflate e insert %.3f s  -> rapporto %.2f\n", mInflate,
              mOurs / mInflate);
  std::printf("memoria: picco %.1f MB durante la prima importazione, %.1f MB prima\n",
              peakAfterFirst / 1024.0, peakBefore / 1024.0);
  return 0;
}
