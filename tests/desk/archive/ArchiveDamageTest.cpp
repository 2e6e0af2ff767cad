// Damage to the archive is found, told in Italian with the way out, and never costs
// rows in silence: whole-file damage at start, a lost data page, damage the check
// note cannot see.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <filesystem>

#include "desk/core/archive/ArchiveCheckMark.h"
#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/whole/ArchiveWholeCheck.h"
#include "desk/core/archive/whole/TableRepair.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/zip/ZipWriter.h"
#include "support/DamagedArchives.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

using pelorin::DataModule;
using pelorin::test::addSupply;
using pelorin::test::keptCopies;
using pelorin::test::readAll;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

namespace {

// A leaf page of an ORVEL index that is not its first: spoiling it loses no row.
int indexLeafPage(TestArchive& t) {
  return t
      .value(
          "SELECT pageno FROM dbstat WHERE name='idx_md_ORVEL' AND pagetype='leaf' "
          "ORDER BY pageno LIMIT 1 OFFSET 1")
      .toInt();
}

int rootPage(TestArchive& t, const QString& table) {
  return t.value("SELECT rootpage FROM sqlite_master WHERE name=?", {table}).toInt();
}

// One page of the file overwritten with garbage, size and modification time put
// back, as damage on the medium looks.
void spoilPage(const QString& file, int page) {
  const std::filesystem::path path(file.toStdString());
  const auto modified = std::filesystem::last_write_time(path);
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
    f.write(QByteArray(4096, '\xA5'));
  }
  std::filesystem::last_write_time(path, modified);
}

QString logText(TestArchive& t) { return QString::fromUtf8(readAll(t.programFolder() + "/pelorin.log")); }

bool hasEnglish(const QString& text) {
  for (const char* w : {"database", "malformed", "disk image", "not a", "readonly", "no such", "error"})
    if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

TEST(ArchiveDamage, WholeFileDamageIsToldInOneQuestionThatOffersTheRestore) {
  const struct {
    const char* name;
    void (*spoil)(const QString&);
  } cases[] = {
      {"cut to half",
       [](const QString& f) {
         QFile file(f);
         ASSERT_TRUE(file.resize(file.size() / 2));
       }},
      {"replaced by a text file",
       [](const QString& f) {
         QFile file(f);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(QByteArray("Questo file non contiene un archivio.\r\n").repeated(200));
       }},
      {"zero bytes", [](const QString& f) { ASSERT_TRUE(QFile(f).resize(0)); }},
      {"tables missing",
       [](const QString& f) {
         pelorin::Archive a(f);
         ASSERT_TRUE(a.open().ok);
         ASSERT_TRUE(QSqlQuery(a.database()).exec("DROP TABLE ORVEL"));
       }},
  };
  for (const auto& c : cases) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? " / yes" : " / no"));
      TestArchive t;
      ASSERT_TRUE(t.ok()) << t.error().toStdString();
      addSupply(t);
      t.addDocuments(600);
      t.archive().close();
      const QString file = t.context().paths.archiveFile();
      c.spoil(file);
      const QByteArray damaged = readAll(file);
      {
        DataModule dm(t.programFolder(), t.messages, t.shell);
        t.messages.answer(yes);
        EXPECT_FALSE(dm.start());
        EXPECT_EQ(dm.restoreWanted(), yes);
        for (const QString& table : pelorin::ArchiveTables::mainTables())
          EXPECT_FALSE(dm.tables().isOpen(table));
        dm.end();
      }
      ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join("|").toStdString();
      const RecordingMessages::Box box = t.messages.boxes()[0];
      EXPECT_EQ(box.kind, RecordingMessages::Kind::Question);
      EXPECT_TRUE(box.text.startsWith(QString::fromUtf8("L'archivio dei dati è danneggiato o vuoto")))
          << box.text.toStdString();
      EXPECT_TRUE(box.text.contains("\"Ripristino dati\"")) << box.text.toStdString();
      EXPECT_TRUE(box.text.endsWith("Aprire ora il Ripristino dati?"));
      EXPECT_FALSE(hasEnglish(box.text)) << box.text.toStdString();
      // The damaged file is kept as named, and the archive itself is left alone.
      const QStringList kept = keptCopies(t);
      ASSERT_EQ(kept.size(), 1);
      EXPECT_TRUE(box.text.contains(kept[0])) << box.text.toStdString();
      EXPECT_EQ(readAll(t.context().paths.dati() + "/" + kept[0]), damaged);
      EXPECT_EQ(readAll(file), damaged);
    }
  }
}

// A copy of the damaged archive that the disk refuses: the question says why in one
// sentence, without advice of its own (the way back is the restore it offers), and
// nothing of the copy is left.
TEST(ArchiveDamage, ACopyTheDiskRefusesIsToldByItsCauseAloneInTheQuestion) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.archive().close();
  const QString file = t.context().paths.archiveFile();
  ASSERT_TRUE(QFile(file).resize(0));
  {
    pelorin::test::DiskSteps steps(t.programFolder());
    steps.failStep(pelorin::disk::Step::Copy, ENOSPC);
    DataModule dm(t.programFolder(), t.messages, t.shell);
    dm.setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)); });
    t.messages.answer(false);
    EXPECT_FALSE(dm.start());
    dm.end();
  }
  ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join("|").toStdString();
  const QStringList lines = t.messages.lastText().split(u'\r');
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[2],
            QString::fromUtf8("Impossibile copiare %1 in %2/archivio-danneggiato-20261215093000.db: "
                              "spazio su disco esaurito.")
                .arg(file, QDir::cleanPath(t.context().paths.dati())));
  EXPECT_FALSE(t.messages.lastText().contains("ripetere")) << t.messages.lastText().toStdString();
  EXPECT_TRUE(keptCopies(t).isEmpty());
}

// A backup written by the program, dated `age` seconds ago.
void writeBackup(const QString& path, const QString& source, int age) {
  pelorin::ZipWriter zip(path);
  zip.addFile(source, "archivio.db");
  QString error;
  ASSERT_TRUE(zip.write(&error)) << error.toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
}

TEST(ArchiveDamage, TheSameDamageFoundAgainKeepsOneCopyAndTheLatestBackupIsNamed) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  QDir(t.programFolder()).mkpath("Salvataggi");
  writeBackup(t.programFolder() + "/Salvataggi/PELORIN_131226.ZIP", t.context().paths.archiveFile(), 60);
  t.archive().close();
  ASSERT_TRUE(QFile(t.context().paths.archiveFile()).resize(0));
  for (int run = 0; run < 2; ++run) {
    DataModule dm(t.programFolder(), t.messages, t.shell);
    t.messages.answer(false);
    EXPECT_FALSE(dm.start());
    dm.end();
  }
  EXPECT_EQ(keptCopies(t).size(), 1);
  ASSERT_EQ(t.messages.boxes().size(), 2);
  EXPECT_TRUE(t.messages.lastText().contains("Salvataggi/PELORIN_131226.ZIP"))
      << t.messages.lastText().toStdString();
}

// A backup cut short by a power cut (empty, or not a zip at all) is never offered as
// the one to restore: the newest sound one is, or none.
TEST(ArchiveDamage, ABackupThatIsNotAWholeZipIsNeverTheLatest) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString folder = t.programFolder() + "/Salvataggi";
  QDir(t.programFolder()).mkpath("Salvataggi");
  const struct {
    const char* name;
    QByteArray bytes;
  } broken[] = {{"empty", ""},
                {"a text file", "non è uno zip\r\n"},
                {"cut short", QByteArray("PK\x03\x04", 4) + QByteArray(300, 'x')}};
  for (const auto& c : broken) {
    SCOPED_TRACE(c.name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    EXPECT_EQ(pelorin::latestBackup(folder), QString());
    writeBackup(folder + "/PELORIN_121226.ZIP", t.context().paths.archiveFile(), 3600);
    QFile newest(folder + "/PELORIN_131226.ZIP");
    ASSERT_TRUE(newest.open(QIODevice::WriteOnly));
    newest.write(c.bytes);
    newest.close();
    EXPECT_EQ(pelorin::latestBackup(folder), folder + "/PELORIN_121226.ZIP");
    QFile::remove(folder + "/PELORIN_121226.ZIP");
    EXPECT_EQ(pelorin::latestBackup(folder), QString());
  }
}

// The ORVEL table's data page overwritten: its rows cannot come back, and the clerk
// is told which, with the copy kept and the way back.
TEST(ArchiveDamage, ARepairThatLosesRowsSaysSoAtStartAndFromTheMenu) {
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "at start" : "from the menu");
    TestArchive t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    addSupply(t);
    const int page = rootPage(t, "ORVEL");
    t.archive().close();
    spoilPage(t.context().paths.archiveFile(), page);

    QString told;
    if (atStart) {
      DataModule dm(t.programFolder(), t.messages, t.shell);
      EXPECT_TRUE(dm.start()) << t.messages.texts().join("|").toStdString();
      dm.end();
      ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join("|").toStdString();
      EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Warning);
      told = t.messages.lastText();
    } else {
      pelorin::TableRepair repair(t.archive());
      EXPECT_EQ(repair.repair("ORVEL", nullptr),
                "Tabella ORVEL: Riparata con perdita di dati (righe prima 3, dopo 0).");
      told = pelorin::repairLossText(repair.lastReport());
    }
    const QStringList kept = keptCopies(t);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(told, QString::fromUtf8(
                        "La riparazione dell'archivio dei dati non ha potuto recuperare tutte le righe:\r"
                        "- Tabella ORVEL: righe prima 3, dopo 0\r"
                        "L'archivio danneggiato è stato conservato come ") +
                        QDir::cleanPath(t.context().paths.dati()) + "/" + kept[0] +
                        QString::fromUtf8(".\rI dati persi si possono riprendere dall'ultimo salvataggio con "
                                          "\"Ripristino dati\" del menu Utilità."));
    ASSERT_TRUE(t.archive().open().ok);
    EXPECT_EQ(t.count("PACCHETTI"), 1);
  }
}

TEST(ArchiveDamage, ARepairThatLosesNothingStaysQuietButGoesIntoTheLog) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(600, 3);
  const int page = indexLeafPage(t);
  t.archive().close();
  spoilPage(t.context().paths.archiveFile(), page);
  DataModule dm(t.programFolder(), t.messages, t.shell);
  EXPECT_TRUE(dm.start());
  dm.end();
  EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
  EXPECT_TRUE(logText(t).contains("Riparazione tabella ORVEL: righe prima 600, dopo 600\n"))
      << logText(t).toStdString();
}

namespace {

// A program run over the archive: start, then `work` on the archive, then end.
template <typename Work>
bool run(TestArchive& t, const QDateTime& now, Work work) {
  DataModule dm(t.programFolder(), t.messages, t.shell);
  dm.setClock([now] { return now; });
  const bool started = dm.start();
  work(dm);
  QCoreApplication::processEvents();
  dm.end();
  return started;
}

// A note beside a damaged file that vouches for every table, as a sound note does
// after damage on the medium.
void forgeNote(TestArchive& t, const QDateTime& checkedAt) {
  const QString file = t.context().paths.archiveFile();
  pelorin::ArchiveCheckMark(file).noteClosed(pelorin::archiveTableNames(), checkedAt);
}

}  // namespace

// The note is replaced whole, and its new name is on the disk.
TEST(ArchiveDamage, TheCheckNoteIsReplacedOnTheDisk) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  pelorin::test::DiskSteps steps(t.programFolder());
  forgeNote(t, QDateTime::currentDateTimeUtc());
  EXPECT_EQ(steps.lines(),
            (QStringList{"file ~/dati/archivio.db.controllo.nuovo",
                         "rename ~/dati/archivio.db.controllo.nuovo -> ~/dati/archivio.db.controllo",
                         "folder ~/dati"}));
  EXPECT_TRUE(QFile::exists(pelorin::ArchiveCheckMark::markFile(t.context().paths.archiveFile())));
}

TEST(ArchiveDamage, DamageUnderAMatchingNoteIsToldWhenMetAndCheckedAtTheNextStart) {
  ASSERT_TRUE(pelorin::ArchiveDamageWatch::active());
  const QString damageBox = QString::fromUtf8(
      "L'archivio dei dati risulta danneggiato.\rUsare la funzione \"Riparazione archivi\" del menu "
      "Utilità, oppure \"Ripristino dati\" per riprendere i dati dall'ultimo salvataggio.");
  // What the window that met the damage does with the error: only a window that
  // shows it in a box spares the clerk the watch's box.
  enum class Window { Swallows, LogsOnly, ShowsABox };
  for (const Window window : {Window::Swallows, Window::LogsOnly, Window::ShowsABox}) {
    SCOPED_TRACE(window == Window::Swallows   ? "swallowed"
                 : window == Window::LogsOnly ? "logged only"
                                              : "shown");
    TestArchive t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    t.addDocuments(600);
    const QList<int> leaves = [&] {
      QList<int> pages;
      QSqlQuery q(t.db());
      q.exec("SELECT pageno FROM dbstat WHERE name='ORVEL' AND pagetype='leaf' ORDER BY pageno");
      while (q.next()) pages << q.value(0).toInt();
      return pages;
    }();
    ASSERT_GT(leaves.size(), 4);
    t.archive().close();
    const QString file = t.context().paths.archiveFile();
    const QString note = pelorin::ArchiveCheckMark::markFile(file);
    const QDateTime day = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    spoilPage(file, leaves[leaves.size() / 2]);
    forgeNote(t, day);

    // The start trusts the note; reading the documents meets the damage.
    QString told;
    EXPECT_TRUE(run(t, day.addDays(1), [&](DataModule& dm) {
      QSqlQuery q(dm.context().db);
      if (q.exec("SELECT * FROM ORVEL ORDER BY ID_ORVEL"))
        while (q.next()) {
        }
      ASSERT_TRUE(q.lastError().isValid());
      if (window == Window::LogsOnly) {
        pelorin::ProgramLog(pelorin::ProgramLog::fileIn(t.programFolder()))
            .append({"Lettura dei documenti non riuscita: " + pelorin::archiveErrorText(q.lastError())});
      } else if (window == Window::ShowsABox) {
        told = "Documento non trovato\r" + pelorin::archiveFailureCause(q.lastError());
        dm.context().messages->error(told);
      }
    }));
    ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join("|").toStdString();
    EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
    EXPECT_EQ(t.messages.lastText(), window == Window::ShowsABox ? told : damageBox);
    if (window == Window::ShowsABox) {
      EXPECT_TRUE(told.endsWith(pelorin::archiveDamageWayOut()));
    }
    if (window == Window::LogsOnly) {
      EXPECT_TRUE(logText(t).contains(pelorin::archiveDamageWayOut())) << logText(t).toStdString();
    }
    // The note is gone and the end wrote none: the next start checks every table.
    EXPECT_FALSE(QFile::exists(note));

    t.messages.clear();
    EXPECT_TRUE(run(t, day.addDays(1), [](DataModule&) {}));
    ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join("|").toStdString();
    EXPECT_TRUE(t.messages.lastText().contains("- Tabella ORVEL: righe prima 600, dopo "))
        << t.messages.lastText().toStdString();
    EXPECT_TRUE(QFile::exists(note));
  }
}

// The note's age is weighed between instants, whatever zone the program's clock tells
// its time in: seven days after the check, not a wall clock's seven days.
TEST(ArchiveDamage, AFullCheckRunsOnceTheNoteIsSevenDaysOld) {
  const struct {
    int days;
    int seconds;  // and seconds more
    int zone;     // the clock's offset from UTC, seconds
    bool checked;
  } cases[] = {{0, 0, 0, false}, {6, 0, 0, false},      {7, 0, 0, true},     {30, 0, 0, true},
               {-1, 0, 0, true}, {7, -60, 7200, false}, {7, 0, -7200, true}, {6, 86340, 3600, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("%1 days %2 s, zone %3").arg(c.days).arg(c.seconds).arg(c.zone).toStdString());
    TestArchive t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    t.addDocuments(600, 3);
    const int page = indexLeafPage(t);
    t.archive().close();
    const QDateTime day = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    spoilPage(t.context().paths.archiveFile(), page);
    forgeNote(t, day);
    EXPECT_TRUE(run(t, day.addDays(c.days).addSecs(c.seconds).toOffsetFromUtc(c.zone), [](DataModule&) {}));
    // A full check finds the spoilt index and repairs it; the note alone would not.
    EXPECT_EQ(logText(t).contains("Riparazione tabella ORVEL"), c.checked) << logText(t).toStdString();
    EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
  }
}
