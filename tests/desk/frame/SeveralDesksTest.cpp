// Several desks, each a process of its own (DeskStartChild.cpp), on one program folder
// whose archive is on the test server: they start beside each other, a restore waits for
// none of them and is refused while another runs, imports of the same supply or of two,
// transmissions and saves of one outcome made at once keep every row whole and lose none
// unseen, a killed desk's unfinished import is cleaned at the next start while a live
// one's is not, and a desk whose session the server ended goes on at its next action with
// its hold taken again, or, when another desk restored the archive meanwhile, is told and
// ends writing nothing (an administrator's comment on its tables is no restore). Where two
// must overlap, the first is held at a seam inside its transaction until the test tells it
// to go on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/import/SupplyFolders.h"
#include "support/DeskProcess.h"
#include "support/OtherDesks.h"
#include "support/RecordingMessages.h"
#include "support/SupplyBuilder.h"
#include "support/TestServer.h"

namespace pelorin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const QString kRestore = QStringLiteral("Il ripristino dei dati");
const QString kStunA = QStringLiteral("H501_202301"), kStunB = QStringLiteral("H501_202302");
const QString kImported = QStringLiteral("box: Procedura di lettura terminata");
const QString kNothingToSend = QStringLiteral("Al momento non vi sono esiti da trasmettere");

class Desk : public test::DeskProcess {
 public:
  explicit Desk(const QString& folder) : DeskProcess(QStringLiteral(DESK_START_CHILD), {folder}) {}
  // The server's process that serves it now.
  int session() {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("sessione (\\d+)")).match(act("sessione"));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }
};

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The boxes a desk told in `said`.
QStringList boxes(const QString& said) {
  return said.split(u'\n').filter(QRegularExpression(QStringLiteral("^box: ")));
}

class SeveralDesks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    ASSERT_TRUE(server.makeArchive());
    ASSERT_TRUE(programFolder.isValid());
    paths.programFolder = programFolder.path();
    QFile ini(paths.iniFile());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ENTE]\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n[ARCHIVIO]\r\nSERVIZIO=" +
              test::TestServer::service().toUtf8() + "\r\n");
  }

  // Until the server has seen the session end (a killed desk's, or one it ended).
  bool sessionGone(int pid) { return test::sessionGone(server, pid); }

  // A folder holding the supply `stun` alone, as the clerk picks it to import.
  QByteArray supplyToImport(const QString& stun) {
    const QString folder = QDir(supplies.path()).filePath(stun);
    test::SupplyShape shape;
    shape.stun = stun;
    EXPECT_TRUE(QDir().mkpath(folder) &&
                test::SupplyBuilder::write(folder, stun, test::SupplyBuilder(shape).files()));
    return folder.toUtf8();
  }

  // Each supply in the archive with its documents, and the rows of the other lists.
  QString supplyRows() {
    return server
               .value(
                   QStringLiteral("SELECT string_agg(P.STUN || ':' || (SELECT count(*) FROM ORVEL O WHERE "
                                  "O.ID_PACCHETTO = P.ID_PACCHETTO), ' ' ORDER BY P.STUN) FROM PACCHETTI P"))
               .toString() +
           QStringLiteral(" %1 %2 %3")
               .arg(server.count(QStringLiteral("UIU")))
               .arg(server.count(QStringLiteral("DM")))
               .arg(server.count(QStringLiteral("SC")));
  }

  // Until a session of the test's archive waits for a lock of that type (a desk held
  // behind another), within a bound.
  bool aSessionWaitsFor(const QString& lockType) { return test::aSessionWaitsFor(server, lockType); }

  // A backup of the server's archive among the program folder's backups; empty if it failed.
  QString backedUp() {
    BackupSettings backup = BackupSettings::forBackup(paths);
    backup.archive = server.db();
    const QString zip = QDir(paths.salvataggi()).filePath(QStringLiteral("PELORIN.ZIP"));
    test::RecordingMessages messages;
    const bool done = QDir().mkpath(paths.salvataggi()) && runBackup(backup, zip, messages);
    EXPECT_TRUE(done) << messages.texts().join(u' ').toStdString();
    return done ? zip : QString();
  }

  // The desks' log, for a failure's cause.
  QString log() const { return QString::fromUtf8(bytesOf(ProgramLog::fileIn(paths.programFolder))); }

  test::TestServer server;
  QTemporaryDir programFolder, supplies;
  AppPaths paths;
};

TEST_F(SeveralDesks, DesksStartBesideEachOtherButNotWhileTheArchiveIsHadAlone) {
  Desk first(paths.programFolder), second(paths.programFolder);
  ASSERT_TRUE(first.ready()) << first.output().toStdString();
  ASSERT_TRUE(second.ready()) << second.output().toStdString();
  EXPECT_THAT(second.output().toStdString(), Not(HasSubstr("box:")));
  EXPECT_EQ(first.end(), 0);
  EXPECT_EQ(second.end(), 0);

  // A restore of another desk has it alone: told, and the desk ends writing nothing.
  ArchiveLocks restoring(server.connect());
  const ArchiveLocks::Alone alone(restoring, kRestore);
  ASSERT_TRUE(alone);
  const QByteArray ini = bytesOf(paths.iniFile());
  Desk refused(paths.programFolder);
  EXPECT_EQ(refused.end(), 1);
  EXPECT_THAT(refused.output().toStdString(), HasSubstr("Un altro utente sta usando l'archivio"));
  EXPECT_THAT(refused.output().toStdString(), Not(HasSubstr("pronto")));
  EXPECT_EQ(bytesOf(paths.iniFile()), ini);
  EXPECT_FALSE(QFileInfo::exists(paths.forniture()));
}

TEST_F(SeveralDesks, ARestoreIsRefusedWhileAnotherDeskRunsAndDoneOnceItEnded) {
  const QString zip = backedUp();
  ASSERT_FALSE(zip.isEmpty());
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN) VALUES (?)"), {"H501_209901"}));
  const int after = server.count(QStringLiteral("PACCHETTI"));

  Desk other(paths.programFolder), restoring(paths.programFolder);
  ASSERT_TRUE(other.ready()) << other.output().toStdString();
  ASSERT_TRUE(restoring.ready()) << restoring.output().toStdString();
  const std::string refused = restoring.act("ripristina " + zip.toUtf8()).toStdString();
  EXPECT_THAT(refused, HasSubstr("Ripristino non eseguito"));
  EXPECT_THAT(refused, HasSubstr("in uso da un altro utente"));
  EXPECT_EQ(server.count(QStringLiteral("PACCHETTI")), after);

  EXPECT_EQ(other.end(), 0);
  const std::string done = restoring.act("ripristina " + zip.toUtf8()).toStdString();
  EXPECT_THAT(done, HasSubstr("eseguito con successo")) << done;
  EXPECT_EQ(server.count(QStringLiteral("PACCHETTI")), after - 1);
  EXPECT_EQ(restoring.end(), 0);
}

// The first desk's import is held just before its commit: the second is told another
// desk is importing the supply and writes nothing; once the first has committed, the
// second is told the supply was imported before.
TEST_F(SeveralDesks, TheSameSupplyImportedAtOnceIsImportedByOneDeskAndTheOtherIsTold) {
  const QByteArray folder = supplyToImport(kStunA);
  Desk first(paths.programFolder), second(paths.programFolder);
  ASSERT_TRUE(first.ready()) << first.output().toStdString();
  ASSERT_TRUE(second.ready()) << second.output().toStdString();
  first.tell("importa-ferma registrazione " + folder);
  ASSERT_TRUE(first.says("fermo")) << first.output().toStdString() << log().toStdString();

  const QStringList told = boxes(second.act("importa " + folder));
  ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
  EXPECT_THAT(told[0].toStdString(), HasSubstr("H501_202301 è in uso da un altro utente"));
  EXPECT_EQ(told[1], kImported);
  EXPECT_EQ(server.count(QStringLiteral("PACCHETTI")), 0);

  EXPECT_EQ(boxes(first.act("avanti")), QStringList{kImported});
  EXPECT_EQ(
      boxes(second.act("importa " + folder)),
      (QStringList{QStringLiteral("box: Fornitura:H501_202301 già acquisita in precedenza"), kImported}));
  EXPECT_EQ(supplyRows(), QStringLiteral("H501_202301:2 4 8 4"));
  EXPECT_FALSE(QFileInfo::exists(QDir(paths.supplyFolder(kStunA)).filePath(unfinishedMarkName())));
  EXPECT_EQ(first.end(), 0);
  EXPECT_EQ(second.end(), 0);
}

// The second desk imports a whole supply while the first's import of another is held
// inside its transaction: the server lets them overlap, and both are kept whole.
TEST_F(SeveralDesks, TwoSuppliesImportedAtOnceAreBothImportedWhole) {
  const QByteArray folderA = supplyToImport(kStunA), folderB = supplyToImport(kStunB);
  Desk first(paths.programFolder), second(paths.programFolder);
  ASSERT_TRUE(first.ready()) << first.output().toStdString();
  ASSERT_TRUE(second.ready()) << second.output().toStdString();
  first.tell("importa-ferma registrazione " + folderA);
  ASSERT_TRUE(first.says("fermo")) << first.output().toStdString() << log().toStdString();

  EXPECT_EQ(boxes(second.act("importa " + folderB)), QStringList{kImported}) << log().toStdString();
  EXPECT_EQ(boxes(first.act("avanti")), QStringList{kImported});
  EXPECT_EQ(supplyRows(), QStringLiteral("H501_202301:2 H501_202302:2 8 16 8"));
  for (const QString& stun : {kStunA, kStunB})
    EXPECT_FALSE(QFileInfo::exists(QDir(paths.supplyFolder(stun)).filePath(unfinishedMarkName())))
        << stun.toStdString();
  EXPECT_EQ(first.end(), 0);
  EXPECT_EQ(second.end(), 0);
}

// The first desk's transmission is held by a document row another session keeps while
// the second asks for the transmissions' turn; a document marked meanwhile goes in the
// second transmission: distinct numbers, each document in one.
TEST_F(SeveralDesks, TwoTransmissionsCreatedAtOnceGetDistinctNumbersAndEachDocumentOnce) {
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN, DOC_PERIODO_RIF) VALUES (?, ?)"),
                          {kStunA, QStringLiteral("01/2023")}));
  for (int id : {1, 2, 3, 4})
    ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, "
                                           "ESITOCONTROLLO, DA_INVIARE) SELECT ?, ID_PACCHETTO, ?, 'AI', ? "
                                           "FROM PACCHETTI"),
                            {id, QStringLiteral("00000000%1").arg(id), id == 4 ? "N" : "S"}));
  Desk first(paths.programFolder), second(paths.programFolder);
  ASSERT_TRUE(first.ready()) << first.output().toStdString();
  ASSERT_TRUE(second.ready()) << second.output().toStdString();
  // The first is held in its turn by the transmissions' table, taken for a moment (well
  // within the desks' wait for a lock).
  QSqlQuery holder(server.connect());
  ASSERT_TRUE(holder.exec(QStringLiteral("BEGIN")) &&
              holder.exec(QStringLiteral("LOCK TABLE TRASM IN SHARE MODE")));

  first.tell("trasmetti");
  const bool firstHeld = aSessionWaitsFor(QStringLiteral("relation"));
  ASSERT_TRUE(server.exec(QStringLiteral("UPDATE ORVEL SET DA_INVIARE = 'S' WHERE ID_ORVEL = 4")));
  second.tell("trasmetti");
  const bool secondWaited = aSessionWaitsFor(QStringLiteral("advisory"));
  ASSERT_TRUE(holder.exec(QStringLiteral("COMMIT")));
  ASSERT_TRUE(firstHeld) << first.output().toStdString();
  ASSERT_TRUE(secondWaited) << second.output().toStdString();
  ASSERT_TRUE(first.says("fatto"));
  ASSERT_TRUE(second.says("fatto"));

  for (Desk* desk : {&first, &second}) {
    const QStringList told = boxes(desk->output());
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_THAT(told[0].toStdString(), HasSubstr("Creazione file terminata in: "));
  }
  EXPECT_EQ(
      server
          .value(QStringLiteral("SELECT string_agg(T.SERIALE || ':' || D.ID_ORVEL, ' ' ORDER BY T.SERIALE, "
                                "D.ID_ORVEL) FROM TRASM_DETAIL D JOIN TRASM T ON T.ID_TRASM = D.ID_TRASM"))
          .toString(),
      QStringLiteral("1:1 1:2 1:3 2:4"));
  EXPECT_EQ(QDir(paths.trasmissioni()).entryList(QDir::Files),
            (QStringList{"H501_0001.zip", "H501_0002.zip"}));
  EXPECT_EQ(first.end(), 0);
  EXPECT_EQ(second.end(), 0);
}

// Both desks open the outcome of one document; the first saves it, the second is told
// that another user changed it and writes nothing over it.
TEST_F(SeveralDesks, TheSameOutcomeSavedFromBothDesksTellsTheSecondAndKeepsTheFirst) {
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN, DOC_PERIODO_RIF) VALUES (?, ?)"),
                          {kStunA, QStringLiteral("01/2024")}));
  ASSERT_TRUE(
      server.exec(QStringLiteral("INSERT INTO ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, DA_INVIARE) "
                                 "SELECT 1, ID_PACCHETTO, 'P1', 'N' FROM PACCHETTI")));
  Desk first(paths.programFolder), second(paths.programFolder);
  ASSERT_TRUE(first.ready()) << first.output().toStdString();
  ASSERT_TRUE(second.ready()) << second.output().toStdString();
  first.tell("esito 1 AI");
  ASSERT_TRUE(first.says("aperto")) << first.output().toStdString();
  second.tell("esito 1 DC");
  ASSERT_TRUE(second.says("aperto")) << second.output().toStdString();

  EXPECT_EQ(boxes(first.act("avanti")), QStringList{});
  EXPECT_EQ(
      boxes(second.act("avanti")),
      QStringList{QStringLiteral(
          "box: L'esito del documento P1 non può essere modificato: dopo l'apertura della finestra un altro "
          "utente ha modificato il documento. La finestra viene chiusa e l'elenco mostra il documento com'è "
          "ora nell'archivio: aprire di nuovo l'esito per ripetere le modifiche.")});
  EXPECT_EQ(server.value(QStringLiteral("SELECT ESITOCONTROLLO FROM ORVEL WHERE ID_ORVEL = 1")).toString(),
            QStringLiteral("AI"));
  EXPECT_EQ(first.end(), 0);
  EXPECT_EQ(second.end(), 0);
}

// One desk has a document's outcome open and changed, so it holds the document. What
// another desk does to that document is told, naming it, at once or within the few seconds'
// bound, and nothing of it is written; a transmission leaves it out at once and says so, and
// the document goes with the next one. The first desk's outcome is then saved.
TEST_F(SeveralDesks, ADocumentWhoseOutcomeADeskIsChangingIsNamedToTheOtherDesksWritesWithinSeconds) {
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN, DOC_PERIODO_RIF) VALUES (?, ?)"),
                          {kStunA, QStringLiteral("01/2024")}));
  for (int id : {1, 2})
    ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, "
                                           "ESITOCONTROLLO, DA_INVIARE) SELECT ?, ID_PACCHETTO, ?, 'AI', 'S' "
                                           "FROM PACCHETTI"),
                            {id, QStringLiteral("P%1").arg(id)}));
  Desk first(paths.programFolder), second(paths.programFolder);
  ASSERT_TRUE(first.ready()) << first.output().toStdString();
  ASSERT_TRUE(second.ready()) << second.output().toStdString();
  first.tell("esito-cambia 1 DC");
  ASSERT_TRUE(first.says("aperto")) << first.output().toStdString();

  const qint64 bound = kRowLockWait.count();  // the desks' wait for a row
  const struct {
    const char* action;
    qint64 within;  // ms
    QStringList told;
  } cases[] = {
      {"invia 1",
       bound + 3000,
       {"box: Il documento P1 è in uso da un altro utente (per esempio ne sta modificando l'esito): la "
        "modifica non è stata registrata. Attendere che l'altro utente abbia terminato, poi ripetere "
        "l'operazione."}},
      {"esito-cambia 1 AI",
       3000,
       {"box: L'esito del documento P1 non può essere modificato ora: un altro utente lo sta modificando. La "
        "finestra viene chiusa: attendere che l'altro utente abbia terminato, poi aprire di nuovo l'esito e "
        "ripetere le modifiche."}},
      {"trasmetti",
       3000,
       {"box: La trasmissione n. 0001 non comprende il documento P1, in uso da un altro utente (per "
        "esempio ne sta modificando l'esito): resta da inviare. Creare una nuova trasmissione quando "
        "l'altro utente avrà terminato.",
        "box: Creazione file terminata in: " +
            QDir::toNativeSeparators(QDir(paths.trasmissioni()).filePath("H501_0001.zip")) +
            " Adesso sarà aperta una sessione di esplora risorse da dove è possibile prelevare il file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(boxes(second.act(c.action)), c.told) << log().toStdString();
    EXPECT_LT(took.elapsed(), c.within);
  }
  const auto rows = [this] {
    return server
        .value(QStringLiteral(
            "SELECT string_agg(PROTOCOLLO || ':' || ESITOCONTROLLO || ':' || DA_INVIARE || "
            "':' || coalesce((SELECT string_agg(T.SERIALE::text, ',') FROM TRASM_DETAIL D "
            "JOIN TRASM T ON T.ID_TRASM = D.ID_TRASM WHERE D.ID_ORVEL = O.ID_ORVEL), '-'), ' ' "
            "ORDER BY PROTOCOLLO) FROM ORVEL O"))
        .toString();
  };
  EXPECT_EQ(rows(), QStringLiteral("P1:AI:S:- P2:AI:N:1"));

  EXPECT_EQ(boxes(first.act("avanti")), QStringList{});
  EXPECT_THAT(boxes(second.act("trasmetti")).join(u'|').toStdString(), HasSubstr("H501_0002.zip"));
  EXPECT_EQ(rows(), QStringLiteral("P1:DC:N:2 P2:AI:N:1"));
  EXPECT_EQ(first.end(), 0);
  EXPECT_EQ(second.end(), 0);
}

// Both desks show a document marked to be sent. One toggles it; the other, whose list still
// shows it marked, toggles it meaning "Non inviare": told that another user changed it, its
// list shows the mark as it is now, and the mark is not set back. A toggle made while another
// desk's write of the mark is under way waits for it, then finds the row changed: the other's
// mark stands. A toggle on the row as shown is made.
TEST_F(SeveralDesks, AToggleOnADocumentAnotherDeskChangedSinceTheListShowedItIsToldNotMade) {
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN, DOC_PERIODO_RIF) VALUES (?, ?)"),
                          {kStunA, QStringLiteral("01/2024")}));
  ASSERT_TRUE(server.exec(
      QStringLiteral("INSERT INTO ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO, DA_INVIARE) "
                     "SELECT 1, ID_PACCHETTO, 'P1', 'AI', 'S' FROM PACCHETTI")));
  const auto mark = [this] {
    return server.value(QStringLiteral("SELECT DA_INVIARE FROM ORVEL WHERE ID_ORVEL = 1")).toString();
  };
  const QString changed = QStringLiteral(
      "box: L'indicazione di invio del documento P1 non è stata cambiata: nel frattempo un altro utente ha "
      "modificato il documento. L'elenco mostra ora il documento com'è nell'archivio: se serve ancora, "
      "premere di nuovo \"Invia/Non inviare\".");
  Desk first(paths.programFolder), second(paths.programFolder);
  ASSERT_TRUE(first.ready()) << first.output().toStdString();
  ASSERT_TRUE(second.ready()) << second.output().toStdString();
  ASSERT_THAT(first.act("mostra 1").toStdString(), HasSubstr("mostra S\n"));
  ASSERT_THAT(second.act("mostra 1").toStdString(), HasSubstr("mostra S\n"));

  QString said = second.act("invia 1");
  EXPECT_EQ(boxes(said), QStringList{}) << log().toStdString();
  EXPECT_THAT(said.toStdString(), HasSubstr("mostra N\n"));
  EXPECT_EQ(mark(), "N");
  said = first.act("invia 1");
  EXPECT_EQ(boxes(said), QStringList{changed}) << log().toStdString();
  EXPECT_THAT(said.toStdString(), HasSubstr("mostra N\n"));
  EXPECT_EQ(mark(), "N") << "not set back";

  // Another desk's toggle is writing the mark when this one's comes.
  QSqlQuery other(server.connect());
  ASSERT_TRUE(other.exec(QStringLiteral("BEGIN")) &&
              other.exec(QStringLiteral("UPDATE ORVEL SET DA_INVIARE = 'S' WHERE ID_ORVEL = 1")));
  first.tell("invia 1");
  const bool waited = aSessionWaitsFor(QStringLiteral("transactionid"));
  ASSERT_TRUE(other.exec(QStringLiteral("COMMIT")));
  EXPECT_TRUE(waited) << first.output().toStdString();
  ASSERT_TRUE(first.says("fatto"));
  EXPECT_EQ(boxes(first.saidSinceTold()), QStringList{changed});
  EXPECT_THAT(first.saidSinceTold().toStdString(), HasSubstr("mostra S\n"));
  EXPECT_EQ(mark(), "S");

  said = first.act("invia 1");
  EXPECT_EQ(boxes(said), QStringList{});
  EXPECT_THAT(said.toStdString(), HasSubstr("mostra N\n"));
  EXPECT_EQ(mark(), "N");
  EXPECT_EQ(first.end(), 0);
  EXPECT_EQ(second.end(), 0);
}

// The desk killed is held while its supply is read (half unpacked aside); the live one
// just before its commit (its folder in place, marked unfinished).
TEST_F(SeveralDesks, AKilledDesksUnfinishedImportIsCleanedAtTheNextStartAndALiveOnesIsNot) {
  const QString killedStun = kStunA, liveStun = kStunB;
  const QByteArray killedFolder = supplyToImport(killedStun), liveFolder = supplyToImport(liveStun);
  const auto left = [&](const QString& stun) {
    QStringList found = QDir(paths.forniture())
                            .entryList({QLatin1Char('.') + stun + QStringLiteral(".part-*")},
                                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    if (QFileInfo::exists(QDir(paths.supplyFolder(stun)).filePath(unfinishedMarkName())))
      found << QStringLiteral("marked");
    return found;
  };

  Desk killed(paths.programFolder), live(paths.programFolder);
  ASSERT_TRUE(killed.ready()) << killed.output().toStdString();
  ASSERT_TRUE(live.ready()) << live.output().toStdString();
  const int killedSession = killed.session();
  killed.tell("importa-ferma lettura " + killedFolder);
  ASSERT_TRUE(killed.says("fermo")) << killed.output().toStdString() << log().toStdString();
  live.tell("importa-ferma registrazione " + liveFolder);
  ASSERT_TRUE(live.says("fermo")) << live.output().toStdString() << log().toStdString();
  ASSERT_EQ(left(killedStun).size(), 1);
  ASSERT_FALSE(left(killedStun).contains(QStringLiteral("marked")));
  ASSERT_EQ(left(liveStun), QStringList{QStringLiteral("marked")});

  killed.kill();
  ASSERT_TRUE(sessionGone(killedSession));
  Desk next(paths.programFolder);
  ASSERT_TRUE(next.ready()) << next.output().toStdString();
  EXPECT_EQ(left(killedStun), QStringList{});
  EXPECT_FALSE(QFileInfo::exists(paths.supplyFolder(killedStun)));
  EXPECT_EQ(left(liveStun), QStringList{QStringLiteral("marked")}) << "another desk is importing it";
  EXPECT_THAT(log().toStdString(), HasSubstr(liveStun.toStdString()));

  EXPECT_EQ(boxes(live.act("avanti")), QStringList{kImported});
  EXPECT_EQ(left(liveStun), QStringList{});
  EXPECT_EQ(supplyRows(), QStringLiteral("H501_202302:2 4 8 4"));
  EXPECT_EQ(boxes(next.act("importa " + killedFolder)), QStringList{kImported}) << "nothing of it was kept";
  EXPECT_EQ(live.end(), 0);
  EXPECT_EQ(next.end(), 0);
}

TEST_F(SeveralDesks, ADeskWhoseSessionTheServerEndedGoesOnAtItsNextActionHoldingTheArchive) {
  Desk desk(paths.programFolder);
  ASSERT_TRUE(desk.ready()) << desk.output().toStdString();
  const int first = desk.session();
  ASSERT_GT(first, 0) << desk.output().toStdString();
  ArchiveLocks other(server.connect());
  EXPECT_EQ(ArchiveLocks::Alone(other, kRestore).answer().result, ArchiveLocks::Answer::Result::Held);

  ASSERT_TRUE(server.asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(first)));
  ASSERT_TRUE(sessionGone(first));
  EXPECT_TRUE(ArchiveLocks::Alone(other, kRestore)) << "the hold went with its session";

  const int second = desk.session();
  EXPECT_GT(second, 0) << desk.output().toStdString();
  EXPECT_NE(second, first);
  EXPECT_EQ(ArchiveLocks::Alone(other, kRestore).answer().result, ArchiveLocks::Answer::Result::Held)
      << "taken again with the new session";
  EXPECT_EQ(desk.end(), 0);
}

// An administrator's comment on the archive's tables (documentation tools and consoles write
// them) is no restore: a desk whose session the server ended meanwhile goes on at its next
// action without a word, its hold taken again.
TEST_F(SeveralDesks, ACommentOnTheTablesIsNoRestoreToADeskWhoseSessionEnded) {
  Desk desk(paths.programFolder);
  ASSERT_TRUE(desk.ready()) << desk.output().toStdString();
  const int session = desk.session();
  ASSERT_GT(session, 0) << desk.output().toStdString();
  for (const char* comment : {"COMMENT ON TABLE PACCHETTI IS 'Forniture importate dal catasto'",
                              "COMMENT ON TABLE RIPRISTINO IS 'Segno dei ripristini'",
                              "COMMENT ON COLUMN ORVEL.ESITOCONTROLLO IS 'DC, DI o AI'"})
    ASSERT_TRUE(server.exec(QString::fromUtf8(comment))) << comment;
  ASSERT_TRUE(server.asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(session)));
  ASSERT_TRUE(sessionGone(session));

  EXPECT_EQ(boxes(desk.act("trasmetti")), QStringList{"box: " + kNothingToSend})
      << desk.output().toStdString();
  EXPECT_NE(desk.session(), session);
  EXPECT_EQ(desk.end(), 0);
  EXPECT_THAT(log().toStdString(), Not(HasSubstr("Archivio ripristinato da un altro utente")));
}

// A desk whose session the server ended holds nothing: another desk's restore is done
// meanwhile. The first desk's next action (an import, a backup, a restore, a transmission,
// "Invia/Non inviare", an outcome's save) is told that another user restored the archive,
// and that notice is the last word of the run: the job adds no box of its own. Nothing is
// written (neither on the restored archive, its folders nor its settings file) and the
// program ends. An outcome open when the session ended went with its session: its save is
// told the cut and writes nothing, and the action after it is told. An archive made before
// the restore's mark had its table reads as never restored: the restore makes the table, and
// the desk is told all the same.
TEST_F(SeveralDesks, ADeskWhoseSessionEndedIsToldOfARestoreDoneMeanwhileAndWritesNothing) {
  const QString imported = QStringLiteral("H501_202303");
  const QString laterBackup = QDir(paths.salvataggi()).filePath(QStringLiteral("DOPO.ZIP"));
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN, DOC_PERIODO_RIF) VALUES (?, ?)"),
                          {kStunA, QStringLiteral("01/2024")}));
  ASSERT_TRUE(server.exec(
      QStringLiteral("INSERT INTO ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO, DA_INVIARE) "
                     "SELECT 1, ID_PACCHETTO, 'P1', 'AI', 'S' FROM PACCHETTI")));
  const QString zip = backedUp();
  ASSERT_FALSE(zip.isEmpty());
  const struct {
    const char* what;
    QByteArray open;  // an outcome open when the session ends ("" none)
    QList<QByteArray> actions;
    bool onlyTheNotice;  // no box before it either
    bool madeBeforeTheMark = false;
  } cases[] = {
      {"an import", "", {"importa " + supplyToImport(imported)}, true},
      {"a backup", "", {"salva " + laterBackup.toUtf8()}, true},
      {"a restore", "", {"ripristina " + zip.toUtf8()}, true},
      {"a transmission", "", {"trasmetti"}, true},
      {"Invia/Non inviare", "", {"invia 1"}, true},
      {"an outcome's save", "", {"esito 1 DC"}, true},
      {"the save of an outcome open", "esito 1 DC", {"avanti", "trasmetti"}, false},
      {"a transmission on an archive made before the mark's table", "", {"trasmetti"}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Gone with the restore: it shows the restore was done.
    ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN) VALUES (?)"), {kStunB}));
    if (c.madeBeforeTheMark) {
      ASSERT_TRUE(server.exec(QStringLiteral("DROP TABLE IF EXISTS RIPRISTINO")));
    }
    Desk desk(paths.programFolder);
    ASSERT_TRUE(desk.ready()) << desk.output().toStdString();
    const int session = desk.session();
    ASSERT_GT(session, 0) << desk.output().toStdString();
    if (!c.open.isEmpty()) {
      desk.tell(c.open);
      ASSERT_TRUE(desk.says("aperto")) << desk.output().toStdString();
    }
    ASSERT_TRUE(server.asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(session)));
    ASSERT_TRUE(sessionGone(session));
    {
      Desk restoring(paths.programFolder);
      ASSERT_TRUE(restoring.ready()) << restoring.output().toStdString();
      const std::string done = restoring.act("ripristina " + zip.toUtf8()).toStdString();
      ASSERT_THAT(done, HasSubstr("eseguito con successo")) << done;
      EXPECT_EQ(restoring.end(), 0);
    }
    ASSERT_EQ(server.count(QStringLiteral("PACCHETTI")), 1);
    EXPECT_EQ(server.count(QStringLiteral("RIPRISTINO")), 1);
    const QByteArray ini = bytesOf(paths.iniFile());

    QStringList told;
    for (const QByteArray& action : c.actions) told << boxes(desk.act(action));
    const QStringList notices = told.filter(QRegularExpression(QStringLiteral(
        "^box: Un altro utente ha ripristinato l'archivio dei dati mentre questo programma era "
        "scollegato dal server dell'archivio")));
    const std::string all = told.join(u'|').toStdString();
    ASSERT_EQ(notices.size(), 1) << all;
    EXPECT_TRUE(told.last() == notices.first()) << "a box after the notice: " << all;
    if (c.onlyTheNotice) {
      EXPECT_EQ(told.size(), 1) << all;
    }
    EXPECT_EQ(desk.end(), 1) << "the program ends";
    EXPECT_EQ(server.count(QStringLiteral("TRASM")), 0);
    EXPECT_EQ(server.count(QStringLiteral("PACCHETTI")), 1);
    EXPECT_EQ(server.value(QStringLiteral("SELECT ESITOCONTROLLO || DA_INVIARE FROM ORVEL")).toString(),
              QStringLiteral("AIS"));
    EXPECT_EQ(QDir(paths.trasmissioni()).entryList(QDir::Files), QStringList{});
    EXPECT_FALSE(QFileInfo::exists(paths.supplyFolder(imported)));
    EXPECT_FALSE(QFileInfo::exists(laterBackup));
    EXPECT_EQ(bytesOf(paths.iniFile()), ini) << "the settings stay as they were";
  }
  EXPECT_THAT(log().toStdString(), HasSubstr("Archivio ripristinato da un altro utente"));
}

}  // namespace
}  // namespace pelorin
