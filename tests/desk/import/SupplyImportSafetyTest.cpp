// What an import leaves behind whatever happens around it: decimals read the same in
// every locale, links in the program folder are never followed, a killed import or a
// failing disk leaves no part of its supply.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <clocale>
#include <functional>
#include <optional>
#include <string>

#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/import/SupplyFolders.h"
#include "desk/core/import/SupplyImport.h"
#include "support/DiskSteps.h"
#include "support/FileSizeLimit.h"
#include "support/Folders.h"
#include "support/ReadingProgram.h"
#include "support/SmallDisk.h"
#include "support/SupplyBuilder.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

using test::SupplyBuilder;
using test::SupplyFiles;
using test::SupplyShape;

// Imports every supply of `folder`.
QList<SupplyResult> importAll(test::TestArchive& archive, const QString& folder) {
  SupplyImport import(archive.context());
  QList<SupplyItem> items;
  for (const QString& name : import.listSupplies(folder)) items.append({name, true});
  return import.importSupplies(folder, items, nullptr);
}

// The C and Qt locales of the process for one test, put back afterwards.
class ProcessLocale {
 public:
  ProcessLocale(const char* cLocale, const QLocale& qtLocale) : before_(std::setlocale(LC_ALL, nullptr)) {
    std::setlocale(LC_ALL, cLocale);
    QLocale::setDefault(qtLocale);
  }
  ~ProcessLocale() {
    QLocale::setDefault(QLocale::system());
    std::setlocale(LC_ALL, before_.c_str());
  }

 private:
  std::string before_;
};

// Also run with LC_ALL=C in the environment (see CMakeLists.txt), where the system's
// decimal separator is the point.
TEST(SupplyDecimals, CommaAndPointDecimalsAreKeptWhateverTheLocale) {
  const struct {
    const char* cLocale;
    QLocale qtLocale;
  } locales[] = {{"C", QLocale::c()}, {"it_IT.UTF-8", QLocale(QLocale::Italian, QLocale::Italy)}};
  for (const auto& locale : locales) {
    SCOPED_TRACE(locale.cLocale);
    const ProcessLocale scoped(locale.cLocale, locale.qtLocale);
    test::TestArchive archive;
    ASSERT_TRUE(archive.ok());
    QTemporaryDir incoming;
    SupplyShape shape;
    SupplyFiles files = SupplyBuilder(shape).files();
    // The first unit written with points, the others with the agency's commas.
    QByteArray& census = files.find(shape.stun + QStringLiteral("_DC.DAT"))->data;
    const QByteArray comma = "|5,5|95|1234,56|";
    const qsizetype first = census.indexOf(comma);
    ASSERT_GE(first, 0);
    census.replace(first, comma.size(), "|5.5|95|1234.56|");
    ASSERT_TRUE(SupplyBuilder::write(incoming.path(), shape.stun, files));

    ASSERT_EQ(importAll(archive, incoming.path()), QList<SupplyResult>{SupplyResult::Imported});
    EXPECT_EQ(archive.count(QStringLiteral("UIU")), 4);
    EXPECT_EQ(
        archive
            .value(QStringLiteral("SELECT count(*) FROM UIU WHERE CONSISTENZA = 5.5 AND RENDITA = 1234.56"))
            .toInt(),
        4);
  }
}

int filesBelow(const QString& folder) {
  int found = 0;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    ++found;
  }
  return found;
}

TEST(SupplyImportLinks, ALinkOnTheWayToTheSupplyFolderRefusesTheSupplyBeforeWritingAnything) {
  const QString stun = QStringLiteral("H501_202301");
  const QString cases[] = {QStringLiteral("FORNITURE"), QStringLiteral("FORNITURE/H501_202301"),
                           QStringLiteral("FORNITURE/H501_202301/DOC"),
                           QStringLiteral("FORNITURE/H501_202301/PL/TIFF")};
  QTemporaryDir incoming;
  ASSERT_TRUE(SupplyBuilder::write(incoming.path(), stun, SupplyBuilder(SupplyShape{}).files()));
  for (const QString& linked : cases) {
    SCOPED_TRACE(linked.toStdString());
    test::TestArchive archive;
    ASSERT_TRUE(archive.ok());
    QTemporaryDir elsewhere;
    const QString link = archive.context().paths.file(linked);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));

    SupplyImport import(archive.context());
    EXPECT_EQ(import.importSupplies(incoming.path(), {{stun + QStringLiteral("_40_1.zip"), true}}, nullptr),
              QList<SupplyResult>{SupplyResult::Failed});
    const QString refused =
        QStringLiteral("La cartella %1 è un collegamento simbolico: la fornitura non viene importata")
            .arg(link);
    EXPECT_EQ(
        archive.messages.texts().join(QLatin1Char('|')).toStdString(),
        ("Si è verificato un errore nella lettura dei file\r" + refused + "|Procedura di lettura terminata")
            .toStdString());
    EXPECT_EQ(import.lastError().toStdString(), refused.toStdString());
    EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 0);
    EXPECT_EQ(filesBelow(elsewhere.path()), 0) << "written where the link points";
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link itself is left alone";
  }
}

// The zip `bytes` with the stored checksum of entry `name` spoiled: reading the entry
// fails once it is inflated.
bool damageEntry(QByteArray& bytes, const QString& name) {
  const QByteArray wanted = name.toUtf8();
  for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
    const auto u16 = [&](qsizetype offset) {
      return int(uchar(bytes[offset])) | int(uchar(bytes[offset + 1])) << 8;
    };
    if (bytes.mid(at + 46, u16(at + 28)) != wanted) continue;
    bytes[at + 16] = char(bytes[at + 16] ^ 0x5a);
    return true;
  }
  return false;
}

bool damageEntry(const QString& zipPath, const QString& name) {
  QFile file(zipPath);
  if (!file.open(QIODevice::ReadWrite)) return false;
  QByteArray bytes = file.readAll();
  return damageEntry(bytes, name) && file.seek(0) && file.write(bytes) == bytes.size();
}

// Packages are unpacked while the rows are read: whatever fails, the import tells the
// failure it would meet first going through the packages and then the files in order,
// and leaves neither rows nor files.
TEST(SupplyImportUnpacking, TheFirstFailureInOrderIsToldAndNothingIsLeft) {
  SupplyShape shape;
  shape.documents = 100;
  shape.unitsPerDocument = 4;
  const QString stun = shape.stun;
  const QString crc = QStringLiteral("dati danneggiati (controllo CRC non superato)");
  const QString planZip = stun + QStringLiteral("_PL.zip");
  const QString firstPlan = QStringLiteral("P100001.001"), lastPlan = QStringLiteral("P109903.001");
  auto damagedPlans = [&](QStringList plans) {
    return [=](SupplyFiles& f) {
      for (const QString& plan : plans) {
        ASSERT_TRUE(damageEntry(f.find(planZip)->data, plan));
      }
    };
  };
  // The messages name the supply's folder (where the files were being unpacked) and
  // the incoming one.
  using Expected = std::function<QString(const QString& supply, const QString& incoming)>;
  auto unreadablePlan = [&](const QString& plan) -> Expected {
    return [=](const QString& supply, const QString&) {
      return QStringLiteral("Impossibile leggere %1 dal file zip %2/PL/%3: %4")
          .arg(plan, supply, planZip, crc);
    };
  };
  const struct {
    const char* name;
    std::function<void(SupplyFiles&)> change;
    QString damagedDocument;  // in the documents' zip, after it is written
    Expected expected;
  } cases[] = {
      {"a damaged plan near the end of the plans", damagedPlans({lastPlan}), {}, unreadablePlan(lastPlan)},
      {"a damaged plan and a bad date in the polygons",
       [&](SupplyFiles& f) {
         damagedPlans({lastPlan})(f);
         f.find(stun + QStringLiteral("_DM.DAT"))->data.replace("15012023", "31022023");
       },
       {},
       unreadablePlan(lastPlan)},
      {"two damaged plans", damagedPlans({lastPlan, firstPlan}), {}, unreadablePlan(firstPlan)},
      {"a damaged document and a damaged plan", damagedPlans({firstPlan}), QStringLiteral("RM0000090.dat"),
       [&](const QString&, const QString& incoming) {
         return QStringLiteral("Impossibile leggere RM0000090.dat dal file zip %1/%2_40_1.zip: %3")
             .arg(incoming, stun, crc);
       }},
      {"a file where a later entry needs a folder",
       [](SupplyFiles& f) {
         f.documents.append({{QStringLiteral("x"), "x"}, {QStringLiteral("x/y.txt"), "y"}});
       },
       {},
       [](const QString& supply, const QString&) {
         return QStringLiteral("Impossibile creare la cartella %1/DOC/x: %2")
             .arg(supply, fileWriteErrorText(EEXIST));
       }},
      {"a folder where a later entry is a file",
       [](SupplyFiles& f) {
         f.documents.append({{QStringLiteral("x/y.txt"), "y"}, {QStringLiteral("x"), "x"}});
       },
       {},
       [](const QString& supply, const QString&) {
         return QStringLiteral("Impossibile sostituire il file %1/DOC/x: %2")
             .arg(supply, systemErrorText(EISDIR));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestArchive archive;
    ASSERT_TRUE(archive.ok());
    QTemporaryDir incoming;
    SupplyFiles files = SupplyBuilder(shape).files();
    c.change(files);
    QString error;
    ASSERT_TRUE(SupplyBuilder::write(incoming.path(), stun, files, 1, &error)) << error.toStdString();
    if (!c.damagedDocument.isEmpty()) {
      ASSERT_TRUE(damageEntry(incoming.filePath(stun + QStringLiteral("_40_1.zip")), c.damagedDocument));
    }

    SupplyImport import(archive.context());
    EXPECT_EQ(import.importSupplies(incoming.path(), {{stun + QStringLiteral("_40_1.zip"), true}}, nullptr),
              QList<SupplyResult>{SupplyResult::Failed});
    EXPECT_EQ(import.lastError().toStdString(),
              c.expected(archive.context().paths.supplyFolder(stun), incoming.path()).toStdString());
    EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 0);
    EXPECT_EQ(filesBelow(archive.context().paths.forniture()), 0);
  }
}

// A program folder reached through a link (a folder of the office's server, say): the
// unpacking writes below the link's target, but the clerk reads the supply's folder by
// the path they know, with the reason, and no work folder of the import, in the box as
// in the log.
TEST(SupplyImportLinks, AProgramFolderReachedThroughALinkIsNamedByThatPath) {
  const QString stun = QStringLiteral("H501_202401");
  const QString planZip = stun + QStringLiteral("_PL.zip");
  constexpr qint64 kLargestFile = 8 << 20;  // the archive stays far below it
  const struct {
    const char* name;
    std::function<void(SupplyFiles&)> change;
    qint64 fileSizeLimit;  // 0: none
    QString expected;      // %1: the supply's folder through the link
  } cases[] = {
      {"a file where an entry needs a folder",
       [](SupplyFiles& f) {
         f.documents.append({{QStringLiteral("x"), "x"}, {QStringLiteral("x/y.txt"), "y"}});
       },
       0, QStringLiteral("Impossibile creare la cartella %1/DOC/x: ") + fileWriteErrorText(EEXIST)},
      {"a file larger than the disk allows",
       [](SupplyFiles& f) {
         f.documents.append({QStringLiteral("RM0000003.dat"), QByteArray(kLargestFile + 1, 0)});
       },
       kLargestFile,
       QStringLiteral("Impossibile scrivere il file %1/DOC/RM0000003.dat: ") + fileWriteErrorText(EFBIG)},
      {"a damaged plan in the plan zip",
       [&](SupplyFiles& f) {
         ASSERT_TRUE(damageEntry(f.find(planZip)->data, QStringLiteral("P100000.001")));
       },
       0,
       QStringLiteral(
           "Impossibile leggere P100000.001 dal file zip %1/PL/%2: dati danneggiati (controllo CRC non "
           "superato)")
           .arg(QStringLiteral("%1"), planZip)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestArchive archive;
    ASSERT_TRUE(archive.ok());
    const QString realFolder = archive.programFolder();
    const QString throughLink = QDir(archive.root()).filePath(QStringLiteral("collegamento"));
    ASSERT_TRUE(QFile::link(realFolder, throughLink));
    archive.context().paths.programFolder = throughLink;
    const QString incoming = archive.folder(QStringLiteral("incoming"));
    SupplyShape shape;
    shape.stun = stun;
    SupplyFiles files = SupplyBuilder(shape).files();
    c.change(files);
    ASSERT_TRUE(SupplyBuilder::write(incoming, stun, files));

    SupplyImport import(archive.context());
    {
      std::optional<test::FileSizeLimit> limit;
      if (c.fileSizeLimit > 0) {
        limit.emplace(rlim_t(c.fileSizeLimit));
        ASSERT_TRUE(limit->ok());
      }
      ASSERT_EQ(import.importSupplies(incoming, {{stun + QStringLiteral("_40_1.zip"), true}}, nullptr),
                QList<SupplyResult>{SupplyResult::Failed});
    }
    const QString expected = c.expected.arg(archive.context().paths.supplyFolder(stun));
    ASSERT_TRUE(expected.startsWith(QStringLiteral("Impossibile")));
    EXPECT_EQ(archive.messages.texts(),
              (QStringList{QStringLiteral("Si è verificato un errore nella lettura dei file\r") + expected,
                           QStringLiteral("Procedura di lettura terminata")}));
    const QString log = QString::fromUtf8(test::readAll(ProgramLog::fileIn(throughLink)));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Lettura della fornitura %1_40_1.zip non riuscita: %2\n").arg(stun, expected)))
        << log.toStdString();
    for (const QString& told : {archive.messages.texts().join(u'|'), log}) {
      EXPECT_FALSE(told.contains(QStringLiteral(".part-"))) << told.toStdString();
      EXPECT_FALSE(told.contains(realFolder + u'/')) << told.toStdString();
    }
    EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 0);
    EXPECT_EQ(filesBelow(archive.context().paths.forniture()), 0);
  }
}

// A desk killed while it imports a supply large enough to take a while, then the next
// import in this process.
TEST(SupplyImportKilled, AKilledImportLeavesNoSupplyFolderAndTheNextImportCleansUp) {
  test::TestArchive archive;
  ASSERT_TRUE(archive.ok());
  QTemporaryDir incoming;
  SupplyShape shape;
  shape.documents = 600;
  shape.unitsPerDocument = 4;
  QString error;
  ASSERT_TRUE(SupplyBuilder::write(incoming.path(), shape.stun, SupplyBuilder(shape).files(), 1, &error))
      << error.toStdString();
  const QString forniture = archive.context().paths.forniture();

  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QStringLiteral(SUPPLY_IMPORT_CHILD), {archive.programFolder(), incoming.path()});
  ASSERT_TRUE(child.waitForStarted());
  // Killed once a few files of the supply's 3,000 are out.
  QElapsedTimer waited;
  waited.start();
  while (filesBelow(forniture) < 100) {
    ASSERT_EQ(child.state(), QProcess::Running) << "the import ended before it could be killed";
    ASSERT_LT(waited.elapsed(), 120000);
    QThread::msleep(1);
  }
  child.kill();  // SIGKILL
  ASSERT_TRUE(child.waitForFinished());

  EXPECT_FALSE(QFileInfo::exists(archive.context().paths.supplyFolder(shape.stun)))
      << "part of a supply left";
  EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 0);

  SupplyImport import(archive.context());
  EXPECT_EQ(
      import.importSupplies(incoming.path(), {{shape.stun + QStringLiteral("_40_1.zip"), true}}, nullptr),
      QList<SupplyResult>{SupplyResult::Imported});
  EXPECT_EQ(QDir(forniture)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .join(QLatin1Char('|'))
                .toStdString(),
            shape.stun.toStdString())
      << "the killed import's unpacking is gone";
  EXPECT_EQ(archive.count(QStringLiteral("UIU")), 2400);
  // The document list and data, census header and data, three metric files and the
  // plan zip, and the plans.
  EXPECT_EQ(filesBelow(archive.context().paths.supplyFolder(shape.stun)), 1 + 600 + 2 + 4 + 2400);
}

// A desk killed after its supply's folder moved into place but before the rows were
// committed, then the next start.
TEST(SupplyImportKilled, AFolderWhoseRowsWereNeverCommittedGoesAtTheNextStart) {
  test::TestArchive archive;
  ASSERT_TRUE(archive.ok());
  const QString incoming = archive.folder(QStringLiteral("incoming"));
  const QString kept = archive.folder(QStringLiteral("kept"));
  SupplyShape killed, imported;
  imported.stun = QStringLiteral("H501_202212");
  ASSERT_TRUE(SupplyBuilder::write(incoming, killed.stun, SupplyBuilder(killed).files()));
  ASSERT_TRUE(SupplyBuilder::write(kept, imported.stun, SupplyBuilder(imported).files()));
  ASSERT_EQ(importAll(archive, kept), QList<SupplyResult>{SupplyResult::Imported});
  const QString keptFolder = archive.context().paths.supplyFolder(imported.stun);
  const int keptFiles = filesBelow(keptFolder);
  // As a kill between that supply's commit and its unmarking would leave it.
  ASSERT_EQ(markUnfinished(keptFolder), 0);

  QProcess child;
  child.start(QStringLiteral(SUPPLY_IMPORT_CHILD),
              {archive.programFolder(), incoming, QStringLiteral("--uccidi-prima-del-commit")});
  ASSERT_TRUE(child.waitForFinished(120000));
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
  const QString orphan = archive.context().paths.supplyFolder(killed.stun);
  ASSERT_TRUE(QFileInfo::exists(orphan)) << "killed elsewhere than between the move and the commit";
  EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 1);

  removeUnfinishedSupplies(archive.context());
  EXPECT_FALSE(QFileInfo::exists(orphan)) << "a supply folder without its rows is left";
  EXPECT_EQ(filesBelow(keptFolder), keptFiles) << "a committed supply's folder lost files";
  EXPECT_FALSE(QFileInfo::exists(QDir(keptFolder).filePath(unfinishedMarkName())));

  EXPECT_EQ(importAll(archive, incoming), QList<SupplyResult>{SupplyResult::Imported});
  EXPECT_EQ(archive.count(QStringLiteral("UIU")),
            SupplyBuilder(imported).unitCount() + SupplyBuilder(killed).unitCount());
  EXPECT_EQ(filesBelow(orphan), keptFiles);
  removeUnfinishedSupplies(archive.context());
  EXPECT_EQ(filesBelow(orphan), keptFiles) << "a start removed a committed supply";
}

// A disk failing under the import: a write-back that failed (Linux tells it to the
// syncs of the file system only), a full disk met by the sync before the commit, the
// move into place refused. The supply fails with its cause, told and logged, leaves
// nothing, and the next supply is imported.
TEST(SupplyImportDiskFailures, TheSupplyFailsWithItsCauseAndLeavesNothing) {
  const QString failing = QStringLiteral("H501_202301"), next = QStringLiteral("H501_202302");
  const QString notOnTheDisk =
      QStringLiteral("Impossibile registrare sul disco i file della cartella %1: %2");
  const struct {
    const char* name;
    disk::Step step;
    int error;
    QString where;  // any step of that kind when empty: the failing supply's comes first
    QString reason;
  } cases[] = {
      {"a write-back failed while unpacking", disk::Step::WriteAhead, EIO, {}, notOnTheDisk},
      {"the sync before the commit fails", disk::Step::FileSystem, EIO, {}, notOnTheDisk},
      {"the sync before the commit finds the disk full", disk::Step::FileSystem, ENOSPC, {}, notOnTheDisk},
      {"the move into place refused", disk::Step::Rename, EACCES, failing,
       QStringLiteral("Impossibile creare la cartella %1: %2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestArchive archive;
    ASSERT_TRUE(archive.ok());
    const QString incoming = archive.folder(QStringLiteral("incoming"));
    for (const QString& stun : {failing, next}) {
      SupplyShape shape;
      shape.stun = stun;
      ASSERT_TRUE(SupplyBuilder::write(incoming, stun, SupplyBuilder(shape).files()));
    }
    test::DiskSteps steps(archive.programFolder());
    steps.failStep(c.step, c.error, c.where);

    SupplyImport import(archive.context());
    ASSERT_EQ(
        import.importSupplies(incoming, {{failing + "_40_1.zip", true}, {next + "_40_1.zip", true}}, nullptr),
        (QList<SupplyResult>{SupplyResult::Failed, SupplyResult::Imported}));
    const QStringList failed = steps.lines().filter(QRegularExpression(QStringLiteral("^failed ")));
    ASSERT_EQ(failed.size(), 1);
    // The early writes and the sync before the commit go through the one descriptor
    // held on FORNITURE.
    if (c.step == disk::Step::WriteAhead) {
      EXPECT_EQ(failed[0], QStringLiteral("failed writeahead ~/FORNITURE"));
    }
    if (c.step == disk::Step::FileSystem) {
      EXPECT_EQ(failed[0], QStringLiteral("failed filesystem ~/FORNITURE"));
    }

    const QString reason = c.reason.arg(
        QDir::toNativeSeparators(archive.context().paths.supplyFolder(failing)), fileWriteErrorText(c.error));
    EXPECT_EQ(archive.messages.texts(),
              (QStringList{QStringLiteral("Si è verificato un errore nella lettura dei file\r") + reason,
                           QStringLiteral("Procedura di lettura terminata")}));
    const QString log = QString::fromUtf8(test::readAll(ProgramLog::fileIn(archive.programFolder())));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Lettura della fornitura %1_40_1.zip non riuscita: %2\n").arg(failing, reason)))
        << log.toStdString();
    EXPECT_FALSE(log.contains(next)) << log.toStdString();

    EXPECT_EQ(archive.value(QStringLiteral("SELECT group_concat(STUN) FROM PACCHETTI")).toString(), next);
    const QVariant kept = archive.value(QStringLiteral("SELECT ID_PACCHETTO FROM PACCHETTI"));
    for (const char* table : {"ORVEL", "UIU", "DM", "SC"})
      EXPECT_EQ(
          archive
              .value(QStringLiteral("SELECT count(*) FROM %1 WHERE ID_PACCHETTO IS NOT ?").arg(table), {kept})
              .toInt(),
          0)
          << table;
    // Neither the failing supply's folder nor its unpacking is left.
    EXPECT_EQ(QDir(archive.context().paths.forniture())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{next});
    EXPECT_GT(filesBelow(archive.context().paths.supplyFolder(next)), 0);
  }
}

// A supply whose commit SQLite reports failed only because the sync of the data folder
// after it failed is imported: its rows and its folder stay, the folder loses its mark of
// an unfinished import (the next start would otherwise take it for one), and a warning
// says to read it again should a power cut take it back. A commit truly refused
// (another program reading) keeps nothing of the supply. The next supply imports.
TEST(SupplyImportDiskFailures, ASupplyTheDiskDidNotConfirmIsKeptAndTold) {
  const QString first = QStringLiteral("H501_202301"), next = QStringLiteral("H501_202302");
  for (const bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed ? "not confirmed by the disk" : "refused");
    test::TestArchive archive;
    ASSERT_TRUE(archive.ok());
    archive.waitBriefly();
    const QString incoming = archive.folder(QStringLiteral("incoming"));
    for (const QString& stun : {first, next}) {
      SupplyShape shape;
      shape.stun = stun;
      ASSERT_TRUE(SupplyBuilder::write(incoming, stun, SupplyBuilder(shape).files()));
    }
    SupplyImport import(archive.context());
    test::DiskSteps steps(archive.programFolder());
    std::optional<test::ReadingProgram> reader;
    if (confirmed) steps.failStep(disk::Step::Folder, EIO, QStringLiteral("dati"));
    // Another program reads at the first supply's commit only.
    import.setBeforeCommit([&, commits = 0]() mutable {
      if (!confirmed && commits++ == 0) {
        ASSERT_TRUE(reader.emplace(archive.context().paths.archiveFile()).ok());
  }
  else {
    reader.reset();
  }
});

EXPECT_EQ(import.importSupplies(incoming, {{first + "_40_1.zip", true}, {next + "_40_1.zip", true}}, nullptr),
          (QList<SupplyResult>{confirmed ? SupplyResult::Imported : SupplyResult::Failed,
                               SupplyResult::Imported}));
EXPECT_EQ(archive.value(QStringLiteral("SELECT group_concat(STUN) FROM PACCHETTI")).toString(),
          confirmed ? first + u',' + next : next);
const QString folder = archive.context().paths.supplyFolder(first);
EXPECT_EQ(QFileInfo::exists(folder), confirmed);
EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(unfinishedMarkName())));
const QString dati = QDir::toNativeSeparators(archive.context().paths.dati());
const QString told = confirmed
                         ? QStringLiteral(
                               "La fornitura H501_202301 è stata letta e registrata nell'archivio, ma il "
                               "disco non ha confermato la registrazione (errore del disco).\rSe dopo "
                               "un'interruzione di corrente la fornitura H501_202301 mancasse dall'elenco "
                               "delle forniture, leggerla di nuovo; se il problema si ripete, far "
                               "controllare il disco della cartella dei dati ") +
                               dati + u'.'
                         : QStringLiteral(
                               "Si è verificato un errore nella lettura dei file\rErrore dell'archivio: "
                               "l'archivio dei dati è in uso da un altro programma.\rRiprovare più tardi.");
EXPECT_EQ(archive.messages.texts().join(u'|').toStdString(),
          (told + QStringLiteral("|Procedura di lettura terminata")).toStdString());
EXPECT_EQ(archive.messages.boxes().value(0).kind,
          confirmed ? test::RecordingMessages::Kind::Warning : test::RecordingMessages::Kind::Information);
}  // namespace
}  // namespace pelorin

// The mark of an unfinished import is the first file the supply's work writes in
// FORNITURE itself (everything else goes below its work folder): a disk with no room
// left for it, here no entry for one more file, fails the supply naming that folder
// and why, and leaves nothing.
TEST(SupplyImportDiskFailures, AMarkThatCannotBeWrittenNamesFornitureAndWhy) {
  const SupplyShape shape;
  // What the supply's folder holds once imported (its mark is gone by then).
  int entries = 0;
  {
    test::TestArchive sized;
    ASSERT_TRUE(sized.ok());
    const QString incoming = sized.folder(QStringLiteral("incoming"));
    ASSERT_TRUE(SupplyBuilder::write(incoming, shape.stun, SupplyBuilder(shape).files()));
    ASSERT_EQ(importAll(sized, incoming), QList<SupplyResult>{SupplyResult::Imported});
    QDirIterator it(sized.context().paths.supplyFolder(shape.stun),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    for (; it.hasNext(); it.next()) ++entries;
  }
  test::TestArchive archive;
  ASSERT_TRUE(archive.ok());
  const QString incoming = archive.folder(QStringLiteral("incoming"));
  ASSERT_TRUE(SupplyBuilder::write(incoming, shape.stun, SupplyBuilder(shape).files()));
  const QString forniture = archive.context().paths.forniture();
  const test::SmallDisk disk(forniture, 4 << 20, entries + 64);
  if (!disk.ok()) GTEST_SKIP() << disk.why().toStdString();
  // Room left for the work folder and all it receives, not for the mark: the disk is
  // filled with empty files, then as many go as the supply needs.
  const QString filler = QDir(forniture).filePath(QStringLiteral("pieno"));
  ASSERT_TRUE(QDir().mkdir(filler));
  int filled = 0;
  while (QFile(QStringLiteral("%1/%2").arg(filler).arg(filled)).open(QIODevice::WriteOnly)) ++filled;
  ASSERT_GT(filled, entries);
  for (int freed = 0; freed < entries + 1; ++freed)
    ASSERT_TRUE(QFile::remove(QStringLiteral("%1/%2").arg(filler).arg(--filled)));

  ASSERT_EQ(importAll(archive, incoming), QList<SupplyResult>{SupplyResult::Failed});
  EXPECT_EQ(
      archive.messages.texts(),
      (QStringList{QStringLiteral("Si è verificato un errore nella lettura dei file\rImpossibile scrivere "
                                  "nella cartella %1: %2")
                       .arg(QDir::toNativeSeparators(forniture), fileWriteErrorText(ENOSPC)),
                   QStringLiteral("Procedura di lettura terminata")}));
  EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 0);
  EXPECT_EQ(QDir(forniture).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("pieno")});
}

// A full disk while the supply is unpacked: the child's FORNITURE is a small file
// system of its own, mounted in a namespace of the child's.
TEST(SupplyImportDiskFull, AFullDiskIsNamedInTheMessageAndNoRowIsKept) {
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (unshare.isEmpty()) GTEST_SKIP() << "unshare missing";
  test::TestArchive archive;
  ASSERT_TRUE(archive.ok());
  const QString incoming = archive.folder(QStringLiteral("incoming"));
  SupplyShape shape;
  shape.documents = 100;  // a page of the small disk for each of its 500 files
  ASSERT_TRUE(SupplyBuilder::write(incoming, shape.stun, SupplyBuilder(shape).files()));
  const QString forniture = archive.context().paths.forniture();
  ASSERT_TRUE(QDir().mkpath(forniture));

  QProcess child;
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(
      unshare,
      {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
       QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$1\" || exit 77; exec \"$2\" \"$3\" \"$4\""),
       QStringLiteral("sh"), forniture, QStringLiteral(SUPPLY_IMPORT_CHILD), archive.programFolder(),
       incoming});
  ASSERT_TRUE(child.waitForFinished(120000));
  if (child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0)
    GTEST_SKIP() << "no file system of its own for the child: " << child.readAllStandardError().toStdString();
  // The file or folder that did not fit, in the supply's own folder, and what to do.
  const QString told = QString::fromUtf8(child.readAllStandardOutput());
  const QString expected =
      QStringLiteral(
          "^box: Si è verificato un errore nella lettura dei file Impossibile (scrivere il file|creare "
          "la cartella) %1/\\S+: %2\nbox: Procedura di lettura terminata\n$")
          .arg(QRegularExpression::escape(archive.context().paths.supplyFolder(shape.stun)),
               QRegularExpression::escape(fileWriteErrorText(ENOSPC)));
  EXPECT_TRUE(QRegularExpression(expected).match(told).hasMatch()) << told.toStdString();
  EXPECT_EQ(archive.count(QStringLiteral("PACCHETTI")), 0);
}

}  // namespace
}  // namespace pelorin
