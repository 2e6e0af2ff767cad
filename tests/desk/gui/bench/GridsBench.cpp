// The desk's grids on a large archive against a small one: start-up, opening
// "Gestione dati", two unit searches, reaching the last unit, the transmissions and
// the rural-buildings grids, and the peak memory of the program (see README.md).
//
//   desk_grids_bench [--server] [large units] [small units] [rounds]   (defaults 100000, 1000, 1)
//
// --server: both archives on a server (a database each on the test server of this
// build folder, started here if it is not running), the desk set to it in PELORIN.INI.
// Each archive holds one supply imported through the real import (4 units a
// document); the transmission of all its documents and as many parcels and subjects
// as units are written straight into the archive. Each size is measured by a fresh
// run of this program (so its peak memory is the program's own), the small one
// before and after the large one, in as many rounds as asked (the median of each
// figure, against a machine's other load); the ratios are large against small. Before them,
// the first start on each archive (the data module's start alone) is timed on its
// own: written by other means, its tables are all checked then.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProcess>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "desk/core/frame/DataModule.h"
#include "desk/core/import/SupplyImport.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/core/review/UnitSearch.h"
#include "desk/gui/TdlgCreaXML.h"
#include "desk/gui/TdlgEdRurali.h"
#include "desk/gui/TfrmMain.h"
#include "desk/gui/review/TfrmPacchetti.h"
#include "support/BenchServer.h"
#include "support/SupplyBuilder.h"
#include "support/TestArchive.h"

namespace {

using pelorin::test::TestArchive;

// The highest resident size of this process so far, in MB.
double peakMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// One supply of `units` units through the import, then a transmission of all its
// documents and the rural lists, straight into the archive.
bool fillArchive(TestArchive& archive, int units) {
  QTemporaryDir incoming;
  pelorin::test::SupplyShape shape;
  shape.unitsPerDocument = 4;
  shape.documents = (units + 3) / 4;
  const pelorin::test::SupplyBuilder builder(shape);
  QString error;
  if (!pelorin::test::SupplyBuilder::write(incoming.path(), shape.stun, builder.files(), 1, &error)) {
    std::fprintf(stderr, "fornitura: %s\n", qPrintable(error));
    return false;
  }
  pelorin::SupplyImport import(archive.context());
  const auto results =
      import.importSupplies(incoming.path(), {{shape.stun + QStringLiteral("_40_1.zip"), true}}, nullptr);
  if (results != QList<pelorin::SupplyResult>{pelorin::SupplyResult::Imported}) {
    std::fprintf(stderr, "importazione non riuscita: %s\n", qPrintable(import.lastError()));
    return false;
  }
  // The server has no printf(): the parcel's number padded its way.
  const QString number =
      archive.onServer() ? QStringLiteral("lpad(i::text, 5, '0')") : QStringLiteral("printf('%05d', i)");
  const QStringList statements{
      QStringLiteral("insert into TRASM (DATA, DESCRIZIONE, SERIALE) values ('2024-01-10', 'Prima', 1)"),
      QStringLiteral("insert into TRASM_DETAIL (ID_TRASM, ID_ORVEL, PROTOCOLLO, PERIODO) "
                     "select 1, ID_ORVEL, PROTOCOLLO, '01/2023' from ORVEL"),
      QStringLiteral(
          "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
          "insert into TER (NOME_FILE, COD_TER, TIPO_TER, PROGRESSIVO, FOGLIO, NUMERO, CLASSE, ETTARI, "
          "ARE, CENTIARE) select 'H501_2009', i, 'T', 1, i % 90 + 1, %2, '2', 1, 20, 30 "
          "from n")
          .arg(units)
          .arg(number),
      QStringLiteral(
          "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
          "insert into SOG (NOME_FILE, COD_SOG, TIPO_SOG, DENOMINAZIONE, SESSO, NATOIL, LUOGONASC, CF) "
          "select 'H501_2009', i, 'P', 'ROSSI MARIO ' || i, '1', '1950-03-05', 'H501', 'CF' from n")
          .arg(units)};
  for (const QString& sql : statements)
    if (!archive.exec(sql)) return false;
  if (!archive.onServer()) return true;
  // What the server's own autovacuum does within a minute of so many new rows: the
  // planner's statistics and the rows marked seen by every transaction. Without them
  // the planner takes each table for a few pages and the first reader of each row pays
  // the marking: a once-only cost of a fresh import, not of the lists.
  if (!archive.exec(QStringLiteral("VACUUM ANALYZE"))) return false;
  // The desk started on the program folder finds its archive on the server.
  QFile ini(archive.context().paths.iniFile());
  return ini.open(QIODevice::Append) && ini.write("[ARCHIVIO]\r\nSERVIZIO=archivio\r\n") > 0;
}

// Runs `open` (which shows a modal dialog) and, once the dialog is up, `inside` on it;
// the dialog is closed afterwards.
void withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside) {
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    inside(dialog);
    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
  });
  open();
}

// Ctrl+End on the grid until its current row is the last of `rows`; seconds taken.
double reachLastRow(QTableView* grid, int rows) {
  QElapsedTimer clock;
  clock.start();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, grid->horizontalHeader()->logicalIndex(0)));
  for (int i = 0; i < 100000 && grid->currentIndex().row() < rows - 1; ++i) {
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(grid, &end);
    QApplication::processEvents();
  }
  grid->grab();
  if (grid->currentIndex().row() != rows - 1)
    std::fprintf(stderr, "ultima riga non raggiunta: %d di %d\n", grid->currentIndex().row() + 1, rows);
  return clock.nsecsElapsed() / 1e9;
}

// The measuring run on one archive: prints "name=value" pairs on one line.
int measure(const QString& programFolder) {
  pelorin::test::RecordingMessages messages;
  pelorin::test::RecordingShell shell;
  QList<QPair<QString, double>> out;
  QElapsedTimer clock;
  clock.start();
  pelorin::DataModule dm(programFolder, messages, shell);
  if (!dm.start()) return 1;
  out.append({QStringLiteral("avvio_archivio"), clock.nsecsElapsed() / 1e9});
  pelorin::TfrmMain main(dm);
  main.createLongLivedWindows();
  main.show();
  main.grab();
  QApplication::processEvents();
  out.append({QStringLiteral("avvio"), clock.nsecsElapsed() / 1e9});

  QSqlQuery count(dm.context().db);
  count.exec(QStringLiteral("select count(*) from UIU"));
  count.next();
  const int units = count.value(0).toInt();

  // Opens a window and times it until it is drawn; `then` goes on inside it.
  const auto timedOpen = [&](const QString& name, const std::function<void()>& open,
                             const std::function<void(QWidget*)>& then) {
    clock.restart();
    withModal(open, [&](QWidget* dialog) {
      dialog->grab();
      out.append({name, clock.nsecsElapsed() / 1e9});
      if (then) then(dialog);
    });
  };
  timedOpen(
      QStringLiteral("apertura"), [&] { main.JvXPBar2Items0Click(); },
      [&](QWidget* dialog) {
        auto* window = qobject_cast<pelorin::TfrmPacchetti*>(dialog);
        window->pages()->setCurrentIndex(2);
        clock.restart();
        window->searchByAddress();  // nothing typed: every unit
        window->grab();
        out.append({QStringLiteral("ricerca_tutte"), clock.nsecsElapsed() / 1e9});
        clock.restart();
        window->model().search(pelorin::referenceSearch({QString(), 12, 345, 0, 3}, false, 0));
        window->grab();
        out.append({QStringLiteral("ricerca_rif"), clock.nsecsElapsed() / 1e9});
        out.append({QStringLiteral("picco_apertura_MB"), peakMegabytes()});
        window->pages()->setCurrentIndex(1);
        out.append({QStringLiteral("ultima_unita"), reachLastRow(window->unitsList(), units)});
      });
  timedOpen(
      QStringLiteral("riapertura"), [&] { main.JvXPBar2Items0Click(); }, nullptr);

  timedOpen(
      QStringLiteral("trasmissioni"), [&] { main.filediRisposta(); },
      [&](QWidget* dialog) {
        const QList<QTableView*> grids = dialog->findChildren<QTableView*>();
        if (grids.size() == 2)
          out.append(
              {QStringLiteral("ultimo_documento_trasmesso"), reachLastRow(grids.at(1), (units + 3) / 4)});
      });

  timedOpen(
      QStringLiteral("rurali"), [&] { main.JvXPBar2Items3Click(); },
      [&](QWidget* dialog) {
        auto* rural = qobject_cast<pelorin::TdlgEdRurali*>(dialog);
        out.append({QStringLiteral("ultimo_terreno"), reachLastRow(rural->parcelsGrid(), units)});
        out.append({QStringLiteral("ultimo_soggetto"), reachLastRow(rural->subjectsGrid(), units)});
      });
  out.append({QStringLiteral("picco_MB"), peakMegabytes()});
  dm.end();

  QStringList line;
  for (const auto& [name, value] : out) line << name + QLatin1Char('=') + QString::number(value, 'f', 4);
  std::printf("%s\n", qPrintable(line.join(QLatin1Char(' '))));
  return 0;
}

// The first start on an archive written by other means (as the bench fills it): the
// data module's start alone, with every main table checked in full.
int measureFirstStart(const QString& programFolder) {
  pelorin::test::RecordingMessages messages;
  pelorin::test::RecordingShell shell;
  QElapsedTimer clock;
  clock.start();
  pelorin::DataModule dm(programFolder, messages, shell);
  if (!dm.start()) return 1;
  const double seconds = clock.nsecsElapsed() / 1e9;
  dm.end();
  std::printf("primo_avvio_archivio=%s\n", qPrintable(QString::number(seconds, 'f', 4)));
  return 0;
}

// One measuring run of this program on the archive of `archive`'s program folder.
QList<QPair<QString, double>> runMeasure(TestArchive& archive,
                                         const QString& mode = QStringLiteral("--misura")) {
  const QString programFolder = archive.programFolder();
  QProcess child;
  if (archive.server()) {
    // Its own service file names its own database "archivio".
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGSERVICEFILE"), archive.server()->serviceFile());
    child.setProcessEnvironment(environment);
  }
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {mode, programFolder});
  child.waitForFinished(-1);
  QList<QPair<QString, double>> values;
  const QString text = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
  for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList parts = pair.split(QLatin1Char('='));
    if (parts.size() == 2) values.append({parts.at(0), parts.at(1).toDouble()});
  }
  if (child.exitCode() != 0 || values.isEmpty())
    std::fprintf(stderr, "misura non riuscita su %s\n", qPrintable(programFolder));
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("LC_ALL", "it_IT.UTF-8");  // the generated numbers carry a decimal comma
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 3 && qstrcmp(argv[1], "--misura") == 0) return measure(QString::fromLocal8Bit(argv[2]));
  if (argc == 3 && qstrcmp(argv[1], "--primo-avvio") == 0)
    return measureFirstStart(QString::fromLocal8Bit(argv[2]));

  const bool server = argc > 1 && qstrcmp(argv[1], "--server") == 0;
  const int first = server ? 2 : 1;
  const int large = argc > first ? std::atoi(argv[first]) : 100000;
  const int small = argc > first + 1 ? std::atoi(argv[first + 1]) : 1000;
  const int rounds = argc > first + 2 ? std::atoi(argv[first + 2]) : 1;
  if (large <= 0 || small <= 0 || rounds <= 0) {
    std::fprintf(stderr, "uso: %s [--server] [unità archivio grande] [unità archivio piccolo] [giri]\n",
                 argv[0]);
    return 2;
  }
  std::optional<pelorin::test::BenchServer> benchServer;
  if (server && !benchServer.emplace().ok()) {
    std::fprintf(stderr, "%s\n", qPrintable(benchServer->error()));
    return 1;
  }
  const pelorin::ArchiveKind kind = server ? pelorin::ArchiveKind::Server : pelorin::ArchiveKind::File;
  TestArchive smallArchive(kind), largeArchive(kind);
  QElapsedTimer clock;
  clock.start();
  if (!smallArchive.ok() || !largeArchive.ok() || !fillArchive(smallArchive, small) ||
      !fillArchive(largeArchive, large))
    return 1;
  std::printf("archivi di %d e %d unità preparati in %.1f s\n", small, large, clock.nsecsElapsed() / 1e9);
  malloc_trim(0);

  const auto firstSmall = runMeasure(smallArchive, QStringLiteral("--primo-avvio"));
  const auto firstBig = runMeasure(largeArchive, QStringLiteral("--primo-avvio"));
  // Rounds of the small archive then the large one, and the small one once more at the end.
  QList<QList<QPair<QString, double>>> smallRuns{runMeasure(smallArchive)}, largeRuns;
  for (int round = 0; round < rounds; ++round) {
    largeRuns.append(runMeasure(largeArchive));
    smallRuns.append(runMeasure(smallArchive));
  }
  if (firstSmall.isEmpty() || firstBig.isEmpty() || smallRuns.first().isEmpty()) return 1;
  for (const auto& runs : {smallRuns, largeRuns})
    for (const auto& run : runs)
      if (run.size() != smallRuns.first().size()) return 1;
  // The first start (one run of each size) leads the table; each other figure is the
  // lower median of its runs (of the small archive's two runs in one round, the better).
  const auto median = [](const QList<QList<QPair<QString, double>>>& runs, qsizetype i) {
    QList<double> values;
    for (const auto& run : runs) values.append(run.at(i).second);
    std::sort(values.begin(), values.end());
    return values.at((values.size() - 1) / 2);
  };
  QList<QPair<QString, double>> largeFigures = firstBig, smallFigures = firstSmall;
  for (qsizetype i = 0; i < smallRuns.first().size(); ++i) {
    largeFigures.append({largeRuns.first().at(i).first, median(largeRuns, i)});
    smallFigures.append({smallRuns.first().at(i).first, median(smallRuns, i)});
  }
  std::printf("%-28s %12s %12s %8s\n", "", qPrintable(QStringLiteral("%1 unità").arg(small)),
              qPrintable(QStringLiteral("%1 unità").arg(large)), "x");
  for (qsizetype i = 0; i < largeFigures.size(); ++i) {
    const double reference = smallFigures.at(i).second, figure = largeFigures.at(i).second;
    const bool memory = largeFigures.at(i).first.endsWith(QLatin1String("_MB"));
    std::printf("%-28s %12.*f %12.*f %8.2f\n", qPrintable(largeFigures.at(i).first), memory ? 1 : 3,
                reference, memory ? 1 : 3, figure, reference > 0 ? figure / reference : 0.0);
  }
  return 0;
}
