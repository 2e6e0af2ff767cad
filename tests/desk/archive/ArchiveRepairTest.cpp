#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include "desk/core/archive/ArchiveCheckMark.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/whole/ArchiveTables.h"
#include "desk/core/archive/whole/TableRepair.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/frame/DataModule.h"
#include "support/DamagedArchives.h"
#include "support/DiskCuts.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"
#include "support/SmallDisk.h"
#include "support/TestArchive.h"

using pelorin::ArchiveTables;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

namespace {

// The wait window as the tests see it: every line and percentage it showed, and
// whether it still exists.
struct WaitLog {
  QStringList lines;
  QList<int> percents;
  int alive = 0;
  int made = 0;
};

class FakeWait : public pelorin::RepairProgress {
 public:
  explicit FakeWait(WaitLog& log) : log_(log) {
    ++log_.alive;
    ++log_.made;
  }
  ~FakeWait() override { --log_.alive; }
  void progress(const QString& table, int percent) override {
    log_.lines << pelorin::repairLabel(table);
    log_.percents << percent;
    EXPECT_EQ(log_.alive, 1);
  }

 private:
  WaitLog& log_;
};

// A cause as the repair tells it on a line of its own.
void useFakeWait(ArchiveTables& tables, WaitLog& log) {
  tables.setWaitWindowFactory([&log] { return std::make_unique<FakeWait>(log); });
}

// Pages of the archive holding the leaves of a table or an index.
QList<int> leafPages(TestArchive& t, const QString& name) {
  QSqlQuery q(t.db());
  q.prepare("SELECT pageno FROM dbstat WHERE name=? AND pagetype='leaf' ORDER BY pageno");
  q.addBindValue(name);
  EXPECT_TRUE(q.exec());
  QList<int> pages;
  while (q.next()) pages << q.value(0).toInt();
  return pages;
}

// Overwrites one page of the archive file with garbage, as a failing disk would.
void spoilPage(TestArchive& t, int page) {
  t.archive().close();
  QFile f(t.context().paths.archiveFile());
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
  f.write(QByteArray(4096, '\xA5'));
  f.close();
  ASSERT_TRUE(t.archive().open().ok);
}

// 600 documents, a page in the middle of ORVEL's rows spoilt.
void spoilOrvel(TestArchive& t) {
  t.addDocuments(600, 3);
  const QList<int> pages = leafPages(t, "ORVEL");
  ASSERT_GT(pages.size(), 4);
  spoilPage(t, pages[pages.size() / 2]);
}

void writeSide(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

}  // namespace

TEST(ArchiveRepair, SoundTablesOpenWithoutAWord) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ArchiveTables tables(t.archive(), t.messages);
  WaitLog log;
  useFakeWait(tables, log);
  ASSERT_TRUE(tables.openMainTables().ok);
  for (const QString& name : ArchiveTables::mainTables())
    EXPECT_TRUE(tables.isOpen(name)) << name.toStdString();
  EXPECT_EQ(log.made, 0);
  EXPECT_TRUE(t.messages.empty());
  tables.closeTables();
  tables.closeTables();  // closing closed tables does nothing
  EXPECT_FALSE(tables.isOpen("COMUNI"));
}

TEST(ArchiveRepair, DamagedIndexIsRepairedBehindTheWaitWindowAndNoRowIsLost) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(600, 3);
  const QList<int> pages = leafPages(t, "idx_md_ORVEL");
  ASSERT_GT(pages.size(), 2);
  spoilPage(t, pages[1]);

  ArchiveTables tables(t.archive(), t.messages);
  WaitLog log;
  useFakeWait(tables, log);
  const pelorin::Outcome r = tables.openMainTables();
  ASSERT_TRUE(r.ok) << r.message.toStdString() << " / " << t.messages.texts().join("|").toStdString();
  EXPECT_TRUE(tables.isOpen("ORVEL"));
  EXPECT_TRUE(tables.isOpen("UIU"));
  EXPECT_EQ(log.made, 1);
  EXPECT_EQ(log.alive, 0);
  ASSERT_FALSE(log.lines.isEmpty());
  EXPECT_EQ(log.lines.first(), " Riparazione Tabella ORVEL...");
  EXPECT_EQ(log.percents.first(), 0);
  EXPECT_EQ(log.percents.last(), 100);
  EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
  EXPECT_EQ(t.count("ORVEL"), 600);
  EXPECT_EQ(t.value("SELECT count(*) FROM ORVEL WHERE ID_PACCHETTO=2").toInt(), 200);
}

TEST(ArchiveRepair, DamagedDataPageKeepsEveryReadableRowAndTheKeys) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_TRUE(t.exec("INSERT INTO COMUNI (CODICE, NOME) VALUES ('H501', 'Roma')"));
  ASSERT_TRUE(t.exec("INSERT INTO TRASM (DATA, SERIALE) VALUES ('2024-05-02', 1)"));
  ASSERT_NO_FATAL_FAILURE(spoilOrvel(t));
  ASSERT_EQ(pelorin::checkTable(t.db(), "ORVEL").state, pelorin::TableState::Damaged);

  ArchiveTables tables(t.archive(), t.messages);
  WaitLog log;
  useFakeWait(tables, log);
  const pelorin::Outcome r = tables.openTableWithRepair("ORVEL");
  ASSERT_TRUE(r.ok) << r.message.toStdString() << " / " << t.messages.texts().join("|").toStdString();
  EXPECT_TRUE(tables.isOpen("ORVEL"));
  EXPECT_EQ(log.alive, 0);

  const int kept = t.count("ORVEL");
  // The rows of the spoilt page are gone, and the clerk is told.
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Warning);
  EXPECT_TRUE(
      t.messages.lastText().contains(QString("- Tabella ORVEL: righe prima 600, dopo %1\r").arg(kept)))
      << t.messages.lastText().toStdString();
  EXPECT_GT(kept, 500);  // all but the rows of the spoilt page
  EXPECT_LT(kept, 600);
  EXPECT_EQ(t.value("SELECT min(ID_ORVEL) FROM ORVEL").toInt(), 1);
  EXPECT_EQ(t.value("SELECT max(ID_ORVEL) FROM ORVEL").toInt(), 600);
  EXPECT_EQ(t.value("SELECT NOME FROM COMUNI WHERE CODICE='H501'").toString(), "Roma");
  EXPECT_EQ(t.value("SELECT DATA FROM TRASM").toString(), "2024-05-02");
  // Keys go on counting: a removed key is not given again.
  ASSERT_TRUE(t.exec("INSERT INTO ORVEL (PROTOCOLLO) VALUES ('X')"));
  EXPECT_EQ(t.value("SELECT max(ID_ORVEL) FROM ORVEL").toInt(), 601);
  // The damaged file stays beside the archive.
  const QStringList kept_files =
      QDir(t.context().paths.dati()).entryList({"archivio-danneggiato-*.db"}, QDir::Files);
  EXPECT_EQ(kept_files.size(), 1);
  EXPECT_FALSE(QFile::exists(t.context().paths.dati() + "/archivio-riparazione.db"));
}

// A power cut during the swap must find a whole archive under the archive's name: the
// damaged file takes its second name first, the rebuilt one replaces it in one step,
// and both names are on the disk before the clerk is told.
TEST(ArchiveRepair, TheArchivesNameStaysOnAWholeFileThroughTheSwap) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_NO_FATAL_FAILURE(spoilOrvel(t));

  ArchiveTables tables(t.archive(), t.messages);
  WaitLog log;
  useFakeWait(tables, log);
  pelorin::test::DiskSteps steps(t.programFolder());
  steps.noteBoxes(t.messages);
  const QString archiveFile = t.context().paths.archiveFile();
  QStringList missing;
  steps.afterStep = [&](pelorin::disk::Step, const QString& path) {
    if (!QFileInfo(archiveFile).isFile() || QFileInfo(archiveFile).size() == 0) missing << path;
  };
  ASSERT_TRUE(tables.openTableWithRepair("ORVEL").ok);

  QStringList lines = steps.lines();
  lines.replaceInStrings(QRegularExpression("danneggiato-[0-9]{14}"), "danneggiato-*");
  // The note before the second name, and again before the rebuilt file takes the name.
  const QStringList note{"file ~/dati/archivio.db.spostati.nuovo",
                         "rename ~/dati/archivio.db.spostati.nuovo -> ~/dati/archivio.db.spostati",
                         "folder ~/dati"};
  const int swap = int(lines.indexOf(note.first()));
  ASSERT_GE(swap, 0) << lines.join("\n").toStdString();
  EXPECT_EQ(
      lines.mid(swap, 12),
      note + QStringList({"link ~/dati/archivio.db -> ~/dati/archivio-danneggiato-*.db", "folder ~/dati"}) +
          note +
          QStringList({"file ~/dati/archivio-riparazione.db",
                       "rename ~/dati/archivio-riparazione.db -> ~/dati/archivio.db", "folder ~/dati",
                       "box La riparazione dell'archivio dei dati non ha potuto recuperare tutte le righe:"}))
      << lines.join("\n").toStdString();
  EXPECT_TRUE(missing.isEmpty()) << missing.join(" ").toStdString();
  EXPECT_EQ(QDir(t.context().paths.dati()).entryList({"archivio-danneggiato-*.db"}, QDir::Files).size(), 1);
}

// A power cut at any step of the swap of a rebuilt archive, on a disk with links and
// on one without: the next start finds under the archive's name either the damaged
// archive with its side file and no kept name beside it, or the rebuilt one with the
// damaged one kept beside it. The damaged archive's second name, made for a swap that
// never came, is taken back: no copy passes for kept that the clerk was never told of.
TEST(ArchiveRepair, ASwapCutAtAnyStepLeavesTheNextStartOneArchiveAndAKeptNameOnlyOfADoneSwap) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_NO_FATAL_FAILURE(spoilOrvel(t));
  t.archive().close();
  const QString dati = QDir::cleanPath(t.context().paths.dati());
  const QString archiveFile = t.context().paths.archiveFile();
  const QByteArray damaged = pelorin::test::readAll(archiveFile);
  const QString start = t.folder("avvio");
  const QString again = start + "/archivio.db";
  using pelorin::disk::Step;
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "links" : "no links");
    for (const QString& name : QDir(dati).entryList({"archivio*"}, QDir::Files | QDir::Hidden))
      QFile::remove(dati + "/" + name);
    writeSide(archiveFile, damaged);
    writeSide(archiveFile + "-shm", "memoria condivisa");
    pelorin::test::DiskCuts cuts(dati);
    {
      pelorin::test::DiskSteps steps(t.programFolder());
      if (!links) steps.failStep(Step::Link, EPERM, "", -1);
      steps.afterStep = [&](Step step, const QString&) { cuts.take(step, steps.lines().last()); };
      const QString line = pelorin::TableRepair(t.archive()).repair("ORVEL", nullptr);
      ASSERT_TRUE(line.startsWith("Tabella ORVEL: Riparata")) << line.toStdString();
    }
    cuts.take(Step::File, "the end");
    int swapped = 0;
    for (const pelorin::test::DiskCuts::Cut& cut : cuts.cuts()) {
      SCOPED_TRACE(cut.after.toStdString());
      pelorin::test::DiskCuts::playBack(cut, start);
      EXPECT_TRUE(pelorin::putBackLeftover(again).whole);
      EXPECT_FALSE(QFile::exists(again + ".spostati"));
      const QStringList kept = QDir(start).entryList({"archivio-danneggiato-*"}, QDir::Files, QDir::Name);
      if (pelorin::test::lookInto(again).integrity == QStringList{"ok"}) {
        ++swapped;
        ASSERT_EQ(kept.size(), 2) << kept.join(" ").toStdString();
        EXPECT_TRUE(kept[1] == kept[0] + "-shm") << kept.join(" ").toStdString();
        EXPECT_NE(pelorin::test::lookInto(start + "/" + kept[0]).integrity, QStringList{"ok"});
      } else {
        EXPECT_TRUE(kept.isEmpty()) << kept.join(" ").toStdString();
        EXPECT_EQ(pelorin::test::readAll(again + "-shm"), "memoria condivisa");
      }
    }
    EXPECT_GE(swapped, 2);
    EXPECT_GE(int(cuts.cuts().size()) - swapped, 6);
  }
}

// The swap of a rebuilt archive on a failing disk, from the menu, one row per result of
// the keeping (whose every step ArchiveKeepingTest fails in turn): where the disk fails
// before the rebuilt file holds the archive's name, the damaged archive and its side
// file stay as they were and nothing is kept beside them; where only the last folder
// sync fails, the table is repaired and in use and the line says the disk did not
// confirm it; where a side file cannot go back, no table after it is repaired and the
// archive stays disconnected. No line and no log names the rebuilt file's own name.
TEST(ArchiveRepair, EachResultOfTheSwapIsToldAsWhatItIs) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_NO_FATAL_FAILURE(spoilOrvel(t));
  t.archive().close();
  const QString dati = QDir::cleanPath(t.context().paths.dati());
  const QString archiveFile = t.context().paths.archiveFile();
  const QString logFile = t.programFolder() + "/pelorin.log";
  const QByteArray damaged = pelorin::test::readAll(archiveFile);
  enum class Ends { Unchanged, NotRecorded, Stranded };
  using pelorin::disk::Step;
  const struct {
    const char* what;
    QList<pelorin::test::DiskSteps::Fault> faults;
    const char* trigger;  // armed once a file whose name ends so has been renamed; empty: at once
    Ends ends;
  } cases[] = {
      {"the damaged archive's second name", {{Step::Link, EIO, ""}}, "", Ends::Unchanged},
      {"the rebuilt file's rename", {{Step::Rename, EIO, "riparazione"}}, "", Ends::Unchanged},
      {"the folder after the rename",
       {{Step::Folder, EIO, "dati"}},
       "archivio-riparazione.db",
       Ends::NotRecorded},
      {"the side file's way back",
       {{Step::Rename, EIO, "riparazione"}, {Step::Rename, EACCES, "-shm"}},
       "archivio.db-shm",
       Ends::Stranded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : QDir(dati).entryList({"archivio-*"}, QDir::Files))
      QFile::remove(dati + "/" + name);
    QFile::remove(logFile);
    writeSide(archiveFile, damaged);
    // A side file that SQLite leaves alone in this journal mode, carried all the same.
    writeSide(archiveFile + "-shm", "memoria condivisa");
    pelorin::TableRepair repair(t.archive());
    repair.setLogFile(logFile);
    QString line;
    {
      pelorin::test::DiskSteps steps(t.programFolder());
      steps.failStepsAfterRename(c.trigger, c.faults);
      line = repair.repair("ORVEL", nullptr);
      EXPECT_EQ(steps.lines().filter("failed ").size(), c.faults.size())
          << steps.lines().join("\n").toStdString();
    }
    const QString log = QString::fromUtf8(pelorin::test::readAll(logFile));
    EXPECT_FALSE(line.contains("riparazione.db")) << line.toStdString();
    EXPECT_FALSE(log.contains("riparazione.db")) << log.toStdString();
    EXPECT_FALSE(QFile::exists(dati + "/archivio-riparazione.db"));
    const QStringList kept = QDir(dati).entryList({"archivio-danneggiato-*.db"}, QDir::Files);
    if (c.ends == Ends::NotRecorded) {
      ASSERT_EQ(kept.size(), 1);
      const pelorin::RepairReport& report = repair.lastReport();
      EXPECT_EQ(report.notRecorded, "errore del disco");
      ASSERT_EQ(report.losses().size(), 1);
      EXPECT_EQ(line, QString::fromUtf8("Tabella ORVEL: Riparata con perdita di dati (righe prima 600, dopo "
                                        "%1), ma il disco non ha confermato di aver registrato l'archivio "
                                        "ricostruito (errore del disco).")
                          .arg(report.losses()[0].after));
      EXPECT_TRUE(pelorin::repairWarningText("ORVEL", report)
                      .contains(pelorin::keptAsText(pelorin::kDamagedLabel, dati + "/" + kept[0])));
      EXPECT_TRUE(pelorin::test::readAll(dati + "/" + kept[0]) == damaged);
      EXPECT_EQ(pelorin::test::readAll(dati + "/" + kept[0] + "-shm"), "memoria condivisa");
      EXPECT_TRUE(log.contains("Archivio ricostruito non confermato dal disco: errore del disco"))
          << log.toStdString();
      ASSERT_TRUE(t.archive().open().ok);
      EXPECT_EQ(pelorin::checkTable(t.db(), "ORVEL").state, pelorin::TableState::Sound);
      t.archive().close();
      continue;
    }
    // The line names the table once; the cause follows as sentences of its own.
    EXPECT_TRUE(line.startsWith("Tabella ORVEL: Errore durante la riparazione.\n")) << line.toStdString();
    EXPECT_FALSE(line.contains("Riparazione della tabella")) << line.toStdString();
    EXPECT_TRUE(line.contains("errore del disco")) << line.toStdString();
    EXPECT_TRUE(log.contains(repair.lastFailure().section(u'\r', 0, 0))) << log.toStdString();
    EXPECT_TRUE(pelorin::test::readAll(archiveFile) == damaged);
    if (c.ends == Ends::Unchanged) {
      EXPECT_FALSE(pelorin::archiveStranded(archiveFile));
      EXPECT_TRUE(kept.isEmpty()) << kept.join(" ").toStdString();
      EXPECT_EQ(pelorin::test::readAll(archiveFile + "-shm"), "memoria condivisa");
      continue;
    }
    // Stranded: said where the side file lies, and nothing opens the archive again.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(pelorin::test::readAll(dati + "/" + kept[0] + "-shm"), "memoria condivisa");
    EXPECT_TRUE(pelorin::archiveStranded(archiveFile));
    EXPECT_EQ(repair.lastFailure(),
              "Riparazione della tabella ORVEL non riuscita.\r" + pelorin::strandedText(archiveFile));
    EXPECT_TRUE(
        pelorin::strandedText(archiveFile)
            .startsWith(QString::fromUtf8("La sostituzione dell'archivio %1 non è riuscita (errore del "
                                          "disco) e il suo file di lavoro")
                            .arg(archiveFile)))
        << pelorin::strandedText(archiveFile).toStdString();
    EXPECT_FALSE(t.archive().isOpen());
    EXPECT_EQ(repair.repair("UIU", nullptr),
              "Tabella UIU: Errore durante la riparazione.\n" +
                  QString(pelorin::strandedText(archiveFile)).replace(u'\r', u'\n'));
    EXPECT_FALSE(t.archive().isOpen());
    EXPECT_EQ(repair.tables(), [] {
      QStringList names = pelorin::archiveTableNames();
      names.sort(Qt::CaseInsensitive);
      return names;
    }());
    EXPECT_FALSE(t.archive().isOpen());
  }
}

// At start, the same two ends are not the fixed text of a table that could not be
// repaired: a rebuilt archive the disk did not confirm is in use, and the clerk reads
// the table, the copy kept and what to do; an archive left without its side file is
// told in plain words and opened by nothing else in the run.
TEST(ArchiveRepair, AtStartARepairTheDiskDidNotConfirmOrThatStrandsTheArchiveIsToldAsSuch) {
  for (const bool strands : {false, true}) {
    SCOPED_TRACE(strands ? "stranded" : "not confirmed");
    TestArchive t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(spoilOrvel(t));
    t.archive().close();
    const QString archiveFile = t.context().paths.archiveFile();
    const QString dati = QDir::cleanPath(t.context().paths.dati());
    writeSide(archiveFile + "-shm", "memoria condivisa");
    using pelorin::disk::Step;
    pelorin::test::DiskSteps steps(t.programFolder());
    bool armed = false;
    steps.afterStep = [&](Step step, const QString& path) {
      if (armed || step != Step::Rename) return;
      if (!strands && path.endsWith("archivio-riparazione.db")) {
        armed = true;
        steps.failStep(Step::Folder, EIO, "dati");
      } else if (strands && path.endsWith("archivio.db-shm")) {
        armed = true;
        steps.failStep(Step::Rename, EIO, "riparazione");
        steps.failStep(Step::Rename, EACCES, "-shm");
      }
    };
    {
      pelorin::DataModule dm(t.programFolder(), t.messages, t.shell);
      const bool started = dm.start();
      ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join("|").toStdString();
      const QString told = t.messages.lastText();
      EXPECT_FALSE(told.contains("risulta danneggiata")) << told.toStdString();
      const QStringList kept = QDir(dati).entryList({"archivio-danneggiato-*.db"}, QDir::Files);
      ASSERT_EQ(kept.size(), 1);
      if (!strands) {
        EXPECT_TRUE(started);
        EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Warning);
        EXPECT_TRUE(told.contains(QString::fromUtf8(
            "\rLa tabella ORVEL è stata riparata e l'archivio ricostruito è in uso, ma il disco non ha "
            "confermato di averlo registrato: errore del disco.\r")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(pelorin::keptAsText(pelorin::kDamagedLabel, dati + "/" + kept[0])))
            << told.toStdString();
        EXPECT_TRUE(
            told.endsWith("se il problema si ripete, far controllare il disco della cartella dei dati " +
                          QDir::toNativeSeparators(dati) + "."))
            << told.toStdString();
        EXPECT_TRUE(dm.tables().isOpen("ORVEL"));
        dm.end();
        continue;
      }
      EXPECT_FALSE(started);
      EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
      EXPECT_EQ(told, "Riparazione della tabella ORVEL non riuscita.\r" + pelorin::strandedText(archiveFile));
      EXPECT_FALSE(dm.archive().isOpen());
      EXPECT_FALSE(dm.tables().isOpen("ORVEL"));
      EXPECT_TRUE(pelorin::test::readAll(t.programFolder() + "/pelorin.log")
                      .contains("Riparazione della tabella ORVEL non riuscita"));
      dm.end();
    }
    // Another start in the same run opens nothing either.
    t.messages.clear();
    pelorin::DataModule again(t.programFolder(), t.messages, t.shell);
    EXPECT_FALSE(again.start());
    EXPECT_EQ(t.messages.texts(), QStringList{pelorin::strandedText(archiveFile)});
    EXPECT_FALSE(again.archive().isOpen());
    again.end();
  }
}

// A data folder whose disk has no room for the rebuilt archive: the failure names the
// folder and its cause, never the rebuilt file's own name, and leaves the damaged
// archive as it was with nothing beside it.
TEST(ArchiveRepair, ARebuiltArchiveTheDataFolderCannotHoldIsToldByTheFolder) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_NO_FATAL_FAILURE(spoilOrvel(t));
  t.archive().close();
  const QByteArray damaged = pelorin::test::readAll(t.context().paths.archiveFile());
  const QString small = t.folder("piccolo");
  const pelorin::test::SmallDisk disk(small, 8 * 1024 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why().toStdString();
  writeSide(small + "/archivio.db", damaged);
  ASSERT_TRUE(disk.fillLeaving("pieno", damaged.size() / 3));
  pelorin::Archive archive(small + "/archivio.db");
  pelorin::TableRepair repair(archive);
  const QString line = repair.repair("ORVEL", nullptr);
  EXPECT_EQ(line.toStdString(), ("Tabella ORVEL: Errore durante la riparazione.\n"
                                 "Impossibile costruire l'archivio riparato nella cartella dei dati " +
                                 small +
                                 ": spazio su disco esaurito.\nLiberare spazio sul disco e ripetere "
                                 "l'operazione.")
                                    .toStdString());
  EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"archivio.db", "pieno"}));
  EXPECT_TRUE(pelorin::test::readAll(small + "/archivio.db") == damaged);
}

TEST(ArchiveRepair, RepairRefusedWhileAnotherProgramWritesShowsTheMessage) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(600, 3);
  spoilPage(t, leafPages(t, "ORVEL")[3]);
  const QByteArray before = [&] {
    QFile f(t.context().paths.archiveFile());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  t.archive().close();
  t.archive().setBusyTimeout(50);
  ASSERT_TRUE(t.archive().open().ok);

  pelorin::Archive other(t.context().paths.archiveFile());
  ASSERT_TRUE(other.open().ok);
  QSqlQuery hold(other.database());
  ASSERT_TRUE(hold.exec("BEGIN IMMEDIATE"));

  ArchiveTables tables(t.archive(), t.messages);
  WaitLog log;
  useFakeWait(tables, log);
  const pelorin::Outcome r = tables.openTableWithRepair("ORVEL");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.message.startsWith(QString::fromUtf8("La tabella ORVEL non può essere aperta: l'archivio")))
      << r.message.toStdString();
  // The box's own text, then why the repair failed.
  EXPECT_EQ(
      t.messages.texts(),
      QStringList{
          QString::fromUtf8(
              "Attenzione la Tabella \"ORVEL\" risulta danneggiata\rin modo irreversibile oppure é in uso "
              "da un altro\rUtente. Utilizzare il menu Utilità e la funzione\rRiparazione archivi per "
              "ripristinarla.\rRiparazione della tabella ORVEL non riuscita.\r") +
          QString::fromUtf8("L'archivio dei dati è in uso da un altro programma.\rRiprovare più tardi.")});
  EXPECT_FALSE(tables.isOpen("ORVEL"));
  EXPECT_EQ(log.alive, 0);
  QSqlQuery(other.database()).exec("ROLLBACK");
  QFile f(t.context().paths.archiveFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll() == before);
}

TEST(ArchiveRepair, OtherErrorsLeaveTheTableClosedSilently) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_TRUE(t.exec("DROP TABLE UIU"));
  ArchiveTables tables(t.archive(), t.messages);
  EXPECT_TRUE(tables.openMainTables().ok);
  EXPECT_TRUE(tables.isOpen("ORVEL"));
  EXPECT_FALSE(tables.isOpen("UIU"));
  EXPECT_TRUE(t.messages.empty());
}

namespace {

// The file system stamps changes with a clock of coarse ticks: damage done in the tick
// of the archive's last change would carry its very times. Damage while the program is
// closed comes later; here it waits for the next tick.
void waitForTheNextTick(const QString& file) {
  const std::filesystem::path path(file.toStdString());
  const std::filesystem::path probe = path.parent_path() / "orologio";
  const auto last = std::filesystem::last_write_time(path);
  do std::ofstream(probe) << "x";
  while (std::filesystem::last_write_time(probe) <= last);
  std::filesystem::remove(probe);
}

// Damage done to the archive file while the program is closed.
void spoilInPlace(const QString& file, int page) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
  f.write(QByteArray(4096, '\xA5'));
}

// Size and modification time put back to the nanosecond, as a tool that hides its
// writes would do.
void spoilKeepingTheTimes(const QString& file, int page) {
  const std::filesystem::path path(file.toStdString());
  const auto modified = std::filesystem::last_write_time(path);
  spoilInPlace(file, page);
  std::filesystem::last_write_time(path, modified);
  ASSERT_EQ(std::filesystem::last_write_time(path), modified);
}

// A damaged copy of the same size and times takes the archive's place.
void replaceBySpoiltCopy(const QString& file, int page) {
  const QString copy = file + ".copia";
  ASSERT_TRUE(QFile::copy(file, copy));
  spoilInPlace(copy, page);
  std::filesystem::last_write_time(copy.toStdString(), std::filesystem::last_write_time(file.toStdString()));
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::rename(copy, file));
}

}  // namespace

// A clean end of the program notes the tables sound, so the next start need not check
// them again; damage done while the program was closed must still be found and repaired.
TEST(ArchiveRepair, DamageWhileTheProgramWasClosedIsRepairedAtTheNextStart) {
  const struct {
    const char* name;
    void (*spoil)(const QString&, int);
  } cases[] = {
      {"spoilt in place", spoilInPlace},
      {"spoilt with size and modification time put back", spoilKeepingTheTimes},
      {"replaced by a spoilt copy of the same size and times", replaceBySpoiltCopy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestArchive t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    t.addDocuments(600, 3);
    const QList<int> pages = leafPages(t, "idx_md_ORVEL");
    ASSERT_GT(pages.size(), 2);
    t.archive().close();
    const QString file = t.context().paths.archiveFile();
    {
      pelorin::DataModule dm(t.programFolder(), t.messages, t.shell);
      ASSERT_TRUE(dm.start());
      dm.end();
    }
    // The clean end vouches for the file as it is: without damage, no check would run.
    const auto unchanged = pelorin::archiveFileState(file);
    ASSERT_TRUE(unchanged);
    ASSERT_TRUE(
        pelorin::ArchiveCheckMark(file).vouchesFor("ORVEL", *unchanged, QDateTime::currentDateTimeUtc()));

    waitForTheNextTick(file);
    c.spoil(file, pages[1]);
    pelorin::DataModule dm(t.programFolder(), t.messages, t.shell);
    WaitLog log;
    useFakeWait(dm.tables(), log);
    ASSERT_TRUE(dm.start()) << t.messages.texts().join("|").toStdString();
    EXPECT_EQ(log.made, 1);
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_EQ(log.lines.first(), " Riparazione Tabella ORVEL...");
    EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
    dm.end();
    ASSERT_TRUE(t.archive().open().ok);
    EXPECT_EQ(t.count("ORVEL"), 600);
  }
}
