// The review's windows when the network to the server drops every packet without a word: the
// outcome dialog's "Salva" waits under the wait cursor, is told within the connection's bounds
// without asking a question whose answer could not be used, nothing is written, the window
// keeps the clerk's work, and once the network is back "Salva" writes it; the packages window
// keeps showing the supply it showed when another could not be read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTableView>

#include <memory>

#include "OutcomeTyping.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/gui/review/TdlgEsito.h"
#include "desk/gui/review/TfrmPacchetti.h"
#include "support/OutcomeOnServer.h"

namespace pelorin::test {
namespace {

TEST(OutcomeOnASilentNetwork, SalvaIsToldWithinTheBoundAndTheWorkIsKept) {
  OutcomeOnServer o(DeskLink::Silent);  // the other desk on the server's own socket
  ASSERT_TRUE(o.silent);
  TestArchive& t = o.t;
  SilentNetwork& net = *o.silent;
  const QString before = o.stored();
  ASSERT_EQ(before, "DCN:12/345:1");

  PackagesModel model(t.context());
  model.enterOutcome(model.documentRow(o.d.doc), [&](OutcomeSession& s) {
    TdlgEsito dlg(t.context(), nullptr, s);
    typeIncoherentOutcome(dlg);
    EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
    EXPECT_TRUE(net.silence()) << net.error().toStdString();

    // The connection found dead before the send question: told, nothing asked.
    QList<int> cursors;  // under each box
    t.messages.onBox = [&cursors](const RecordingMessages::Box&) {
      const QCursor* over = QGuiApplication::overrideCursor();
      cursors << (over ? int(over->shape()) : -1);
    };
    QElapsedTimer clock;
    clock.start();
    dlg.save();
    t.messages.onBox = nullptr;
    EXPECT_LT(clock.elapsed(), kToldWithin);
    EXPECT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join('|').toStdString();
    EXPECT_EQ(t.messages.boxes().value(0).kind, RecordingMessages::Kind::Error);
    EXPECT_TRUE(t.messages.lastText().startsWith(
        "L'esito del documento B00000002 non è stato salvato: nell'archivio non è stato scritto nulla, e le "
        "modifiche fatte sono ancora nella finestra.\rIl server dell'archivio (servizio \"archivio\""))
        << t.messages.lastText().toStdString();
    EXPECT_TRUE(t.messages.lastText().contains(") non risponde.")) << t.messages.lastText().toStdString();
    EXPECT_EQ(cursors, QList<int>{Qt::WaitCursor}) << "waited under the wait cursor";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.list(IncoherenceKind::Building)->model()->rowCount(), 2);
    EXPECT_EQ(o.stored(), before) << "nothing written";

    // Back: the send question asked and answered, written, this desk's own old session (which
    // the server still keeps holding the document) ended first; the building left as it was
    // read stays as it was.
    EXPECT_TRUE(net.restore());
    t.messages.clear();
    t.messages.answer(true);
    dlg.save();
    EXPECT_EQ(t.messages.texts(), QStringList{"Si vogliono inviare i dati con la prossima trasmissione?"});
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << t.messages.texts().join('|').toStdString();
    return dlg.result() == QDialog::Accepted;
  });
  EXPECT_EQ(o.stored(), "DIS:12/345,9/:1");
}

TEST(PackagesWindowOnASilentNetwork, ASupplyThatCannotBeReadIsNotChosen) {
  TestArchive t{ArchiveKind::Server};
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const qint64 s1 = addSupply(t, "H501_202311", 2023, 11);
  const qint64 s2 = addSupply(t, "H501_202312", 2023, 12);
  const qint64 d1 = addDocument(t, s1, "A00000001");
  addDocument(t, s2, "B00000002");
  const std::unique_ptr<SilentNetwork> net = t.connectThroughSilentNetwork();
  ASSERT_TRUE(net);
  TfrmPacchetti w(t.context());
  w.show();
  ASSERT_EQ(w.model().currentSupply(), s1);
  ASSERT_EQ(w.suppliesList()->currentIndex().row(), 0);

  ASSERT_TRUE(net->silence()) << net->error().toStdString();
  QElapsedTimer clock;
  clock.start();
  w.suppliesList()->setCurrentIndex(w.model().supplies()->index(1, 1));
  QCoreApplication::processEvents();
  EXPECT_LT(clock.elapsed(), kToldWithin);
  const QStringList texts = t.messages.texts();
  ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
  EXPECT_TRUE(texts[0].startsWith("I documenti e le unità della fornitura H501_202312 non sono stati letti"))
      << texts[0].toStdString();
  EXPECT_EQ(w.model().currentSupply(), s1);
  EXPECT_EQ(w.suppliesList()->currentIndex().row(), 0) << "the supply shown stays chosen";
  EXPECT_EQ(w.model().documentId(0), d1);

  ASSERT_TRUE(net->restore());
  t.messages.clear();
  w.suppliesList()->setCurrentIndex(w.model().supplies()->index(1, 1));
  EXPECT_EQ(w.model().currentSupply(), s2);
  EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
}

}  // namespace
}  // namespace pelorin::test
