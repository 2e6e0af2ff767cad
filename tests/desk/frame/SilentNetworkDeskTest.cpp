// A desk, a process of its own, whose network to the server drops every packet without a word
// while it holds a document's outcome: its save, and a transmission after it, are each told within the
// connection's bounds, nothing is written, and the desk goes on and ends as the program does.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include "support/DeskProcess.h"
#include "support/SilentNetwork.h"
#include "support/TestServer.h"

namespace pelorin::test {
namespace {

QStringList boxes(const QString& said) {
  return said.split(u'\n').filter(QRegularExpression(QStringLiteral("^box: ")));
}

TEST(SilentNetworkDesk, EachActionIsToldWithinTheBoundsAndTheDeskGoesOn) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  ASSERT_TRUE(server.makeArchive());
  ASSERT_TRUE(server.exec("INSERT INTO PACCHETTI (STUN, DOC_PERIODO_RIF) VALUES ('H501_202301', '01/2024')"));
  for (const int id : {1, 2})
    ASSERT_TRUE(
        server.exec("INSERT INTO ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO, DA_INVIARE) "
                    "SELECT ?, ID_PACCHETTO, ?, 'AI', 'S' FROM PACCHETTI",
                    {id, QStringLiteral("P%1").arg(id)}));
  const std::unique_ptr<SilentNetwork> net = addServiceThroughSilentNetwork(server, "rete");
  ASSERT_TRUE(net);
  QTemporaryDir folder;
  QFile ini(folder.filePath("PELORIN.INI"));
  ASSERT_TRUE(
      ini.open(QIODevice::WriteOnly) &&
      ini.write(
          "[ENTE]\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n[ARCHIVIO]\r\nSERVIZIO=rete\r\n"));
  ini.close();

  DeskProcess desk(QStringLiteral(DESK_START_CHILD), {folder.path()});
  ASSERT_TRUE(desk.ready()) << desk.output().toStdString();
  desk.tell("esito-cambia 1 DC");
  ASSERT_TRUE(desk.says("aperto")) << desk.output().toStdString();
  ASSERT_TRUE(net->silence()) << net->error().toStdString();
  for (const char* action : {"avanti", "trasmetti"}) {
    SCOPED_TRACE(action);
    QElapsedTimer took;
    took.start();
    const QStringList told = boxes(desk.act(action));
    EXPECT_LT(took.elapsed(), kToldWithin);
    ASSERT_FALSE(told.isEmpty()) << desk.output().toStdString();
    EXPECT_TRUE(told.last().contains("il server dell'archivio", Qt::CaseInsensitive))
        << told.join('|').toStdString();
  }
  EXPECT_EQ(server.value("SELECT string_agg(ESITOCONTROLLO || DA_INVIARE, ' ' ORDER BY ID_ORVEL) FROM ORVEL"),
            "AIS AIS");
  ASSERT_TRUE(net->restore());
  EXPECT_EQ(desk.end(), 0) << desk.output().toStdString();
}

}  // namespace
}  // namespace pelorin::test
