// A new transmission gathers the marked documents, records them and writes the
// zipped response file; "Crea file XML" writes it again from current data. On the
// server, a commit cut by the network is found out from the server.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

#include <sqlite3.h>

#include "TransmissionsFixture.h"
#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/transmissions/Transmissions.h"
#include "support/CommitCutProxy.h"
#include "support/CrashAtCommit.h"
#include "support/RefusingTrigger.h"
#include "support/TestArchive.h"

using pelorin::Transmissions;
using pelorin::test::RecordingMessages;

namespace {

using pelorin::test::keys;
using pelorin::test::kFinished;
using pelorin::test::readFile;
using pelorin::test::readZip;
using pelorin::test::TransmissionsOnBoth;
using pelorin::test::TransmissionsOnServer;
using pelorin::test::ZipContent;

TEST_P(TransmissionsOnBoth, NewTransmissionRecordsMarksAndZipsTheResponseFile) {
  std::vector<std::tuple<int, int, QString>> progress;
  service.setProgress([&](int v, int max, const QString& text) { progress.emplace_back(v, max, text); });

  const qint64 id = create();
  ASSERT_GT(id, 0);
  EXPECT_EQ(proposed_, QStringLiteral("Trasmissione del 07/03/2024"));

  // The transmission and its documents, in protocol order; the document without a
  // supply and the unmarked one are not carried.
  EXPECT_EQ(
      t.value("select DATA || '|' || DESCRIZIONE || '|' || SERIALE || '|' || ZIPFILE from TRASM").toString(),
      QStringLiteral("2024-03-07|Invio di marzo|1|") + zip1());
  QStringList details;
  QSqlQuery q(t.db());
  q.exec("select ID_TRASM, ID_ORVEL, PROTOCOLLO, PERIODO from TRASM_DETAIL order by ID_TRASM_DETAIL");
  while (q.next())
    details << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.value(0).toLongLong())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toString(), q.value(3).toString());
  const QString i = QString::number(id);
  EXPECT_EQ(details, QStringList({i + " 2 000000001 01/2023", i + " 3 000000002 02/2023",
                                  i + " 4 000000003 02/2023", i + " 5 000000004 01/2023",
                                  i + " 1 000000005 01/2023", i + " 6 000000006 01/2023"}));

  // Only what was carried is marked sent.
  for (int doc : {1, 2, 3, 4, 5, 6}) {
    EXPECT_EQ(orvel("DA_INVIARE", doc), "N") << doc;
    EXPECT_EQ(orvel("DATA_INVIO", doc), "2024-03-07") << doc;
  }
  EXPECT_EQ(orvel("DA_INVIARE", 8), "S");
  EXPECT_TRUE(t.value("select DATA_INVIO from ORVEL where ID_ORVEL = 8").isNull());
  EXPECT_TRUE(t.value("select DATA_INVIO from ORVEL where ID_ORVEL = 7").isNull());

  // The zip alone is left in trasmissioni/, holding the file and the attachments.
  EXPECT_EQ(folderEntries(), QStringList({"H501_0001.zip"}));
  const ZipContent zip = readZip(zip1());
  ASSERT_TRUE(zip.ok);
  EXPECT_TRUE(zip.allDeflated);
  EXPECT_EQ(keys(zip), std::vector<QString>({"F0000012.PDF", "H501_0001.xml", "U0000003.DOC"}));
  EXPECT_EQ(zip.entries.at("F0000012.PDF"), pdf);
  EXPECT_EQ(zip.entries.at("U0000003.DOC"), doc);

  const QByteArray xml = zip.entries.at("H501_0001.xml");
  const QByteArray expected = readFile(QStringLiteral(EXPECTED_DIR "/H501_0001.xml"));
  ASSERT_FALSE(expected.isEmpty());
  const QList<QByteArray> got = xml.split('\n');
  const QList<QByteArray> want = expected.split('\n');
  for (qsizetype n = 0; n < std::min(got.size(), want.size()); ++n)
    ASSERT_EQ(got[n].toStdString(), want[n].toStdString()) << "line " << n + 1;
  EXPECT_EQ(xml, expected);

  QTemporaryDir dir;
  const QString xmlFile = dir.filePath("r.xml");
  QFile out(xmlFile);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(xml);
  out.close();
  QProcess lint;
  lint.start("xmllint", {"--noout", xmlFile});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

  // Reported, and the folder opened.
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Information);
  EXPECT_EQ(t.messages.lastText(), "Creazione file terminata in: " + zip1() + "\r" + kFinished);
  EXPECT_EQ(t.shell.opened, QStringList({trasmissioni()}));

  // The bar counts the documents; it ends cleared.
  ASSERT_FALSE(progress.empty());
  EXPECT_NE(std::find(progress.begin(), progress.end(),
                      std::make_tuple(4, 6, QStringLiteral("Elaborazione di 000000004"))),
            progress.end());
  EXPECT_EQ(progress.back(), std::make_tuple(0, 6, QString()));
}

TEST_P(TransmissionsOnBoth, NextTransmissionCarriesOnlyNewMarksAndRewriteUsesCurrentData) {
  ASSERT_GT(create(), 0);
  const QByteArray first = readFile(zip1());

  t.exec("update ORVEL set DA_INVIARE = 'S' where ID_ORVEL = 7");
  const qint64 second = create();
  ASSERT_GT(second, 0);
  EXPECT_EQ(t.value("select SERIALE from TRASM where ID_TRASM = ?", {second}).toInt(), 2);
  EXPECT_EQ(t.value("select count(*) from TRASM_DETAIL where ID_TRASM = ?", {second}).toInt(), 1);
  EXPECT_EQ(t.value("select ID_ORVEL from TRASM_DETAIL where ID_TRASM = ?", {second}).toInt(), 7);
  const ZipContent zip2 = readZip(QDir(trasmissioni()).filePath("H501_0002.zip"));
  EXPECT_EQ(keys(zip2), std::vector<QString>({"H501_0002.xml"}));
  EXPECT_TRUE(zip2.entries.begin()->second.contains("<TotaleAllegati>0</TotaleAllegati>"));

  // A later change of outcome shows in a rewrite; a document deleted since is left out.
  t.exec("update ORVEL set ESITOCONTROLLO = 'AI' where ID_ORVEL = 5");
  t.exec("delete from ORVEL where ID_ORVEL = 6");
  const qint64 firstId = t.value("select ID_TRASM from TRASM where SERIALE = 1").toLongLong();
  t.messages.clear();
  t.shell.opened.clear();
  ASSERT_TRUE(service.writeResponseFile(firstId));
  const ZipContent rewritten = readZip(zip1());
  EXPECT_EQ(keys(rewritten), std::vector<QString>({"H501_0001.xml"}));
  const QByteArray xml = rewritten.entries.begin()->second;
  EXPECT_TRUE(
      xml.contains("<ProtocolloRegistrazione>000000004</ProtocolloRegistrazione>\r\n<EsitoControllo>\r\n"
                   "<AssenzaInformazioni>true</AssenzaInformazioni>"));
  EXPECT_TRUE(xml.contains("<TotaleAllegati>0</TotaleAllegati>"));
  EXPECT_TRUE(xml.contains("<ProtocolloRegistrazione>000000005</ProtocolloRegistrazione>"));
  EXPECT_FALSE(xml.contains("000000006"));
  EXPECT_NE(readFile(zip1()), first);
  EXPECT_EQ(t.messages.lastText(), "Creazione file terminata in: " + zip1() + "\r" + kFinished);
  EXPECT_EQ(folderEntries(), QStringList({"H501_0001.zip", "H501_0002.zip"}));

  // The municipality is the one set when the file is written.
  t.ente.belfiore = QStringLiteral("F205");
  ASSERT_TRUE(service.writeResponseFile(firstId));
  const QString renamed = QDir(trasmissioni()).filePath("F205_0001.zip");
  const ZipContent moved = readZip(renamed);
  ASSERT_EQ(keys(moved), std::vector<QString>({"F205_0001.xml"}));
  EXPECT_TRUE(moved.entries.begin()->second.contains("<SegnalazioniL80>\r\n<Comune>F205</Comune>\r\n"));
  EXPECT_EQ(t.value("select ZIPFILE from TRASM where ID_TRASM = ?", {firstId}).toString(), renamed);
}

TEST_P(TransmissionsOnBoth, NothingMarkedOrCancelledChangesNothing) {
  t.exec("update ORVEL set DA_INVIARE = 'N' where ID_PACCHETTO <> 99");
  bool asked = false;
  EXPECT_EQ(service.createNew([&](const QString&) {
    asked = true;
    return std::optional<QString>("x");
  }),
            0);
  EXPECT_FALSE(asked);
  EXPECT_EQ(t.messages.texts(), QStringList({"Al momento non vi sono esiti da trasmettere"}));

  t.messages.clear();
  t.exec("update ORVEL set DA_INVIARE = 'S'");
  EXPECT_EQ(service.createNew([](const QString&) { return std::optional<QString>(); }), 0);
  EXPECT_TRUE(t.messages.empty());

  EXPECT_EQ(t.count("TRASM"), 0);
  EXPECT_EQ(t.count("TRASM_DETAIL"), 0);
  EXPECT_EQ(t.value("select count(*) from ORVEL where DA_INVIARE = 'S'").toInt(), 8);
  EXPECT_FALSE(QFileInfo::exists(trasmissioni()));
  EXPECT_TRUE(t.shell.opened.isEmpty());
}

TEST_P(TransmissionsOnBoth, ArchiveFailureMidwayRollsEverythingBack) {
  ASSERT_TRUE(pelorin::test::refuseRows(t, "before insert", "TRASM_DETAIL", "NEW.PROTOCOLLO = '000000004'",
                                        "disco pieno"));
  EXPECT_EQ(create(), 0);
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
  EXPECT_TRUE(t.messages.lastText().startsWith("Impossibile creare la nuova trasmissione"));
  EXPECT_TRUE(t.messages.lastText().contains("disco pieno"));
  EXPECT_EQ(t.count("TRASM"), 0);
  EXPECT_EQ(t.count("TRASM_DETAIL"), 0);
  EXPECT_EQ(t.value("select count(*) from ORVEL where DA_INVIARE = 'S' and DATA_INVIO is null").toInt(), 7);
  EXPECT_FALSE(QFileInfo::exists(zip1()));
}

// The network cuts the transmission's connection exactly at its COMMIT. The server is
// asked: a COMMIT that never reached it leaves the documents marked and no transmission,
// told as not made, with no word of its file; one whose answer was lost is a
// transmission like any other, its file written. A server out of reach to ask: one box
// tells that it is not certain, never that it was recorded, and the one step that finds
// out; no file is attempted.
TEST_F(TransmissionsOnServer, ACommitWithoutAnAnswerIsFoundOutFromTheServer) {
  using Cut = pelorin::test::CommitCutProxy::Cut;
  const QString report = "Creazione file terminata in: " + zip1() + "\r" + kFinished;
  // The loss of the connection, in the archive's words.
  const QString lost = pelorin::archiveFailureMessage(
      QSqlError(QString(), QString(), QSqlError::ConnectionError, QStringLiteral("08006")));
  const struct {
    const char* what;
    Cut cut;
    bool outOfReach;
    bool made;  // the id given back, the file written
    QStringList told;
  } cases[] = {
      {"the COMMIT never reached the server",
       Cut::BeforeCommit,
       false,
       false,
       {"Impossibile creare la nuova trasmissione; l'archivio non è stato modificato.\r" + lost}},
      {"the server's answer was lost", Cut::AnswerLost, false, true, {report}},
      {"the answer lost and the server out of reach",
       Cut::AnswerLost,
       true,
       false,
       {QStringLiteral(
            "Non è certo che l'archivio contenga la trasmissione n. 0001: il collegamento con il "
            "server dell'archivio (servizio \"archivio\", host %1) si è interrotto prima che il "
            "server rispondesse, e non è stato possibile ricollegarsi per saperlo.\rPiù tardi, "
            "riaprire la creazione dei file di risposta: se la trasmissione n. 0001 è "
            "nell'elenco, crearne il file con \"Crea file XML\", altrimenti crearla di nuovo con "
            "\"Crea nuova trasmissione\".\rSe il problema si ripete, far controllare il collegamento "
            "da chi gestisce il server.")
            .arg(t.archive().place().host)}},
  };
  const std::unique_ptr<pelorin::test::CommitCutProxy> proxy = t.connectThroughCommitCut();
  ASSERT_TRUE(proxy);
  const QSqlDatabase other = t.secondConnection();
  const auto count = [&other](const char* sql) {
    QSqlQuery q(other);
    return q.exec(QLatin1String(sql)) && q.next() ? q.value(0).toInt() : -1;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // On the desk's connection made again.
    ASSERT_FALSE(pelorin::reconnectArchive(t.db()).isValid());
    noTransmissionYet();
    proxy->setUnreachable(c.outOfReach, true);
    proxy->cutAtCommit(c.cut);
    const qint64 id = create();
    proxy->setUnreachable(false);
    EXPECT_EQ(proxy->cuts(), 1 + int(&c - cases));
    EXPECT_EQ(t.messages.texts().join(u'|').toStdString(), c.told.join(u'|').toStdString());
    EXPECT_EQ(id > 0, c.made);
    const bool recorded = c.cut == Cut::AnswerLost;
    EXPECT_EQ(count("select count(*) from TRASM_DETAIL"), recorded ? 6 : 0);
    EXPECT_EQ(count("select count(*) from ORVEL where DA_INVIARE = 'S'"), recorded ? 1 : 7);
    EXPECT_EQ(QFileInfo::exists(zip1()), c.made);
    EXPECT_EQ(t.shell.opened, c.made ? QStringList{trasmissioni()} : QStringList());
  }
}

// The server crashes at the transmission's COMMIT and another desk writes as soon as it is
// back: held back, the transmission is gone and its transaction's number the other desk's, and
// the clerk is told that it is not certain, no file attempted; committed, its row proves it,
// and its file is written.
TEST_F(TransmissionsOnServer, ATransmissionCutByAServerCrashIsTakenAsMadeOnlyOnProof) {
  using Commit = pelorin::test::CrashAtCommit::Commit;
  const struct {
    const char* what;
    Commit commit;
    bool made;
  } cases[] = {{"the COMMIT held back", Commit::HeldBack, false},
               {"the server committed", Commit::Done, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pelorin::test::CrashAtCommit crash;
    ASSERT_TRUE(crash.makeArchive(*t.server())) << crash.error().toStdString();
    ASSERT_TRUE(t.connectThrough(crash.folder(), crash.port()));
    seed();
    noTransmissionYet();
    crash.arm(c.commit);
    const qint64 id = create();
    ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
    const QString told =
        c.made
            ? "Creazione file terminata in: " + zip1() + "\r" + kFinished
            : QStringLiteral(
                  "Non è certo che l'archivio contenga la trasmissione n. 0001: il server dell'archivio "
                  "(servizio \"archivio\", host %1) si è riavviato prima di rispondere, e dopo il riavvio "
                  "non è più possibile saperlo.\rPiù tardi, riaprire la creazione dei file di risposta: se "
                  "la trasmissione n. 0001 è nell'elenco, crearne il file con \"Crea file XML\", altrimenti "
                  "crearla di nuovo con \"Crea nuova trasmissione\".\rSe il problema si ripete, rivolgersi a "
                  "chi gestisce il server.")
                  .arg(t.archive().place().host);
    EXPECT_EQ(t.messages.texts(), QStringList{told});
    EXPECT_EQ(id > 0, c.made);
    EXPECT_EQ(crash.value("select count(*) from TRASM_DETAIL").toInt(), c.made ? 6 : 0);
    EXPECT_EQ(crash.value("select count(*) from ORVEL where DA_INVIARE = 'S'").toInt(), c.made ? 1 : 7);
    EXPECT_EQ(QFileInfo::exists(zip1()), c.made);
  }
}

// The transmission is made but the archive refuses its file's record (another user's
// work in the way): one box, whose one step is "Crea file XML", the archive's cause
// without a step of its own; "Crea file XML" then writes it.
TEST_F(TransmissionsOnServer, AFileTheArchiveDidNotRecordGivesOneStep) {
  ASSERT_TRUE(
      t.exec("create function busy() returns trigger language plpgsql as $$ begin "
             "raise exception 'occupato' using errcode = '40001'; end $$"));
  ASSERT_TRUE(
      t.exec("create trigger busy before update of ZIPFILE on TRASM for each row execute function busy()"));
  const qint64 id = create();
  ASSERT_GT(id, 0);
  const QSqlError busy(QString(), QStringLiteral("occupato"), QSqlError::StatementError,
                       QStringLiteral("40001"));
  EXPECT_EQ(
      t.messages.texts(),
      QStringList{"La trasmissione n. 0001 è stata registrata, ma il file di risposta non è stato creato:\r" +
                  pelorin::archiveFailureMessage(busy, pelorin::ArchiveAdvice::Left) +
                  "\rIl file potrà essere creato con \"Crea file XML\"."});
  ASSERT_TRUE(t.exec("drop trigger busy on TRASM"));
  t.messages.clear();
  EXPECT_TRUE(service.writeResponseFile(id));
  EXPECT_EQ(t.value("select ZIPFILE from TRASM where ID_TRASM = ?", {id}).toString(), zip1());
}

// The serial the archive cannot give is told with the archive's cause.
TEST_P(TransmissionsOnBoth, ASerialTheArchiveCannotGiveIsToldWithItsCause) {
  ASSERT_TRUE(t.exec("alter table TRASM rename column SERIALE to NUMERO"));
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(t.messages.texts(),
            QStringList{QStringLiteral("Impossibile creare la nuova trasmissione; l'archivio non è stato "
                                       "modificato.\rErrore dell'archivio: ") +
                        pelorin::archiveErrorText(SQLITE_ERROR) + "."});
  EXPECT_EQ(t.count("TRASM_DETAIL"), 0);
}

TEST_P(TransmissionsOnBoth, InfoAndRewriteWithoutTransmission) {
  EXPECT_FALSE(service.writeResponseFile(0));
  EXPECT_FALSE(service.writeResponseFile(42));
  service.showInfo(42);
  EXPECT_TRUE(t.messages.empty());
  EXPECT_FALSE(QFileInfo::exists(trasmissioni()));

  t.exec("insert into TRASM (ID_TRASM, DATA, DESCRIZIONE, SERIALE) values (5, '2024-01-02', 'x', 3)");
  service.showInfo(5);
  EXPECT_EQ(t.messages.lastText(),
            "Nessuna informazione disponibile sul file creato per questa trasmissione");
  t.exec("update TRASM set ZIPFILE = '/x/H501_0003.zip'");
  service.showInfo(5);
  EXPECT_EQ(t.messages.lastText(), "File nella posizione: /x/H501_0003.zip");
  EXPECT_EQ(service.nextSerial(), 4);
}

// Many documents with large attachments: the bar counts the documents, then the
// zip's percentage, while the window's loop keeps turning; the file is what it was.
TEST_P(TransmissionsOnBoth, LargeTransmissionShowsProgressWhileTheWindowStaysAlive) {
  t.exec("update ORVEL set DA_INVIARE = 'N'");
  constexpr int kDocuments = 300;
  QRandomGenerator random(23);
  std::vector<QByteArray> attachments;
  pelorin::ArchiveTransaction filling(t.db());
  ASSERT_TRUE(filling.begin());
  for (int i = 0; i < kDocuments; ++i) {
    const int id = 1000 + i;
    addDocument(id, 1, QStringLiteral("1%1").arg(i, 8, 10, QLatin1Char('0')), "DI", QVariant(), "S");
    QByteArray bytes(24 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    attachments.push_back(bytes);
    t.exec(
        "insert into ESITOFAB (ID_ESITOFAB, ID_ORVEL, FOGLIO, NUMERO, ALLEGATO, TIPO_ALLEGATO) "
        "values (?, ?, '1', '2', ?, 'PDF')",
        {id, id, bytes});
  }
  ASSERT_EQ(filling.commit(), pelorin::ArchiveWrite::Done);

  // What the bar shows, and the ticks of a timer that fall in each part of the work.
  std::vector<std::tuple<int, int, QString>> progress;
  service.setProgress([&](int v, int max, const QString& text) { progress.emplace_back(v, max, text); });
  int ticksReading = 0;
  int ticksZipping = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (progress.empty()) return;
    const auto& [value, maximum, text] = progress.back();
    if (value > 0 && value < maximum) ++(maximum == kDocuments ? ticksReading : ticksZipping);
  });
  timer.start(1);
  ASSERT_GT(create(), 0);
  timer.stop();

  std::vector<int> documents;
  std::vector<int> percents;
  for (const auto& [value, maximum, text] : progress) {
    if (maximum == kDocuments && text.startsWith("Elaborazione di ")) documents.push_back(value);
    if (maximum == 100) {
      EXPECT_EQ(text, "Compressione di H501_0001.zip");
      percents.push_back(value);
    }
  }
  // Every document in turn (told again after each of its rows).
  EXPECT_TRUE(std::is_sorted(documents.begin(), documents.end()));
  documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
  ASSERT_EQ(documents.size(), size_t(kDocuments));
  EXPECT_EQ(documents.front(), 1);
  EXPECT_EQ(documents.back(), kDocuments);
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_GE(std::count_if(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }), 10);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_EQ(progress.back(), std::make_tuple(0, kDocuments, QString()));
  EXPECT_GT(ticksReading, 0);
  EXPECT_GT(ticksZipping, 0);

  const ZipContent zip = readZip(zip1());
  ASSERT_EQ(zip.entries.size(), size_t(kDocuments + 1));
  for (int i = 0; i < kDocuments; ++i)
    ASSERT_EQ(zip.entries.at(QStringLiteral("F%1.PDF").arg(1000 + i, 7, 10, QLatin1Char('0'))),
              attachments[size_t(i)]);
  const QByteArray xml = zip.entries.at("H501_0001.xml");
  EXPECT_EQ(xml.count("<Segnalazione>"), kDocuments);
  EXPECT_TRUE(xml.contains("<TotaleAllegati>300</TotaleAllegati>"));
}

INSTANTIATE_TEST_SUITE_P(Archives, TransmissionsOnBoth, pelorin::test::archiveKinds(),
                         pelorin::test::archiveKindName);

TEST(TransmissionNames, SerialIsFourDigitsOrMore) {
  const std::pair<int, const char*> cases[] = {{1, "0001"}, {42, "0042"}, {9999, "9999"}, {12345, "12345"}};
  for (const auto& [serial, text] : cases) EXPECT_EQ(Transmissions::serialText(serial), text);
}

}  // namespace
