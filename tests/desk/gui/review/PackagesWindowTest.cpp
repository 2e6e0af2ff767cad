// The packages window itself offscreen: its pages and lists, outcomes changed in place,
// captions on an empty list, a document another desk holds.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>

#include <functional>

#include "ShownColumns.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/gui/ListWidgets.h"
#include "desk/gui/Mnemonics.h"
#include "desk/gui/review/TfrmPacchetti.h"
#include "support/ReviewCopies.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

using Packages = TwoSupplies;
class PackagesWindow : public TwoSuppliesOnBoth {};

TEST_P(PackagesWindow, WindowOffscreen) {
  addDocument(t, s1, "P00000001", QString(), "DC", "S", "2024-01-15");
  addDocument(t, s1, "P00000002", QString(), "DI");
  addDocument(t, s1, "P00000003");
  addDocument(t, s1, "P00000004", QString(), "AI", "S");
  t.exec(
      "update PACCHETTI set DOC_DENOMINAZIONE = 'COMUNE DI ROMA', DC_CODICE_AMM = 'H501', "
      "DOC_DATA_ESTRAZIONE = '2023-12-31', DOC_NUMDOCUMENTI = 4");
  TfrmPacchetti w(t.context());
  w.show();
  EXPECT_EQ(w.windowTitle(), "Pacchetti dati");
  EXPECT_EQ(w.pages()->currentIndex(), 0);
  EXPECT_EQ(pelorin::plainCaption(w.pages()->tabText(2)), "Ricerca documenti");
  keepForReview(w, "pacchetti.png");
  w.pages()->setCurrentIndex(1);
  keepForReview(w, "pacchetti-uiu.png");
  w.pages()->setCurrentIndex(2);
  w.searchByAddress();
  EXPECT_EQ(w.model().results()->rowCount(), 3);
  const QStringList unitColumns{"Sez.|SEZIONE",  "Fgl.|FOGLIO",         "Part.|NUMERO",    "Sub.|SUBALTERNO",
                                "Top.|TOPONIMO", "Indirizzo|INDIRIZZO", "Sup.|SUPERFICIE", "Rendita|RENDITA"};
  EXPECT_EQ(shownColumns(w.suppliesList()), QStringList({"Anno|ANNO", "Mese|MESE"}));
  EXPECT_EQ(shownColumns(w.documentsList()),
            QStringList({"Numero protocollo|PROTOCOLLO", "Descrizione|DESCRIZIONE", "Esito|ESITOCONTROLLO",
                         "Inviato il|DATA_INVIO", "Da inviare|DA_INVIARE"}));
  EXPECT_EQ(shownColumns(w.unitsList()), QStringList({"Id.|ID_IMMOBILE"}) + unitColumns);
  EXPECT_EQ(shownColumns(w.resultsList()), QStringList({"Protocollo|PROTOCOLLO"}) + unitColumns);
  keepForReview(w, "pacchetti-ricerca.png");
  w.accept();
  EXPECT_EQ(w.model().results()->rowCount(), 0);  // each showing starts without results
}

TEST_P(PackagesWindow, DocumentOutcomeChangesInPlace) {
  const qint64 none = addDocument(t, s1, "P00000001");
  const qint64 coherent = addDocument(t, s1, "P00000002", QString(), "DC");
  TfrmPacchetti w(t.context());
  w.show();
  QTableView* list = w.documentsList();
  const int esito = w.model().documents()->fieldIndex("ESITOCONTROLLO");
  const QModelIndex cell = list->model()->index(0, esito);
  ASSERT_TRUE(list->model()->flags(cell) & Qt::ItemIsEditable);

  // The cell offers the four outcomes with their icons, as the legend shows them.
  list->setCurrentIndex(cell);
  list->edit(cell);
  auto* editor = list->findChild<QComboBox*>();
  ASSERT_NE(editor, nullptr);
  QStringList offered;
  for (int i = 0; i < editor->count(); ++i)
    offered << editor->itemText(i) + '=' + editor->itemData(i).toString();
  EXPECT_EQ(offered, QStringList({"=", "Dichiarazione Coerente=DC", "Dichiarazione Incoerente=DI",
                                  "Assenza Informazioni=AI"}));
  EXPECT_FALSE(editor->itemIcon(0).isNull());
  EXPECT_EQ(editor->currentIndex(), 0);
  keepForReview(w, "pacchetti-esito.png");
  editor->setCurrentIndex(2);
  emit editor->activated(2);
  list->setCurrentIndex(list->model()->index(1, esito));  // posted when another row is chosen
  EXPECT_EQ(t.value("select ESITOCONTROLLO from ORVEL where ID_ORVEL = ?", {none}), "DI");

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the first editor is gone
  list->setCurrentIndex(list->model()->index(1, esito));
  list->edit(list->currentIndex());
  editor = list->findChild<QComboBox*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->currentIndex(), 1);
  editor->setCurrentIndex(0);
  emit editor->activated(0);
  list->setCurrentIndex(list->model()->index(0, esito));
  EXPECT_TRUE(t.value("select ESITOCONTROLLO from ORVEL where ID_ORVEL = ?", {coherent}).isNull());
  EXPECT_FALSE(list->model()->setData(list->model()->index(0, esito), "XX"));

  // A protocol typed in place stops at its nine characters.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  list->edit(list->model()->index(0, w.model().documents()->fieldIndex("PROTOCOLLO")));
  auto* typed = list->findChild<QLineEdit*>();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->maxLength(), 9);
}

// Captions are set through the presentation proxy; an empty list must still show them.
TEST_F(Packages, CaptionsShowOnAnEmptyList) {
  QSqlQueryModel source;
  source.setQuery(QSqlQuery("SELECT ID_UIU, FOGLIO, NUMERO FROM UIU WHERE 0", t.db()));
  FieldPresentation presentation;
  presentation.setSourceModel(&source);
  QTableView view;
  view.setModel(&presentation);
  showColumns(&view, {{QStringLiteral("FOGLIO"), QStringLiteral("Foglio")},
                      {QStringLiteral("NUMERO"), QStringLiteral("Numero")}});
  ASSERT_EQ(presentation.rowCount(), 0);
  EXPECT_EQ(presentation.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Foglio");
  EXPECT_EQ(presentation.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Numero");
  EXPECT_TRUE(view.isColumnHidden(0));
}

// Another desk holds a document (its outcome open and changed). "Invia/Non inviare" on it, a
// tick or a description changed in its row then "Uscita", each waits for the document, under
// the wait cursor, and is refused naming it; the cursor is back once told, nothing written.
TEST(PackagesWindowOnServer, AWriteOnADocumentAnotherDeskHoldsWaitsUnderTheWaitCursorAndNamesIt) {
  TestArchive t(ArchiveKind::Server);
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const Document d = makeDocument(t);
  t.waitBriefly();
  const auto row = [&t, &d] {
    return t.value("select DA_INVIARE || '|' || DESCRIZIONE from ORVEL where ID_ORVEL = ?", {d.doc})
        .toString();
  };
  const QString before = row();
  ASSERT_TRUE(before.startsWith("N|")) << before.toStdString();
  QSqlQuery other(t.secondConnection());
  ASSERT_TRUE(other.exec("BEGIN"));
  ASSERT_TRUE(other.exec(QStringLiteral("select 1 from ORVEL where ID_ORVEL = %1 for update").arg(d.doc)));
  const auto cell = [&d](TfrmPacchetti& w, const char* field) {
    QAbstractItemModel* shown = w.documentsList()->model();
    return shown->index(w.model().documentRow(d.doc), w.model().documents()->fieldIndex(field));
  };
  const QString inUse = QStringLiteral("Il documento B00000002 è in uso da un altro utente");
  const struct {
    const char* what;
    std::function<void(TfrmPacchetti&)> act;
    QList<int> cursors;  // under each box
  } cases[] = {
      {"Invia/Non inviare", [](TfrmPacchetti& w) { w.toggleSend(); }, {Qt::WaitCursor}},
      {"the tick, then Uscita",
       [&](TfrmPacchetti& w) {
         EXPECT_TRUE(
             w.documentsList()->model()->setData(cell(w, "DA_INVIARE"), Qt::Checked, Qt::CheckStateRole));
         w.accept();
       },
       {Qt::WaitCursor}},
      {"a description typed with Enter, then Uscita",
       [&](TfrmPacchetti& w) {
         // Enter writes the row at once, as the view does: refused, it is told at once (the
         // wait over) and stays typed; Uscita tries it again and is told again.
         w.documentsList()->edit(cell(w, "DESCRIZIONE"));
         auto* typed = w.documentsList()->findChild<QLineEdit*>();
         ASSERT_NE(typed, nullptr);
         typed->setText("NUOVA");
         QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
         QCoreApplication::sendEvent(typed, &enter);
         // The editor's data goes in once Enter is handled, and the refusal is told after.
         for (QDeadlineTimer told(30000); t.messages.texts().isEmpty() && !told.hasExpired();)
           QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
         ASSERT_EQ(t.messages.texts().size(), 1) << t.messages.texts().join('|').toStdString();
         EXPECT_TRUE(t.messages.lastText().startsWith(inUse)) << t.messages.lastText().toStdString();
         EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
         w.accept();
       },
       {-1, Qt::WaitCursor}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.messages.clear();
    TfrmPacchetti w(t.context());
    w.show();
    w.selectDocumentRow(w.model().documentRow(d.doc));
    QList<int> cursors;
    t.messages.onBox = [&cursors](const RecordingMessages::Box&) {
      const QCursor* over = QGuiApplication::overrideCursor();
      cursors << (over ? int(over->shape()) : -1);
    };
    c.act(w);
    t.messages.onBox = nullptr;
    ASSERT_EQ(t.messages.texts().size(), c.cursors.size()) << t.messages.texts().join('|').toStdString();
    for (const QString& text : t.messages.texts()) EXPECT_TRUE(text.startsWith(inUse)) << text.toStdString();
    EXPECT_EQ(cursors, c.cursors);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(row(), before);
  ASSERT_TRUE(other.exec("ROLLBACK"));
}

INSTANTIATE_TEST_SUITE_P(Archives, PackagesWindow, archiveKinds(), archiveKindName);

}  // namespace
}  // namespace pelorin::test
