// The data module's start and end: without an archive, and with an archive whose
// journal a failed replace left beside a kept name; the boxes of a run over beneath the clerk.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <cerrno>

#include "desk/core/context/ProgramLog.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/RunMessages.h"
#include "support/DamagedArchives.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"
#include "support/TestApp.h"
#include "support/TestArchive.h"

using pelorin::test::RecordingMessages;

TEST(DataModule, MissingArchiveIsReportedAndSettingsAreStillWrittenAtTheEnd) {
  pelorin::test::ensureApplication();
  QTemporaryDir dir;
  RecordingMessages messages;
  pelorin::test::RecordingShell shell;
  {
    pelorin::DataModule dm(dir.path(), messages, shell);
    EXPECT_FALSE(dm.start());
    EXPECT_TRUE(dm.settings().primaEsecuzione);
    dm.settings().primaEsecuzione = false;
    dm.end();
  }
  ASSERT_EQ(messages.boxes().size(), 1);
  EXPECT_EQ(messages.boxes()[0].kind, RecordingMessages::Kind::Error);
  EXPECT_TRUE(messages.boxes()[0].text.startsWith("Archivio dei dati non trovato:\r"));
  EXPECT_FALSE(QFile::exists(dir.filePath("dati/archivio.db")));
  QFile ini(dir.filePath("PELORIN.INI"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("\r\nPRIMAESECUZIONE=FALSE\r\n"));
}

// A journal that a failed replace (or a power cut in the middle of one) left beside a
// kept name holding the archive itself, with the replace's note: the next start puts it
// back before the archive is opened, so the dead commit is taken back; where it cannot
// go back, the start refuses with the words that say where it lies, and opens nothing.
TEST(DataModule, AStrandedJournalGoesBackBeforeTheArchiveOpensOrTheStartRefuses) {
  for (const bool goesBack : {true, false}) {
    SCOPED_TRACE(goesBack ? "goes back" : "cannot go back");
    pelorin::test::TestArchive t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    t.addDocuments(30);
    t.archive().close();
    const QString archive = t.context().paths.archiveFile();
    pelorin::test::dieHalfWayThroughACommit(archive);
    const QString kept = QDir::cleanPath(t.context().paths.dati()) + "/archivio-sostituito-20261215093000.db";
    // A second name of the archive itself, as the keeping makes it.
    ASSERT_EQ(::link(QFile::encodeName(archive).constData(), QFile::encodeName(kept).constData()), 0);
    ASSERT_TRUE(QFile::rename(archive + "-journal", kept + "-journal"));
    // The note the keeping writes before it moves a side file.
    {
      QFile note(archive + ".spostati");
      ASSERT_TRUE(note.open(QIODevice::WriteOnly));
      note.write("archivio-sostituito-20261215093000.db\ncollegamento\n-journal\n");
    }
    const QByteArray journal = pelorin::test::readAll(kept + "-journal");

    pelorin::test::DiskSteps steps(t.programFolder());
    if (!goesBack) steps.failStep(pelorin::disk::Step::Rename, EACCES, "-journal");
    pelorin::DataModule dm(t.programFolder(), t.messages, t.shell);
    const bool started = dm.start();
    const QString log = QString::fromUtf8(pelorin::test::readAll(t.programFolder() + "/pelorin.log"));
    if (goesBack) {
      EXPECT_TRUE(started) << t.messages.texts().join("|").toStdString();
      EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join("|").toStdString();
      EXPECT_TRUE(
          log.contains(QString::fromUtf8("Rimesso accanto all'archivio %1 il suo file di lavoro, rimasto "
                                         "come %2-journal")
                           .arg(archive, kept)))
          << log.toStdString();
      EXPECT_FALSE(QFile::exists(kept));
      EXPECT_FALSE(QFile::exists(kept + "-journal"));
      EXPECT_FALSE(QFile::exists(archive + ".spostati"));
      EXPECT_TRUE(
          steps.inOrder({"rename ~/dati/archivio-sostituito-20261215093000.db-journal -> "
                         "~/dati/archivio.db-journal",
                         "folder ~/dati"}))
          << steps.lines().join("\n").toStdString();
      EXPECT_EQ(dm.archive().isOpen(), true);
      dm.end();
      const pelorin::test::ArchiveLook look = pelorin::test::lookInto(archive);
      EXPECT_EQ(look.integrity, QStringList{"ok"});
      EXPECT_EQ(look.documents, 30);
      continue;
    }
    EXPECT_FALSE(started);
    EXPECT_EQ(t.messages.texts(),
              QStringList{
                  QString::fromUtf8(
                      "Il file di lavoro dell'archivio %1, messo da parte da una sostituzione non conclusa, "
                      "non è potuto tornare accanto all'archivio: è rimasto come %2-journal (permesso "
                      "negato).\r"
                      "Senza di esso l'archivio non è integro: il programma non lo aprirà finché quel "
                      "file non sarà tornato al suo posto.\r"
                      "Chiudere il programma e chiamare l'assistenza, senza spostare né cancellare i "
                      "file della cartella %3: a ogni avvio il programma prova a rimetterlo al suo "
                      "posto.")
                      .arg(archive, kept, QDir::cleanPath(t.context().paths.dati()))});
    EXPECT_FALSE(dm.archive().isOpen());
    dm.end();
    EXPECT_EQ(pelorin::test::readAll(kept + "-journal"), journal);
    EXPECT_FALSE(QFile::exists(archive + "-journal"));
    EXPECT_TRUE(QFile::exists(archive + ".spostati"));
  }
}

// Once the run is over beneath the clerk (told that the program ends), a job still on its
// way says nothing more: every kind of box goes to the log only, and a question is answered
// No, so that nothing more is done. Until then every box reaches the clerk as asked.
TEST(DataModule, OnceTheRunIsOverNoBoxReachesTheClerkAndEveryQuestionIsAnsweredNo) {
  QTemporaryDir dir;
  RecordingMessages clerk;
  const QString log = pelorin::ProgramLog::fileIn(dir.path());
  pelorin::RunMessages run(clerk, log);
  using Default = pelorin::Messages::Default;
  const auto everyBox = [&run] {
    run.information("Procedura di lettura terminata");
    run.warning("Attenzione");
    run.error("Salvataggio non eseguito.");
    run.notice("Fatto.", "Salvataggio Archivio");
    const bool first = run.question("Procedere?");
    return std::make_pair(first, run.question("Sostituire?", "Conferma", Default::No));
  };
  clerk.answers({true, true});
  EXPECT_EQ(everyBox(), std::make_pair(true, true));
  EXPECT_EQ(clerk.texts().size(), 6);
  EXPECT_EQ(clerk.boxes()[5].byDefault, Default::No);

  clerk.clear();
  run.endRun();
  clerk.answers({true, true});
  EXPECT_EQ(everyBox(), std::make_pair(false, false));
  EXPECT_TRUE(clerk.empty());
  EXPECT_EQ(clerk.pendingAnswers(), 2);
  QFile written(log);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(written.readAll());
  EXPECT_EQ(logged.count("Messaggio non mostrato, il programma viene chiuso: "), 6);
  EXPECT_TRUE(logged.contains("Salvataggio non eseguito."));
}
