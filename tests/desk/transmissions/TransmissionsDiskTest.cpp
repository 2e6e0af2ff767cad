// A transmission on a disk that fails it: its file is on the disk before it is said
// made, a commit or a folder the disk does not confirm, a zip's sync, rename or folder
// sync refused, a full disk; and what a killed transmission left is removed. On the file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include "TransmissionsFixture.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/transmissions/Transmissions.h"
#include "support/DiskSteps.h"
#include "support/FileSizeLimit.h"
#include "support/ReadingProgram.h"
#include "support/SmallDisk.h"
#include "support/TestArchive.h"

using pelorin::Transmissions;
using pelorin::test::RecordingMessages;

namespace {

using pelorin::test::kFinished;
using pelorin::test::readFile;
using pelorin::test::readZip;
using pelorin::test::TransmissionsTest;

// The response file is on the disk, by its bytes and its name, before the clerk is
// told it is made and sends it.
TEST_F(TransmissionsTest, TheResponseFileIsOnTheDiskBeforeItIsSaidMade) {
  pelorin::test::DiskSteps steps(t.programFolder());
  steps.noteBoxes(t.messages);
  ASSERT_GT(create(), 0);
  // The transmission committed, trasmissioni/ made new, by its name first, then the
  // zip's record committed.
  EXPECT_EQ(
      steps.lines(),
      QStringList({"folder ~/dati", "folder ~", "file ~/trasmissioni/H501_0001.zip.tmp",
                   "rename ~/trasmissioni/H501_0001.zip.tmp -> ~/trasmissioni/H501_0001.zip",
                   "folder ~/trasmissioni", "folder ~/dati", "box Creazione file terminata in: " + zip1()}));
}

// The transmission's commit, or the record of its zip, that SQLite reports failed only
// because the sync of the data folder after it failed: the transmission is made, its
// documents marked sent, its file written and recorded, and a warning tells the one
// step to take should a power cut take the record back. A commit truly refused (another
// program reading) changes nothing and says so.
TEST_F(TransmissionsTest, ACommitTheDiskDidNotConfirmGoesOnAsDoneAndIsTold) {
  using Fault = pelorin::test::DiskSteps::Fault;
  const QString dati = QDir::toNativeSeparators(t.context().paths.dati());
  const QString tail = QStringLiteral(
                           "; se il problema si ripete, far controllare il disco della cartella "
                           "dei dati ") +
                       dati + u'.';
  const QString notConfirmed = QStringLiteral(
      ", ma il disco non ha confermato la registrazione (errore del disco).\rSe dopo "
      "un'interruzione di corrente ");
  const QString report = "Creazione file terminata in: " + zip1() + "\r" + kFinished;
  const struct {
    const char* what;
    const char* afterRename;  // the failing sync is the first of dati/ after this rename
    bool reader;
    QStringList told;
  } cases[] = {
      {"the transmission's commit not confirmed",
       "",
       false,
       {"La trasmissione n. 0001 è stata registrata nell'archivio" + notConfirmed +
            "la trasmissione n. 0001 mancasse dall'elenco delle trasmissioni, crearla di nuovo con \"Crea "
            "nuova trasmissione\"" +
            tail,
        report}},
      {"the zip's record not confirmed",
       "H501_0001.zip.tmp",
       false,
       {"Il file " + QDir::toNativeSeparators(zip1()) +
            " è stato creato e la sua posizione registrata nella trasmissione n. 0001" + notConfirmed +
            "\"Info file\" non indicasse questo file, crearlo di nuovo con \"Crea file XML\"" + tail,
        report}},
      {"the commit refused",
       "",
       true,
       {"Impossibile creare la nuova trasmissione; l'archivio non è stato modificato.\rErrore dell'archivio: "
        "l'archivio dei dati è in uso da un altro programma.\rRiprovare più tardi."}},
  };
  t.waitBriefly();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    noTransmissionYet();
    qint64 id = 0;
    {
      pelorin::test::DiskSteps steps(t.programFolder());
      std::optional<pelorin::test::ReadingProgram> reader;
      if (c.reader) {
        ASSERT_TRUE(reader.emplace(t.context().paths.archiveFile()).ok());
      } else {
        steps.failStepsAfterRename(c.afterRename, {Fault{pelorin::disk::Step::Folder, EIO, "dati"}});
      }
      id = create();
    }
    EXPECT_EQ(t.messages.texts().join(u'|').toStdString(), c.told.join(u'|').toStdString());
    EXPECT_EQ(t.messages.boxes().value(0).kind,
              c.reader ? RecordingMessages::Kind::Error : RecordingMessages::Kind::Warning);
    EXPECT_EQ(id > 0, !c.reader);
    EXPECT_EQ(t.count("TRASM_DETAIL"), c.reader ? 0 : 6);
    EXPECT_EQ(t.value("select count(*) from ORVEL where DA_INVIARE = 'S'").toInt(), c.reader ? 7 : 1);
    EXPECT_EQ(t.value("select ZIPFILE from TRASM").toString(), c.reader ? QString() : zip1());
    EXPECT_EQ(QFileInfo::exists(zip1()), !c.reader);
    EXPECT_EQ(t.shell.opened, c.reader ? QStringList() : QStringList{trasmissioni()});
  }
}

// trasmissioni/ cannot be made, or is made but the disk does not confirm its name: the
// transmission stays registered with no zip recorded, the cause is named, no folder is
// left, and "Crea file XML" writes the file once the disk allows. The box gives that one
// step, in place of the cause's own "ripetere l'operazione" where it has one.
TEST_F(TransmissionsTest, AFolderNotMadeAfterTheCommitIsToldAndTheTransmissionCanBeRewritten) {
  const struct {
    const char* what;
    int cause;
  } cases[] = {{"a plain file holds its name", EEXIST},
               {"its name not synced", EIO},
               {"no space left for its name", ENOSPC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.messages.clear();
    t.shell.opened.clear();
    const QString zip = service.zipPath(*service.nextSerial());
    qint64 id = 0;
    {
      pelorin::test::DiskSteps steps(t.programFolder());
      if (c.cause == EEXIST) {
        QFile blocker(trasmissioni());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
      } else {
        // The commit's own sync of dati/ passes; the next folder's fails.
        steps.afterStep = [&steps, cause = c.cause, armed = false](pelorin::disk::Step step,
                                                                   const QString& path) mutable {
          if (armed || step != pelorin::disk::Step::Folder || !path.endsWith("/dati")) return;
          armed = true;
          steps.failStep(pelorin::disk::Step::Folder, cause);
        };
      }
      id = create();
      if (c.cause != EEXIST) {
        EXPECT_EQ(steps.lines(), (QStringList{"folder ~/dati", "failed folder ~"}));
      }
    }
    ASSERT_GT(id, 0);
    ASSERT_EQ(t.messages.boxes().size(), 1);
    EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
    EXPECT_TRUE(t.messages.lastText().startsWith("La trasmissione n. "));
    EXPECT_TRUE(t.messages.lastText().contains("è stata registrata"));
    const QString cause =
        c.cause == ENOSPC
            ? QString::fromUtf8(
                  "spazio su disco esaurito: liberare spazio sul disco e creare il file con "
                  "\"Crea file XML\".")
            : pelorin::fileWriteErrorText(c.cause) + ".\rIl file potrà essere creato con \"Crea file XML\".";
    EXPECT_TRUE(t.messages.lastText().endsWith("\rImpossibile creare la cartella " +
                                               QDir::toNativeSeparators(trasmissioni()) + ": " + cause))
        << t.messages.lastText().toStdString();
    EXPECT_EQ(t.messages.lastText().count("Crea file XML"), 1);
    EXPECT_FALSE(t.messages.lastText().contains("ripetere"));
    EXPECT_TRUE(t.shell.opened.isEmpty());
    EXPECT_EQ(t.value("select count(*) from TRASM_DETAIL where ID_TRASM = ?", {id}).toInt(), 6);
    EXPECT_TRUE(t.value("select ZIPFILE from TRASM where ID_TRASM = ?", {id}).isNull());
    EXPECT_EQ(QFileInfo(trasmissioni()).isFile(), c.cause == EEXIST);
    EXPECT_FALSE(QFileInfo(trasmissioni()).isDir());

    QFile::remove(trasmissioni());
    t.messages.clear();
    ASSERT_TRUE(service.writeResponseFile(id));
    EXPECT_EQ(t.value("select ZIPFILE from TRASM where ID_TRASM = ?", {id}).toString(), zip);
    EXPECT_EQ(readZip(zip).entries.size(), 3u);  // the response file and the attachments

    // The next case sends the same documents again, to a folder not yet made.
    t.exec("update ORVEL set DA_INVIARE = case when ID_ORVEL = 7 then 'N' else 'S' end");
    ASSERT_TRUE(QDir(trasmissioni()).removeRecursively());
  }
}

TEST_F(TransmissionsTest, FailedRewriteKeepsTheEarlierZip) {
  const qint64 id = create();
  ASSERT_GT(id, 0);
  const QByteArray earlier = readFile(zip1());
  ASSERT_FALSE(earlier.isEmpty());

  // The zip's temporary name is taken by a folder: the new zip cannot be written.
  ASSERT_TRUE(QDir().mkpath(zip1() + ".tmp"));
  t.exec("update ORVEL set ESITOCONTROLLO = 'AI' where ID_ORVEL = 5");
  t.messages.clear();
  t.shell.opened.clear();
  EXPECT_FALSE(service.writeResponseFile(id));
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
  EXPECT_TRUE(t.messages.lastText().startsWith("Il file di risposta non è stato creato.\r"));
  EXPECT_TRUE(t.shell.opened.isEmpty());
  EXPECT_EQ(readFile(zip1()), earlier);
  EXPECT_EQ(t.value("select ZIPFILE from TRASM").toString(), zip1());
  EXPECT_EQ(folderEntries(), QStringList({"H501_0001.zip", "H501_0001.zip.tmp"}));
}

// A disk that fails the zip's sync, its rename or its folder's sync: the new
// transmission stays registered with no zip recorded nor left under its name; a
// rewrite keeps the earlier zip and the zip recorded; each failure names its cause.
TEST_F(TransmissionsTest, AFailedDiskStepRecordsNoZipAndKeepsTheEarlierOne) {
  const struct {
    const char* what;
    pelorin::disk::Step step;
    const char* where;
  } cases[] = {
      {"the zip's sync", pelorin::disk::Step::File, ".zip.tmp"},
      {"the zip's rename", pelorin::disk::Step::Rename, ".zip.tmp"},
      {"the folder's sync", pelorin::disk::Step::Folder, "trasmissioni"},
  };
  QStringList made;  // the zips of the cases before
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.exec("update ORVEL set DA_INVIARE = 'S' where ID_PACCHETTO in (1, 2)");
    const int serial = *service.nextSerial();
    const QString zip = service.zipPath(serial);
    t.messages.clear();
    qint64 id = 0;
    {
      pelorin::test::DiskSteps steps(trasmissioni());
      steps.failStep(c.step, EIO, c.where);
      id = create();
    }
    ASSERT_GT(id, 0);
    EXPECT_EQ(t.value("select count(*) from ORVEL where DA_INVIARE = 'S' and ID_PACCHETTO in (1, 2)").toInt(),
              0);
    EXPECT_TRUE(t.value("select ZIPFILE from TRASM where ID_TRASM = ?", {id}).isNull());
    EXPECT_EQ(folderEntries(), made);
    ASSERT_EQ(t.messages.boxes().size(), 1);
    EXPECT_TRUE(t.messages.lastText().startsWith(
        QStringLiteral("La trasmissione n. %1 è stata registrata").arg(Transmissions::serialText(serial))));
    EXPECT_TRUE(t.messages.lastText().contains("Impossibile salvare il file " +
                                               QDir::toNativeSeparators(zip) + ": errore del disco."))
        << t.messages.lastText().toStdString();

    ASSERT_TRUE(service.writeResponseFile(id));
    made << QFileInfo(zip).fileName();
    const QByteArray earlier = readFile(zip);
    t.exec("update ORVEL set ESITOCONTROLLO = 'AI' where ID_ORVEL = 4");
    t.messages.clear();
    t.shell.opened.clear();
    {
      pelorin::test::DiskSteps steps(trasmissioni());
      steps.failStep(c.step, EIO, c.where);
      EXPECT_FALSE(service.writeResponseFile(id));
    }
    EXPECT_EQ(readFile(zip), earlier);
    EXPECT_EQ(t.value("select ZIPFILE from TRASM where ID_TRASM = ?", {id}).toString(), zip);
    EXPECT_EQ(folderEntries(), made);
    EXPECT_TRUE(t.shell.opened.isEmpty());
    EXPECT_EQ(
        t.messages.lastText(),
        QStringLiteral("Il file di risposta non è stato creato.\rImpossibile salvare il file %1: errore "
                       "del disco.\rIl file precedente con lo stesso nome è rimasto com'era.")
            .arg(QDir::toNativeSeparators(zip)));
  }
}

// A full disk, and a file that may not grow as large, while the response file and its
// attachments are written: the clerk reads the zip, the folder they know and the cause,
// never the work folder; the earlier zip stays and no work is left behind.
TEST_F(TransmissionsTest, ADiskThatRefusesTheFilesNamesTheFolderAndTheCause) {
  for (const int cause : {EFBIG, ENOSPC}) {
    SCOPED_TRACE(cause);
    std::optional<pelorin::test::SmallDisk> disk;
    if (cause == ENOSPC) {
      disk.emplace(trasmissioni(), 256 * 1024);
      if (!disk->ok()) GTEST_SKIP() << disk->why().toStdString();
    }
    t.exec("update ORVEL set DA_INVIARE = 'S' where ID_ORVEL = 5");
    const qint64 id = create();
    ASSERT_GT(id, 0);
    const QString zip = service.zipPath(*service.nextSerial() - 1);
    const QByteArray earlier = readFile(zip);
    ASSERT_FALSE(earlier.isEmpty());
    const QStringList before = folderEntries();
    t.messages.clear();
    t.shell.opened.clear();
    {
      std::optional<pelorin::test::FileSizeLimit> limit;
      if (cause == ENOSPC) {
        ASSERT_TRUE(disk->fillLeaving("riempimento", 0));
      } else {
        ASSERT_TRUE(limit.emplace(10).ok());
      }
      EXPECT_FALSE(service.writeResponseFile(id));
    }
    EXPECT_EQ(
        t.messages.lastText(),
        QStringLiteral("Il file di risposta non è stato creato.\rImpossibile preparare il file %1 nella "
                       "cartella %2: %3.")
            .arg(QFileInfo(zip).fileName(), QDir::toNativeSeparators(trasmissioni()),
                 pelorin::fileWriteErrorText(cause)));
    EXPECT_TRUE(t.shell.opened.isEmpty());
    EXPECT_EQ(readFile(zip), earlier);
    QStringList left = folderEntries();
    left.removeAll("riempimento");
    EXPECT_EQ(left, before);
  }
}

TEST_F(TransmissionsTest, TheNextTransmissionRemovesWhatAKilledOneLeft) {
  // A kill while the file was written leaves the work folder and partial zips.
  ASSERT_TRUE(QDir().mkpath(QDir(trasmissioni()).filePath("060324170000/sub")));
  const QStringList left{"H501_0007.zip.tmp", "H501_0007.zip.tmp.Xy12Ab", "H501_0008.zip.tmp.q9LmZt"};
  const QStringList kept{"H501_0006.zip", "H501_0006.zip.tmpfile", "060324.txt", "NOTE"};
  for (const QString& name : left + kept + QStringList{"060324170000/F0000001.PDF"}) {
    QFile file(QDir(trasmissioni()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  // Links are never followed nor removed.
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QFile::link(elsewhere.path(), QDir(trasmissioni()).filePath("070324170000")));

  ASSERT_GT(create(), 0);
  QStringList expected = kept + QStringList{"070324170000", "H501_0001.zip"};
  expected.sort();
  EXPECT_EQ(folderEntries().join(' ').toStdString(), expected.join(' ').toStdString());
}

}  // namespace
