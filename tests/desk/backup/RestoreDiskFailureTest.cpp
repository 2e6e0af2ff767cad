// A restore on a disk that fails: each result of the replace is told as what it is,
// the data folder's own faults under its name and never under the backup's, and no
// box names the restore's work folder. The keeping's own steps are tested one by one
// in ArchiveKeepingTest: here, one row per result, for its message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <optional>

#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/archive/whole/ArchiveOffline.h"
#include "desk/core/archive/whole/ArchiveTables.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/zip/ZipWriter.h"
#include "support/DamagedArchives.h"
#include "support/DiskSteps.h"
#include "support/FileSizeLimit.h"
#include "support/Folders.h"
#include "support/SmallDisk.h"
#include "support/TestArchive.h"

using pelorin::BackupSettings;
using pelorin::disk::Step;
using pelorin::test::DiskSteps;
using pelorin::test::readAll;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 30, 0));

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

class RestoreDiskFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    t.addDocuments(30);
    t.archive().close();  // as the main window does before the dialog
    settings = BackupSettings::forRestore(t.context().paths);
    archiveFile = t.context().paths.archiveFile();
    dati = QDir::cleanPath(t.context().paths.dati());
    kept = dati + "/archivio-sostituito-20261215093000.db";
    saved = t.programFolder() + "/salvato.zip";
    restored = readAll(archiveFile);
    pelorin::ZipWriter zip(saved);
    zip.addFile(archiveFile, "archivio.db");
    QString why;
    ASSERT_TRUE(zip.write(&why)) << why.toStdString();
    // The last commit died half way: the archive is whole only with its journal.
    pelorin::test::dieHalfWayThroughACommit(archiveFile);
    archive = readAll(archiveFile);
    journal = readAll(archiveFile + "-journal");
  }
  bool restore() {
    return pelorin::runRestore(settings, saved, t.messages, {}, [] { return kNow; });
  }
  QStringList files() const {
    return QDir(dati).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // The archive and its journal as the dead commit left them, and opened, whole.
  void expectAsItWas() {
    EXPECT_EQ(files(), QStringList({"archivio.db", "archivio.db-journal"}));
    EXPECT_TRUE(readAll(archiveFile) == archive);
    EXPECT_TRUE(readAll(archiveFile + "-journal") == journal);
    const pelorin::test::ArchiveLook look = pelorin::test::lookInto(archiveFile);
    EXPECT_EQ(look.integrity, QStringList{"ok"}) << look.integrity.join("|").toStdString();
    EXPECT_EQ(look.documents, 30);
  }

  TestArchive t;
  BackupSettings settings;
  QString archiveFile;
  QString dati;
  QString kept;
  QString saved;
  QByteArray restored;
  QByteArray archive;
  QByteArray journal;
};

const QString kUnchanged =
    QString::fromUtf8("Ripristino non eseguito: l'archivio corrente non è stato modificato.\r");

}  // namespace

TEST_F(RestoreDiskFailure, EachResultOfTheReplaceIsToldAsWhatItIs) {
  enum class Ends { Unchanged, NotRecorded, Stranded };
  const struct {
    const char* what;
    QList<DiskSteps::Fault> faults;
    const char* trigger;  // armed once a file whose name ends so has been renamed; empty: at once
    Ends ends;
    QString told;
  } cases[] = {
      {"the replaced archive's second name",
       {{Step::Link, EIO, ""}},
       "",
       Ends::Unchanged,
       kUnchanged +
           QString::fromUtf8("Impossibile conservare %1 come %2: errore del disco.").arg(archiveFile, kept)},
      {"the restored file's rename",
       {{Step::Rename, EIO, ".ripristino"}},
       "",
       Ends::Unchanged,
       kUnchanged + "Impossibile sostituire " + archiveFile + ": errore del disco."},
      {"the folder after the rename",
       {{Step::Folder, EIO, "dati"}},
       "/archivio.db",
       Ends::NotRecorded,
       QString::fromUtf8(
           "L'archivio è stato ripristinato dal salvataggio %1 ed è in uso, ma il disco non ha "
           "confermato di averlo registrato: errore del disco.\r"
           "L'archivio sostituito è stato conservato come %2.\r"
           "Se dopo un'interruzione di corrente ricomparisse l'archivio sostituito, ripetere il "
           "ripristino; se il problema si ripete, far controllare il disco della cartella dei dati %3.")
           .arg(saved, kept, dati)},
      {"the journal's way back",
       {{Step::Rename, EIO, ".ripristino"}, {Step::Rename, EACCES, "-journal"}},
       "archivio.db-journal",
       Ends::Stranded,
       QString::fromUtf8(
           "Ripristino non eseguito.\r"
           "La sostituzione dell'archivio %1 non è riuscita (errore del disco) e il suo file di "
           "lavoro, messo da parte, non è potuto tornare accanto all'archivio: è rimasto come "
           "%2-journal (permesso negato).\r")
           .arg(archiveFile, kept)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : files()) QFile::remove(dati + "/" + name);
    writeFile(archiveFile, archive);
    writeFile(archiveFile + "-journal", journal);
    t.messages.clear();
    pelorin::ArchiveTables tables(t.archive(), t.messages);
    {
      // As the dialog runs it: once it closes, the archive is connected again, save a
      // stranded one. (Connected again, an archive as it was would play its journal.)
      std::optional<pelorin::ArchiveOffline> offline;
      if (c.ends == Ends::Stranded)
        offline.emplace(t.archive(), tables, t.messages, pelorin::ArchiveJob::Restore);
      DiskSteps steps(t.programFolder());
      steps.failStepsAfterRename(c.trigger, c.faults);
      EXPECT_FALSE(restore());
      EXPECT_EQ(steps.lines().filter("failed ").size(), c.faults.size())
          << steps.lines().join("\n").toStdString();
    }
    ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join("|").toStdString();
    // Done but not confirmed is a warning; the rest, errors.
    EXPECT_EQ(t.messages.boxes()[0].kind, c.ends == Ends::NotRecorded ? RecordingMessages::Kind::Warning
                                                                      : RecordingMessages::Kind::Error);
    const QString told = t.messages.lastText();
    if (c.ends == Ends::Stranded) {
      EXPECT_TRUE(told.startsWith(c.told)) << told.toStdString();
    } else {
      EXPECT_EQ(told, c.told);
    }
    EXPECT_FALSE(told.contains("ripristino-")) << told.toStdString();
    EXPECT_FALSE(told.contains("file di salvataggio")) << told.toStdString();
    switch (c.ends) {
      case Ends::Unchanged: expectAsItWas(); break;
      case Ends::NotRecorded:
        // In use, and the replaced archive kept with its journal.
        EXPECT_EQ(readAll(archiveFile), restored);
        EXPECT_EQ(pelorin::test::lookInto(kept).documents, 30);
        break;
      case Ends::Stranded:
        // Not connected again, nor restored over: the clerk has been told why.
        EXPECT_FALSE(t.archive().isOpen());
        EXPECT_TRUE(told.endsWith(pelorin::strandedText(archiveFile))) << told.toStdString();
        t.messages.clear();
        EXPECT_FALSE(restore());
        EXPECT_EQ(t.messages.texts(), QStringList{QString::fromUtf8("Ripristino non eseguito.\r") +
                                                  pelorin::strandedText(archiveFile)});
        EXPECT_EQ(readAll(kept + "-journal"), journal);
        EXPECT_EQ(readAll(archiveFile), archive);
        break;
    }
  }
}

// The backup is sound and the data folder cannot take it: the box names the data
// folder and its cause, with what to do, and the archive stays as it was.
TEST_F(RestoreDiskFailure, TheDataFoldersOwnFaultsNameItAndNotTheBackup) {
  {
    // A file that may not grow on this disk: freeing space would not help.
    const pelorin::test::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    EXPECT_FALSE(restore());
  }
  EXPECT_EQ(t.messages.texts(), QStringList{kUnchanged +
                                            "Impossibile estrarre il file archivio.db dal salvataggio nella "
                                            "cartella dei dati " +
                                            dati + ": " + pelorin::fileWriteErrorText(EFBIG) + "."});
  expectAsItWas();

  // A data folder where no work folder can be made.
  BackupSettings gone = settings;
  gone.archiveFolder = t.root() + "/senza/dati/";
  t.messages.clear();
  EXPECT_FALSE(pelorin::runRestore(gone, saved, t.messages));
  EXPECT_EQ(t.messages.texts(),
            QStringList{kUnchanged + "Impossibile preparare il ripristino nella cartella dei dati " +
                        t.root() + "/senza/dati: file o cartella inesistente."});

  // A data folder on a disk with too little room left for the restored archive.
  const QString small = t.folder("piccolo");
  const pelorin::test::SmallDisk disk(small, 4 * 1024 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why().toStdString();
  writeFile(small + "/archivio.db", restored);
  ASSERT_TRUE(disk.fillLeaving("pieno", restored.size() / 2));
  BackupSettings onSmall = settings;
  onSmall.archiveFolder = small + "/";
  t.messages.clear();
  EXPECT_FALSE(pelorin::runRestore(onSmall, saved, t.messages));
  EXPECT_EQ(t.messages.texts(), QStringList{kUnchanged +
                                            "Impossibile estrarre il file archivio.db dal salvataggio nella "
                                            "cartella dei dati " +
                                            small + ": " + pelorin::fileWriteErrorText(ENOSPC) + "."});
  EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"archivio.db", "pieno"}));
  EXPECT_EQ(readAll(small + "/archivio.db"), restored);
}
