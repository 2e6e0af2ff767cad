// The packages' lists when the network to the server drops every packet without a word: a
// reading that fails is told within the connection's bounds, and the lists keep the rows they
// showed; once the network is back they are read again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>

#include <functional>
#include <memory>

#include "desk/core/review/PackagesModel.h"
#include "support/ReviewSupplies.h"
#include "support/SilentNetwork.h"

namespace pelorin::test {
namespace {

struct OnServer : ::testing::Test {
  static constexpr ArchiveKind kArchive = ArchiveKind::Server;
};

class ListsOnASilentNetwork : public TwoSuppliesOf<OnServer> {
 protected:
  void SetUp() override {
    TwoSuppliesOf<OnServer>::SetUp();
    d1 = addDocument(t, s1, "A00000001");
    addDocument(t, s2, "B00000002");
    net = t.connectThroughSilentNetwork();
    ASSERT_TRUE(net);
  }
  // What the lists show, and the supply chosen.
  static QString shown(PackagesModel& m) {
    QStringList parts;
    for (ArchiveListModel* list : {m.supplies(), m.documents(), m.units()}) {
      QStringList rows;
      for (int r = 0; r < list->rowCount(); ++r) rows << QString::number(list->keyAt(r));
      parts << rows.join(',');
    }
    return parts.join('|') + '|' + QString::number(m.currentSupply());
  }
  std::unique_ptr<SilentNetwork> net;
  qint64 d1 = 0;
};

TEST_F(ListsOnASilentNetwork, AFailedReadingIsToldAndTheRowsShownStay) {
  PackagesModel m(t.context());
  ASSERT_EQ(m.currentSupply(), s1);
  const QString before = shown(m);
  ASSERT_EQ(before, QStringLiteral("%1,%2|%3|%4|%1").arg(s1).arg(s2).arg(d1).arg(u1));
  ASSERT_TRUE(net->silence()) << net->error().toStdString();
  const struct {
    const char* name;
    std::function<void()> act;
    QString told;   // the text's start
    QString cause;  // within it
  } steps[] = {
      // The first reading meets the silence itself: the server does not answer.
      {"the lists read again", [&] { m.reload(); },
       "L'elenco delle forniture non è stato letto di nuovo dall'archivio: mostra ancora le righe lette "
       "prima, che potrebbero non essere aggiornate.\rErrore "
       "dell'archivio: il server dell'archivio",
       ") non risponde.\rVerificare il collegamento alla rete"},
      {"the window shown again", [&] { EXPECT_FALSE(m.reloadIfChanged()); },
       "L'elenco delle forniture non è stato letto di nuovo dall'archivio: mostra ancora le righe lette "
       "prima, che potrebbero non essere aggiornate.\rErrore "
       "dell'archivio: ",
       "Verificare il collegamento alla rete"},
      {"another supply chosen", [&] { EXPECT_FALSE(m.setCurrentSupply(s2)); },
       "I documenti e le unità della fornitura H501_202312 non sono stati letti dall'archivio: la finestra "
       "mostra ancora la fornitura scelta prima.\rErrore dell'archivio: ",
       "Verificare il collegamento alla rete"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    t.messages.clear();
    QElapsedTimer clock;
    clock.start();
    step.act();
    EXPECT_LT(clock.elapsed(), kToldWithin);
    const QStringList texts = t.messages.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(step.told)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(step.cause)) << texts[0].toStdString();
    EXPECT_EQ(shown(m), before);
  }
  ASSERT_TRUE(net->restore());
  t.messages.clear();
  m.reload();
  EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
  EXPECT_EQ(shown(m), before);
  ASSERT_TRUE(m.setCurrentSupply(s2));
  EXPECT_EQ(m.documents()->record(0).value("PROTOCOLLO").toString(), "B00000002");
  EXPECT_EQ(m.units()->rowCount(), 2);
}

// A list read a page at a time: a page the view scrolls to on a silent network is told once,
// after the view's painting, and no other page is asked for meanwhile (every cell would wait).
class LargeListOnASilentNetwork : public LargeSupplyOf<OnServer> {
 protected:
  void SetUp() override {
    LargeSupplyOf<OnServer>::SetUp();
    net = t.connectThroughSilentNetwork();
    ASSERT_TRUE(net);
  }
  std::unique_ptr<SilentNetwork> net;
};

TEST_F(LargeListOnASilentNetwork, APageNotReadIsToldOnceAndNoOtherIsAsked) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  ArchiveListModel* units = m.units();
  ASSERT_EQ(units->rowCount(), kUnits);
  const QString first = units->record(0).value("ID_IMMOBILE").toString();
  ASSERT_FALSE(first.isEmpty());
  ASSERT_TRUE(net->silence()) << net->error().toStdString();
  t.messages.clear();
  QElapsedTimer clock;
  clock.start();
  for (const int row : {600, 601, 900, 300})
    EXPECT_TRUE(units->record(row).value("ID_IMMOBILE").isNull()) << row;
  EXPECT_LT(clock.elapsed(), kToldWithin);
  EXPECT_TRUE(t.messages.empty()) << "told while the view paints";
  QCoreApplication::processEvents();
  const QStringList texts = t.messages.texts();
  ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
  EXPECT_TRUE(texts[0].startsWith(
      "L'elenco delle unità immobiliari non è stato letto tutto dall'archivio: mostra solo "
      "le righe lette finora.\rErrore dell'archivio: il server dell'archivio"))
      << texts[0].toStdString();
  EXPECT_EQ(units->record(0).value("ID_IMMOBILE").toString(), first) << "the rows read stay";

  ASSERT_TRUE(net->restore());
  t.messages.clear();
  ASSERT_TRUE(m.setCurrentSupply(supply) && units->select());
  EXPECT_FALSE(units->record(900).value("ID_IMMOBILE").isNull());
  EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
}

}  // namespace
}  // namespace pelorin::test
