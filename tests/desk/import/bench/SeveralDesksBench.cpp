// Several desks importing different supplies at once into one server archive, against one
// desk importing the same supplies in turn: two and four supplies, each desk a process of
// its own (desk_start_child) on one program folder. The time runs from the word that sets
// the imports off to the last one's end; the medians and their ratio (at once / in turn)
// are printed: below 1 the server lets the imports overlap.
//
//   several_desks_bench [documents per supply] [runs]
//
// Needs the test run's server: `bash scripts/test-archive-server.sh start <build folder>`
// first (and stop after).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/DeskProcess.h"
#include "support/SupplyBuilder.h"
#include "support/TestServer.h"

namespace {

using pelorin::test::DeskProcess;
using pelorin::test::TestServer;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

QString stunOf(int supply) { return QStringLiteral("H501_2023%1").arg(supply + 1, 2, 10, QLatin1Char('0')); }

// The supplies' zips: each in a folder of its own, and all of them in "tutte".
bool writeSupplies(const QString& root, int count, int documents) {
  for (int i = 0; i < count; ++i) {
    pelorin::test::SupplyShape shape;
    shape.stun = stunOf(i);
    shape.documents = documents;
    const pelorin::test::SupplyFiles files = pelorin::test::SupplyBuilder(shape).files();
    for (const QString& folder : {stunOf(i), QStringLiteral("tutte")}) {
      const QString path = QDir(root).filePath(folder);
      QString error;
      if (!QDir().mkpath(path) || !pelorin::test::SupplyBuilder::write(path, shape.stun, files, 1, &error)) {
        std::fprintf(stderr, "supply not written: %s\n", qPrintable(error));
        return false;
      }
    }
  }
  return true;
}

// Seconds from setting the imports off to the end of the last: one desk per folder of
// `folders`, all on one fresh archive. Negative when an import failed.
double importAtOnce(const QString& supplies, const QStringList& folders) {
  TestServer server;
  QTemporaryDir program;
  if (!server.ok() || !server.makeArchive() || !program.isValid()) return -1;
  QFile ini(QDir(program.path()).filePath(QStringLiteral("PELORIN.INI")));
  if (!ini.open(QIODevice::WriteOnly)) return -1;
  ini.write("[ENTE]\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n[ARCHIVIO]\r\nSERVIZIO=" +
            TestServer::service().toUtf8() + "\r\n");
  ini.close();
  std::vector<std::unique_ptr<DeskProcess>> desks;
  for (qsizetype i = 0; i < folders.size(); ++i) {
    desks.push_back(
        std::make_unique<DeskProcess>(QStringLiteral(DESK_START_CHILD), QStringList{program.path()}));
    if (!desks.back()->ready()) return -1;
  }
  QElapsedTimer timer;
  timer.start();
  for (qsizetype i = 0; i < folders.size(); ++i)
    desks[size_t(i)]->tell("importa " + QDir(supplies).filePath(folders[i]).toUtf8());
  for (const auto& desk : desks)
    if (!desk->says("fatto") || desk->output().contains(QLatin1String("errore"))) {
      std::fprintf(stderr, "%s\n", qPrintable(desk->output()));
      return -1;
    }
  const double seconds = double(timer.nsecsElapsed()) / 1e9;
  for (const auto& desk : desks) desk->end();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int documents = argc > 1 ? std::atoi(argv[1]) : 500;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir supplies;
  if (documents <= 0 || runs <= 0 || !writeSupplies(supplies.path(), 4, documents)) return 1;
  std::printf("%d documents of 2 units per supply, %d runs (medians)\n", documents, runs);
  for (const int count : {2, 4}) {
    QStringList own;
    for (int i = 0; i < count; ++i) own << stunOf(i);
    // One desk, all of them in turn: its folder holds only the first `count`.
    const QString turnFolder = QStringLiteral("in-turno-%1").arg(count);
    QDir(supplies.path()).mkpath(turnFolder);
    for (const QString& stun : own)
      for (const QString& name : QDir(QDir(supplies.path()).filePath(stun)).entryList(QDir::Files))
        QFile::copy(QDir(supplies.path()).filePath(stun + u'/' + name),
                    QDir(supplies.path()).filePath(turnFolder + u'/' + name));
    std::vector<double> inTurn, atOnce;
    for (int run = 0; run < runs; ++run) {
      inTurn.push_back(importAtOnce(supplies.path(), {turnFolder}));
      atOnce.push_back(importAtOnce(supplies.path(), own));
      if (inTurn.back() < 0 || atOnce.back() < 0) {
        std::fprintf(stderr, "an import failed\n");
        return 1;
      }
    }
    const double turn = median(inTurn), once = median(atOnce);
    std::printf("%d supplies: one desk in turn %.2f s, %d desks at once %.2f s, ratio %.2f\n", count, turn,
                count, once, once / turn);
  }
  return 0;
}
