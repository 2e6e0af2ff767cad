/*
 * Checks what an install lays down and keeps: a fresh install's archive and settings, a reinstall
 * over an office's folder that keeps its archive rows, settings and own services file, and the
 * archive-making tool run from the installed folder. Reinstalls go through installDesk into a
 * temporary prefix; the other checks read the prebuilt install at PELORIN_TEST_INSTALL.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "desk/core/archive/Archive.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/frame/DeskSettings.h"
#include "desk/core/frame/ServiceAddresses.h"
#include "support/InstallTool.h"
#include "support/TestApp.h"
#include "support/TestServer.h"

namespace {

// Runs CMake in script mode on the install script with the given prefix and waits with no time
// bound; returns the script's exit code, or -1 if the process crashed.
int installDesk(const QString& prefix) {
  QProcess p;
  // Forwarding sends the script's output to the test's own output, so a failing install shows its
  // reason.
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QStringLiteral(CMAKE_COMMAND),
          {"-DCMAKE_INSTALL_PREFIX=" + prefix, "-P", QStringLiteral(DESK_INSTALL_SCRIPT)});
  p.waitForFinished(-1);
  // After a crash the exit code means nothing, hence -1, which no caller's comparison with 0
  // accepts.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

TEST(InstalledFolder, ArchiveHoldsTheMunicipalitiesAndSettingsAreTheDefaults) {
  pelorin::test::ensureApplication();
  pelorin::Archive a(QStringLiteral(PELORIN_TEST_INSTALL "/dati/archivio.db"));
  ASSERT_TRUE(a.open().ok);
  QSqlQuery q(a.database());
  // The second column adds up a per-row boolean, so it counts the rows matching the Roma entry: 1
  // means present and not duplicated.
  ASSERT_TRUE(q.exec("SELECT count(*), sum(CODICE='H501' AND NOME='Roma' AND PROV='RM') FROM COMUNI"));
  ASSERT_TRUE(q.next());
  EXPECT_GT(q.value(0).toInt(), 7000);
  EXPECT_EQ(q.value(1).toInt(), 1);
  q.finish();

  pelorin::IniFile ini;
  ASSERT_TRUE(ini.load(PELORIN_TEST_INSTALL "/PELORIN.INI").ok);
  pelorin::DeskSettings s;
  // An empty result from loadSettings means the shipped file was read without complaint.
  EXPECT_TRUE(pelorin::loadSettings(ini, s).isEmpty());
  EXPECT_TRUE(s.primaEsecuzione);
  // The shipped name is the bare prefix, trailing space included.
  EXPECT_EQ(s.ente.denominazione, "COMUNE DI ");
}

TEST(InstalledFolder, InstallingAgainKeepsTheOfficesArchiveAndSettings) {
  pelorin::test::ensureApplication();
  QTemporaryDir dir;
  ASSERT_EQ(installDesk(dir.path()), 0);
  {
    // The inner scope closes the archive before the second install runs over it.
    pelorin::Archive a(dir.filePath("dati/archivio.db"));
    ASSERT_TRUE(a.open().ok);
    ASSERT_TRUE(QSqlQuery(a.database()).exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202401')"));
  }
  {
    QFile ini(dir.filePath("PELORIN.INI"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // An extra CRLF section; if the file still ends with it after reinstalling, the install did
    // not rewrite the settings.
    ini.write("[MIA]\r\nX=1\r\n");
  }
  ASSERT_EQ(installDesk(dir.path()), 0);
  pelorin::Archive a(dir.filePath("dati/archivio.db"));
  ASSERT_TRUE(a.open().ok);
  QSqlQuery q(a.database());
  ASSERT_TRUE(q.exec("SELECT STUN FROM PACCHETTI"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "H501_202401");
  QFile ini(dir.filePath("PELORIN.INI"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().endsWith("[MIA]\r\nX=1\r\n"));
}

TEST(InstalledFolder, ServiceAddressesFileIsLaidDownOnlyWhenMissing) {
  pelorin::test::ensureApplication();
  const pelorin::ServiceAddresses shipped =
      pelorin::ServiceAddresses::ofInstallation({QStringLiteral(PELORIN_TEST_INSTALL)});
  EXPECT_TRUE(QFile::exists(PELORIN_TEST_INSTALL "/SERVIZI.INI"));
  // The shipped file gives the same web page as a default-constructed ServiceAddresses.
  EXPECT_EQ(shipped.webPage, pelorin::ServiceAddresses().webPage);

  // An office's own file, its name in another case, is kept and no second one is added.
  QTemporaryDir dir;
  const QByteArray office = "[SERVIZI]\r\nSITOWEB=https://www.comune.example\r\n";
  {
    QFile f(dir.filePath("servizi.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(office);
  }
  ASSERT_EQ(installDesk(dir.path()), 0);
  // entryList sorts by name, so exactly these two entries mean no upper-case SERVIZI.INI was added
  // beside the office's lower-case file.
  EXPECT_EQ(QDir(dir.path()).entryList({"*.ini", "*.INI"}, QDir::Files),
            QStringList({"PELORIN.INI", "servizi.ini"}));
  QFile f(dir.filePath("servizi.ini"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), office);
  EXPECT_EQ(pelorin::ServiceAddresses::ofInstallation({dir.path()}).webPage, "https://www.comune.example");
}

// The program folder alone, without the sources: its install tool makes the archive on a
// server with the municipality list installed beside it; without that list it says where
// it looked; --help says what it does and what it needs.
TEST(InstalledFolder, TheInstallToolMakesAServerArchiveWithTheListInstalledBesideIt) {
  const QString installed = QStringLiteral(PELORIN_TEST_INSTALL);
  const QString list = installed + "/comuni/comuni_istat.csv";
  ASSERT_TRUE(QFileInfo::exists(list));
  QFile csv(list);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // Newlines less one for the header: a file of 7,901 newline-ended lines gives 7,900
  // municipalities.
  const int municipalities = int(csv.readAll().count('\n')) - 1;
  pelorin::test::TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();

  const pelorin::test::ToolRun made =
      pelorin::test::runInstallTool({"--servizio", "archivio"}, installed + "/PelorinMakeArchive");
  EXPECT_EQ(made.exit, 0) << made.err.toStdString();
  EXPECT_EQ(made.out,
            QStringLiteral("Archivio creato sul servizio \"archivio\" (%1 comuni)\n").arg(municipalities));
  EXPECT_GT(municipalities, 7000);
  EXPECT_EQ(server.count("COMUNI"), municipalities);

  // The tool alone in a folder: no list beside it.
  QTemporaryDir alone;
  // A copy of the tool with nothing beside it, so it must report the path where it looked.
  ASSERT_TRUE(QFile::copy(installed + "/PelorinMakeArchive", alone.filePath("PelorinMakeArchive")));
  const pelorin::test::ToolRun without =
      pelorin::test::runInstallTool({"--servizio", "archivio"}, alone.filePath("PelorinMakeArchive"));
  EXPECT_EQ(without.exit, 1);
  EXPECT_EQ(without.err, "L'elenco dei comuni installato con il programma non c'è (" +
                             alone.filePath("comuni/comuni_istat.csv") +
                             "): indicare l'elenco sul comando, o installare di nuovo il programma.\n");

  const pelorin::test::ToolRun help =
      pelorin::test::runInstallTool({"--help"}, installed + "/PelorinMakeArchive");
  EXPECT_EQ(help.exit, 0);
  // Each phrase is checked as a substring; on failure the phrase and the whole help text are
  // printed.
  for (const char* told : {"crea l'archivio dei dati di PELORIN, vuoto, con l'elenco dei comuni",
                           "--servizio <servizio>", "Il database del servizio deve essere vuoto e del ruolo",
                           "file delle password", "comuni/comuni_istat.csv"})
    EXPECT_TRUE(help.out.contains(QString::fromUtf8(told))) << told << "\n" << help.out.toStdString();
}
