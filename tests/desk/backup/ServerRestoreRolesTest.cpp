// The restore onto a server archive made by the earlier install tool (without the restore
// mark's table), in an office that gives each clerk a role of its own: the table is made only
// as the install tool makes it, by the owner of the archive's tables or one of its members,
// and then every clerk's role reads and writes it as it does the archive's tables; a clerk's
// role that may not is refused before anything is touched and told the install tool's step,
// and a refusal of the server's rights is never told as a thing to repeat.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerRestoreMark.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/context/AppPaths.h"
#include "support/DeskProcess.h"
#include "support/OfficeRoles.h"
#include "support/OtherDesks.h"
#include "support/TestArchive.h"
#include "support/TestServer.h"

namespace pelorin {
namespace {

using test::OfficeRoles;
using test::TestServer;
using ::testing::HasSubstr;
using ::testing::Not;

// The archive as the earlier install tool left it, its tables owned by "titolare"; "socio" a
// member of that role; "impiegato" a clerk with every right on the rows, and the right to make
// tables. `titolareMakes`: the owner may make tables where the archive lies.
void earlierArchive(TestServer& server, OfficeRoles& roles, bool titolareMakes = true) {
  ASSERT_TRUE(server.makeArchive());
  ASSERT_TRUE(server.exec("DROP TABLE RIPRISTINO"));
  for (const QString& table : archiveTableNames())
    ASSERT_TRUE(server.exec(QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(table, roles.name("titolare"))));
  const QString clerk = roles.name("impiegato");
  for (const QString& sql :
       {"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + clerk,
        "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + clerk,
        "GRANT CREATE ON SCHEMA public TO " + clerk,
        "GRANT " + roles.name("titolare") + " TO " + roles.name("socio")})
    ASSERT_TRUE(server.exec(sql)) << sql.toStdString();
  if (titolareMakes) {
    ASSERT_TRUE(server.exec("GRANT CREATE ON SCHEMA public TO " + roles.name("titolare")));
  }
}

// A backup of an archive file holding the supply `stun`.
QString fileBackup(test::TestArchive& file, const QString& stun) {
  file.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN) VALUES ('%1')").arg(stun));
  file.archive().close();
  const QString zip = file.folder("Salvataggi") + "/PELORIN.ZIP";
  EXPECT_TRUE(runBackup(BackupSettings::forBackup(file.context().paths), zip, file.messages))
      << file.messages.texts().join('|').toStdString();
  file.messages.clear();
  return zip;
}

QString stuns(TestServer& server) {
  return server.value("SELECT string_agg(STUN, ' ' ORDER BY STUN) FROM PACCHETTI").toString();
}

const char kToolStep[] =
    "\rChiedere a chi gestisce il server di eseguire una volta il passo d'installazione PelorinMakeArchive "
    "--servizio %1 con l'utente%2 proprietario delle tabelle dell'archivio, che aggiunge la tabella "
    "RIPRISTINO e dà "
    "a ogni utente dell'archivio i permessi su di essa, poi ripetere il ripristino.";

}  // namespace

TEST(ServerRestoreRoles, OnAnEarlierArchiveOnlyTheOwnersRoleMakesTheMarkAndEveryClerkReadsIt) {
  const struct {
    const char* what;
    const char* restorer;
    bool titolareMakes;
    bool restored;
  } cases[] = {
      {"a clerk's role that may make tables but does not own the archive", "impiegato", true, false},
      {"a member of the owner's role", "socio", true, true},
      {"a member of the owner's role, the owner unable to make tables there", "socio", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    OfficeRoles roles(server, {"titolare", "socio", "impiegato"});
    ASSERT_TRUE(roles.ok());
    earlierArchive(server, roles, c.titolareMakes);
    ASSERT_TRUE(server.exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202302')"));
    test::TestArchive file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const QString zip = fileBackup(file, "H501_202301");
    BackupSettings restore = BackupSettings::forRestore(file.context().paths);
    restore.archive = roles.connect(c.restorer);

    EXPECT_EQ(runRestore(restore, zip, file.messages), c.restored);
    ASSERT_EQ(file.messages.boxes().size(), 1) << file.messages.texts().join('|').toStdString();
    const QString told = file.messages.lastText();
    QSqlDatabase clerk = roles.connect("impiegato");
    if (c.restored) {
      EXPECT_TRUE(told.startsWith("Riristino archivio eseguito con successo.")) << told.toStdString();
      EXPECT_EQ(stuns(server), "H501_202301");
      EXPECT_EQ(
          server.value("SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = 'ripristino'::regclass")
              .toString(),
          roles.name("titolare"));
      // Every clerk reads the mark, and its desk opens the archive.
      QString mark;
      EXPECT_FALSE(readRestoreMark(clerk, &mark).isValid());
      EXPECT_FALSE(mark.isEmpty());
      Archive opened(Archive::Service{"impiegato"});
      EXPECT_TRUE(opened.open().ok);
      continue;
    }
    EXPECT_TRUE(told.startsWith("Ripristino non eseguito: l'archivio corrente non è stato modificato.\r"))
        << told.toStdString();
    EXPECT_FALSE(told.contains("scegliere un altro salvataggio")) << told.toStdString();
    EXPECT_FALSE(told.contains("Ripetere il ripristino")) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QString::fromUtf8(kToolStep).arg(
        c.restorer, c.titolareMakes ? " \"" + roles.name("titolare") + "\"," : "")))
        << told.toStdString();
    if (c.titolareMakes) {
      // Told before anything is touched: not even the server's rows kept aside.
      EXPECT_THAT(
          told.toStdString(),
          HasSubstr(QStringLiteral("è stato creato da una versione precedente del programma e non ha la "
                                   "tabella RIPRISTINO, da cui le altre postazioni vengono a sapere di un "
                                   "ripristino; l'utente \"%1\" con cui il programma si collega non può "
                                   "aggiungerla, perché non è il proprietario delle tabelle dell'archivio.")
                        .arg(roles.name(c.restorer))
                        .toStdString()));
      EXPECT_EQ(QDir(file.context().paths.salvataggi()).entryList({"PELORIN_sostituito_*"}), QStringList{});
    } else {
      EXPECT_THAT(told.toStdString(), HasSubstr("non permette questa operazione all'utente"));
    }
    EXPECT_EQ(stuns(server), "H501_202302");
    EXPECT_FALSE(server.value("SELECT to_regclass('ripristino') IS NOT NULL").toBool());
  }
}

// The same as processes: a clerk's desk whose session ended while a member of the owner's role
// restored the earlier archive from a desk of its own is told, at its next action, that the
// archive was restored (not refused by the server), and starts again on the restored archive.
TEST(ServerRestoreRoles, AnotherClerksDeskIsToldOfTheRestoreAndStartsAgain) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  OfficeRoles roles(server, {"titolare", "socio", "impiegato"});
  ASSERT_TRUE(roles.ok());
  earlierArchive(server, roles);
  ASSERT_TRUE(server.exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202301')"));
  QTemporaryDir folders;
  const auto deskFolder = [&folders](const char* service) {
    const QString folder = folders.filePath(service);
    QDir().mkpath(folder + "/Salvataggi");
    QFile ini(folder + "/PELORIN.INI");
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        QByteArray("[ENTE]\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n[ARCHIVIO]\r\nSERVIZIO=") +
        service + "\r\n");
    return folder;
  };
  const QString partner = deskFolder("socio"), clerkFolder = deskFolder("impiegato");
  const QString zip = partner + "/Salvataggi/PELORIN.ZIP";
  {
    BackupSettings backup = BackupSettings::forBackup(AppPaths{partner});
    backup.archive = roles.connect("socio");
    test::RecordingMessages messages;
    ASSERT_TRUE(runBackup(backup, zip, messages)) << messages.texts().join('|').toStdString();
  }
  ASSERT_TRUE(server.exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202302')"));  // gone with the restore

  test::DeskProcess clerk(QStringLiteral(DESK_START_CHILD), {clerkFolder});
  ASSERT_TRUE(clerk.ready()) << clerk.output().toStdString();
  const QRegularExpressionMatch session = QRegularExpression("sessione (\\d+)").match(clerk.act("sessione"));
  ASSERT_TRUE(session.hasMatch()) << clerk.output().toStdString();
  ASSERT_TRUE(server.asSuperuser("SELECT pg_terminate_backend(" + session.captured(1) + ")"));
  ASSERT_TRUE(test::sessionGone(server, session.captured(1).toInt()));
  {
    test::DeskProcess restoring(QStringLiteral(DESK_START_CHILD), {partner});
    ASSERT_TRUE(restoring.ready()) << restoring.output().toStdString();
    const std::string done = restoring.act("ripristina " + zip.toUtf8()).toStdString();
    ASSERT_THAT(done, HasSubstr("eseguito con successo")) << done;
    EXPECT_EQ(restoring.end(), 0);
  }
  ASSERT_EQ(stuns(server), "H501_202301");

  const std::string told = clerk.act("trasmetti").toStdString();
  EXPECT_THAT(told, HasSubstr("box: Un altro utente ha ripristinato l'archivio dei dati")) << told;
  EXPECT_THAT(told, Not(HasSubstr("non permette"))) << told;
  EXPECT_EQ(clerk.end(), 1);
  test::DeskProcess again(QStringLiteral(DESK_START_CHILD), {clerkFolder});
  EXPECT_TRUE(again.ready()) << again.output().toStdString();
  EXPECT_EQ(again.end(), 0) << again.output().toStdString();
}

}  // namespace pelorin
