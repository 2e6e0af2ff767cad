// The outcome dialog when the network to the server drops every packet without a word while
// an outcome is open: "Salva" is told within the connection's bounds, nothing is written, the
// window keeps the clerk's work, and once the network is back "Salva" writes it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include "desk/core/review/OutcomeService.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/gui/review/TdlgEsito.h"
#include "support/ReviewSupplies.h"
#include "support/SilentNetwork.h"

namespace pelorin::test {
namespace {

// Short bounds, set by the service (its values win over the program's tens of seconds).
const QStringList kShortBounds{"connect_timeout=2", "tcp_user_timeout=1000", "keepalives_idle=1",
                               "keepalives_interval=1", "keepalives_count=2"};
constexpr int kToldWithin = 20000;

TEST(OutcomeOnASilentNetwork, SalvaIsToldWithinTheBoundAndTheWorkIsKept) {
  TestArchive t{ArchiveKind::Server};
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const Document d = makeDocument(t);
  QSqlDatabase other = t.secondConnection();  // another desk's, on the server's own socket
  const auto stored = [&other, &d] {
    QSqlQuery q(other);
    EXPECT_TRUE(
        q.exec(QStringLiteral("select coalesce(ESITOCONTROLLO, '') || ':' || (select string_agg(FOGLIO, ',' "
                              "order by ID_ESITOFAB) from ESITOFAB where ID_ORVEL = %1) from ORVEL where "
                              "ID_ORVEL = %1")
                   .arg(d.doc)) &&
        q.next())
        << q.lastError().text().toStdString();
    return q.value(0).toString();
  };
  const QString before = stored();
  ASSERT_EQ(before, "DC:12");
  SilentNetwork net(t.server()->serverFolder(), t.server()->serverPort());
  ASSERT_TRUE(net.ok()) << net.error().toStdString();
  ASSERT_TRUE(t.connectThrough(net.host(), net.port(), kShortBounds));

  PackagesModel model(t.context());
  model.enterOutcome(model.documentRow(d.doc), [&](OutcomeSession& s) {
    TdlgEsito dlg(t.context(), nullptr, s);
    dlg.show();
    dlg.setOutcome("DI");
    dlg.setEditorRunner([](IncoherenceKind, IncoherenceRow& row) {
      row.ref.foglio = "9";
      return true;
    });
    dlg.addRow(IncoherenceKind::Building);
    EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
    EXPECT_TRUE(net.silence()) << net.error().toStdString();

    // Whatever the window asks meanwhile (the send question) is answered yes.
    t.messages.answers({true, true, true});
    QElapsedTimer clock;
    clock.start();
    dlg.save();
    EXPECT_LT(clock.elapsed(), kToldWithin);
    bool told = false;
    for (const RecordingMessages::Box& box : t.messages.boxes())
      told = told || box.kind == RecordingMessages::Kind::Error;
    EXPECT_TRUE(told) << t.messages.texts().join('|').toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.list(IncoherenceKind::Building)->model()->rowCount(), 2);
    EXPECT_EQ(stored(), before) << "nothing written";

    // Back: written, this desk's own old session (which the server still keeps holding the
    // document) ended first; the building left as it was read stays as it was.
    EXPECT_TRUE(net.restore());
    t.messages.clear();
    t.messages.answers({true, true, true});
    dlg.save();
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << t.messages.texts().join('|').toStdString();
    return dlg.result() == QDialog::Accepted;
  });
  EXPECT_EQ(stored(), "DI:12,9");
}

}  // namespace
}  // namespace pelorin::test
