// A transmission recorded by a desk whose session then ends while another desk restores the
// archive: its file is not written, the restore's notice is the clerk's last box, and the line
// the log keeps in place of the transmission's own box says what is true: the restore replaced
// the transmissions too, so its file can be written only if the backup held it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "desk/core/backup/Backup.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/context/ProgramLog.h"
#include "support/DeskProcess.h"
#include "support/OtherDesks.h"
#include "support/RecordingMessages.h"
#include "support/TestServer.h"

namespace pelorin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(TransmissionAfterRestore, TheHeldBackLineSaysTheRestoreTookTheTransmissionAway) {
  test::TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  ASSERT_TRUE(server.makeArchive());
  // One package and document P1 marked to send, so the desk's transmission has something to carry.
  ASSERT_TRUE(server.exec("INSERT INTO PACCHETTI (STUN, DOC_PERIODO_RIF) VALUES ('H501_202301', '01/2024')"));
  ASSERT_TRUE(
      server.exec("INSERT INTO ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO, DA_INVIARE) "
                  "SELECT 1, ID_PACCHETTO, 'P1', 'AI', 'S' FROM PACCHETTI"));
  QTemporaryDir folder;
  AppPaths paths;
  // The ini, the backups, the transmissions and the log all land in this temporary folder.
  paths.programFolder = folder.path();
  QFile ini(paths.iniFile());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The archive is reached through the service that TestServer's service file points at this
  // test's database.
  ini.write("[ENTE]\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n[ARCHIVIO]\r\nSERVIZIO=" +
            test::TestServer::service().toUtf8() + "\r\n");
  ini.close();
  const QString zip = QDir(paths.salvataggi()).filePath("PELORIN.ZIP");
  {
    // The backup is taken before any transmission exists, so restoring it brings back an empty
    // TRASM.
    BackupSettings backup = BackupSettings::forBackup(paths);
    backup.archive = server.db();
    test::RecordingMessages messages;
    ASSERT_TRUE(QDir().mkpath(paths.salvataggi()) && runBackup(backup, zip, messages))
        << messages.texts().join('|').toStdString();
  }

  test::DeskProcess desk(QStringLiteral(DESK_START_CHILD), {paths.programFolder});
  ASSERT_TRUE(desk.ready()) << desk.output().toStdString();
  // The desk answers with the server's process id for its connection, for example "sessione
  // 12345", which captures "12345".
  const QRegularExpressionMatch session = QRegularExpression("sessione (\\d+)").match(desk.act("sessione"));
  ASSERT_TRUE(session.hasMatch()) << desk.output().toStdString();
  // The desk stops after recording the transmission and before writing its file; the count of 1
  // proves the row was written.
  desk.tell("trasmetti-ferma");
  ASSERT_TRUE(desk.says("fermo")) << desk.output().toStdString();
  ASSERT_EQ(server.count("TRASM"), 1) << "recorded before its file";
  // Ending that backend ends the stopped desk's session, and sessionGone waits until the server no
  // longer lists it.
  ASSERT_TRUE(server.asSuperuser("SELECT pg_terminate_backend(" + session.captured(1) + ")"));
  ASSERT_TRUE(test::sessionGone(server, session.captured(1).toInt()));
  {
    // The scope ends the restoring desk before the first one resumes.
    test::DeskProcess restoring(QStringLiteral(DESK_START_CHILD), {paths.programFolder});
    ASSERT_TRUE(restoring.ready()) << restoring.output().toStdString();
    const std::string done = restoring.act("ripristina " + zip.toUtf8()).toStdString();
    ASSERT_THAT(done, HasSubstr("eseguito con successo")) << done;
    EXPECT_EQ(restoring.end(), 0);
  }

  // Once resumed, only lines starting "box: " are message boxes, and the restore's notice must be
  // the only one.
  const QStringList boxes = desk.act("avanti").split('\n').filter(QRegularExpression("^box: "));
  ASSERT_EQ(boxes.size(), 1) << desk.output().toStdString();
  EXPECT_TRUE(boxes[0].startsWith("box: Un altro utente ha ripristinato l'archivio dei dati"))
      << boxes[0].toStdString();
  // The desk ends with 1; the restore took the TRASM row away, and no zip was written.
  EXPECT_EQ(desk.end(), 1);
  EXPECT_EQ(server.count("TRASM"), 0);
  EXPECT_EQ(QDir(paths.trasmissioni()).entryList({"*.zip"}, QDir::Files), QStringList{});
  QFile logFile(ProgramLog::fileIn(paths.programFolder));
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  const std::string log = QString::fromUtf8(logFile.readAll()).toStdString();
  // The withheld transmission's box is logged instead, with the number 0001.
  EXPECT_THAT(
      log, HasSubstr("Messaggio non mostrato, il programma viene chiuso: La trasmissione n. 0001 era stata "
                     "registrata, ma un altro utente ha poi ripristinato l'archivio dei dati da un "
                     "salvataggio, che ha sostituito anche le trasmissioni: il file di risposta non è stato "
                     "creato. Avviato di nuovo il programma, la trasmissione n. 0001 è nell'elenco solo se "
                     "il salvataggio la conteneva; se non c'è, i documenti sono da trasmettere come li "
                     "segna il salvataggio."))
      << log;
  // The absence of this line shows that writing the XML never started.
  EXPECT_THAT(log, Not(HasSubstr("Crea file XML"))) << log;
}

}  // namespace
}  // namespace pelorin
