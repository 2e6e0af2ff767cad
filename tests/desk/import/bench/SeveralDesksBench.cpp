// Several desks importing different supplies at once into one server archive, against one
// desk importing the same supplies in turn: two and four supplies, each desk a process of
// its own (desk_start_child) on one program folder. The time runs from the word that sets
// the imports off to the last one's end; the medians and their ratio (at once / in turn)
// are printed: below 1 the server lets the imports overlap.
//
//   several_desks_bench [documents per supply] [runs] [--waits]
//
// --waits adds what the server says of the desks' sessions (ServerWaits.h): the shares of
// their states and wait events, and its WAL counters per run. PELORIN_BENCH_WRAP, when
// set, is a command each desk is started under (a profiler, strace), "%d" in it replaced
// by the number of desks and the desk's own: "perf record -g -o /tmp/desk.%d".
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
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ServerWaits.h"
#include "support/DeskProcess.h"
#include "support/SupplyBuilder.h"
#include "support/TestServer.h"

namespace {

using pelorin::test::DeskProcess;
using pelorin::test::ServerWaits;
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

// What the server said of the desks' sessions over the runs (--waits).
struct Observed {
  QMap<QString, qint64> samples;
  ServerWaits::Wal wal;
  double seconds = 0;
  int runs = 0;
};

// The server's process of each desk.
QList<int> sessionsOf(const std::vector<std::unique_ptr<DeskProcess>>& desks) {
  QList<int> pids;
  for (const auto& desk : desks) {
    const QString said = desk->act("sessione");
    const qsizetype at = said.indexOf(QLatin1String("sessione "));
    if (at >= 0) pids << said.mid(at + 9).section(u'\n', 0, 0).trimmed().toInt();
  }
  return pids;
}

// Seconds from setting the imports off to the end of the last: one desk per folder of
// `folders`, all on one fresh archive. Negative when an import failed. With `observed`,
// the server's view of the desks is added to it.
double importAtOnce(const QString& supplies, const QStringList& folders, Observed* observed) {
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
    QStringList under = qEnvironmentVariable("PELORIN_BENCH_WRAP").split(u' ', Qt::SkipEmptyParts);
    for (QString& word : under)
      word.replace(QStringLiteral("%d"), QStringLiteral("%1-%2").arg(folders.size()).arg(i));
    desks.push_back(
        std::make_unique<DeskProcess>(QStringLiteral(DESK_START_CHILD), QStringList{program.path()}, under));
    if (!desks.back()->ready()) return -1;
  }
  const QList<int> sessions = observed ? sessionsOf(desks) : QList<int>();
  const ServerWaits::Wal walBefore = observed ? ServerWaits::wal() : ServerWaits::Wal();
  std::optional<ServerWaits> waits;
  if (observed) waits.emplace(sessions);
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
  const QMap<QString, qint64> samples = waits ? waits->stop() : QMap<QString, qint64>();
  for (const auto& desk : desks) desk->end();
  if (observed) {
    for (auto it = samples.cbegin(); it != samples.cend(); ++it) observed->samples[it.key()] += it.value();
    observed->wal += ServerWaits::wal(sessions) - walBefore;
    observed->seconds += seconds;
    ++observed->runs;
  }
  return seconds;
}

void print(const char* what, const Observed& o) {
  qint64 all = 0;
  for (const qint64 n : o.samples) all += n;
  std::printf("  %s: the desks' sessions, shares of %lld samples\n", what, static_cast<long long>(all));
  QList<std::pair<qint64, QString>> sorted;
  for (auto it = o.samples.cbegin(); it != o.samples.cend(); ++it) sorted.append({it.value(), it.key()});
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  for (const auto& [n, name] : sorted)
    if (n * 200 >= all) std::printf("    %5.1f%%  %s\n", 100.0 * double(n) / double(all), qPrintable(name));
  const double runs = std::max(1, o.runs), seconds = std::max(1e-9, o.seconds);
  std::printf(
      "    WAL per run: %.1f MB, %.0f records, %.0f writes, %.0f syncs (fsync %s), %.0f buffers full; "
      "%.1f syncs/s, sync time %.1f%% of the wall, write time %.1f%%\n",
      o.wal.bytes / 1e6 / runs, double(o.wal.records) / runs, double(o.wal.writes) / runs,
      double(o.wal.syncs) / runs, o.wal.fsync ? "on" : "off", double(o.wal.buffersFull) / runs,
      double(o.wal.syncs) / seconds, o.wal.syncMs / 10 / seconds, o.wal.writeMs / 10 / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const bool observe = args.removeAll(QStringLiteral("--waits")) > 0;
  const int documents = args.size() > 0 ? args[0].toInt() : 500;
  const int runs = args.size() > 1 ? args[1].toInt() : 3;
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
    Observed turnSeen, onceSeen;
    for (int run = 0; run < runs; ++run) {
      inTurn.push_back(importAtOnce(supplies.path(), {turnFolder}, observe ? &turnSeen : nullptr));
      atOnce.push_back(importAtOnce(supplies.path(), own, observe ? &onceSeen : nullptr));
      if (inTurn.back() < 0 || atOnce.back() < 0) {
        std::fprintf(stderr, "an import failed\n");
        return 1;
      }
    }
    const double turn = median(inTurn), once = median(atOnce);
    std::printf("%d supplies: one desk in turn %.2f s, %d desks at once %.2f s, ratio %.2f\n", count, turn,
                count, once, once / turn);
    if (observe) {
      print("one desk in turn", turnSeen);
      print("desks at once", onceSeen);
    }
  }
  return 0;
}
