// The check outcome's dialog driven offscreen: "Salva", "Annulla", the lists edited in
// place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "OutcomeTyping.h"
#include "ShownColumns.h"
#include "desk/core/archive/ServerRestoreMark.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/gui/review/TdlgEsito.h"
#include "support/OutcomeOnServer.h"
#include "support/ReadingProgram.h"
#include "support/RefusingTrigger.h"
#include "support/ReviewCopies.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

const QString kProblems = QStringLiteral("Sono stati rilevati i seguenti problemi:\r");
const QString kSendQuestion = QStringLiteral("Si vogliono inviare i dati con la prossima trasmissione?");

// On the file (OutcomeDialog), or on both archives (OutcomeDialogOnBoth).
template <class Base>
class OutcomeDialogOf : public Base {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    d = makeDocument(t);
  }
  TestArchive t{archiveOf<Base>()};
  Document d;
};
using OutcomeDialog = OutcomeDialogOf<::testing::Test>;
using OutcomeDialogOnBoth = OutcomeDialogOf<::testing::TestWithParam<ArchiveKind>>;

TEST_P(OutcomeDialogOnBoth, SaveKeepsTheDialogOpenOnAProblem) {
  PackagesModel model(t.context());
  model.enterOutcome(model.documentRow(d.first), [&](OutcomeSession& s) {
    TdlgEsito dlg(t.context(), nullptr, s);
    EXPECT_EQ(dlg.windowTitle(), "Esito verifica");
    EXPECT_FALSE(dlg.coherentBox()->isEnabled());
    EXPECT_FALSE(dlg.incoherentBox()->isEnabled());
    t.messages.answer(true);
    dlg.save();
    EXPECT_EQ(t.messages.texts(), QStringList({kProblems + "Indicare l'esito del controllo", kSendQuestion}));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.sendTick()->isChecked());  // the answer is kept in the row being edited

    dlg.setOutcome("DI");
    EXPECT_TRUE(dlg.incoherentBox()->isEnabled());
    EXPECT_FALSE(dlg.coherentBox()->isEnabled());
    dlg.setEditorRunner([](IncoherenceKind kind, IncoherenceRow& row) {
      EXPECT_EQ(kind, IncoherenceKind::Unit);
      row.ref.foglio = "5";
      return true;
    });
    dlg.addRow(IncoherenceKind::Unit);
    EXPECT_EQ(dlg.list(IncoherenceKind::Unit)->model()->rowCount(), 1);
    t.messages.clear();
    dlg.save();  // marked already: no question
    EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    return dlg.result() == QDialog::Accepted;
  });
  EXPECT_EQ(t.value("select ESITOCONTROLLO || DA_INVIARE from ORVEL where ID_ORVEL = ?", {d.first}), "DIS");
  EXPECT_EQ(t.value("select count(*) from ESITOUIU where ID_ORVEL = ? and FOGLIO = '5'", {d.first}), 1);
}

// An archive that cannot be written (a read-only folder or disk): "Salva" says so
// first and asks nothing about an outcome that cannot be kept.
TEST_F(OutcomeDialog, SaveOnAnArchiveThatCannotBeWrittenSaysSoBeforeAnyQuestion) {
  {
    QSqlDatabase readOnly = QSqlDatabase::addDatabase("QSQLITE", "sola-lettura");
    readOnly.setDatabaseName(t.context().paths.archiveFile());
    readOnly.setConnectOptions("QSQLITE_OPEN_READONLY");
    ASSERT_TRUE(readOnly.open());
    DeskContext ctx = t.context();
    ctx.db = readOnly;
    PackagesModel model(ctx);
    model.enterOutcome(model.documentRow(d.first), [&](OutcomeSession& s) {
      TdlgEsito dlg(ctx, nullptr, s);
      dlg.setOutcome("AI");
      dlg.save();
      EXPECT_EQ(
          t.messages.texts(),
          QStringList{QString::fromUtf8(
              "L'esito non può essere salvato\rErrore dell'archivio: l'archivio dei dati è in sola lettura.\r"
              "Verificare di poter scrivere nella cartella dei dati del programma.")});
      EXPECT_EQ(t.messages.boxes().first().kind, RecordingMessages::Kind::Error);
      EXPECT_NE(dlg.result(), QDialog::Accepted);
      t.messages.answer(true);
      dlg.reject();
      return dlg.result() == QDialog::Accepted;
    });
    EXPECT_EQ(t.messages.pendingAnswers(), 0);
  }
  QSqlDatabase::removeDatabase("sola-lettura");
  EXPECT_EQ(
      t.value("select ESITOCONTROLLO is null and DA_INVIARE = 'N' from ORVEL where ID_ORVEL = ?", {d.first}),
      1);
}

// A save the archive file does not take (another program reading it holds the commit back)
// keeps the window open with everything typed and says why; meanwhile no row is written, not
// even one the grid would write as it leaves it; once the other program let go, "Salva" writes
// the window's work.
TEST_F(OutcomeDialog, ASaveNotDoneKeepsTheWorkInTheWindowForTheNextSalva) {
  t.waitBriefly();
  PackagesModel model(t.context());
  model.enterOutcome(model.documentRow(d.doc), [&](OutcomeSession& s) {
    TdlgEsito dlg(t.context(), nullptr, s);
    typeIncoherentOutcome(dlg);
    {
      ReadingProgram reader(t.context().paths.archiveFile());
      EXPECT_TRUE(reader.ok());
      t.messages.answer(true);
      dlg.save();
    }
    EXPECT_EQ(
        t.messages.texts(),
        QStringList({kSendQuestion,
                     "L'esito del documento B00000002 non è stato salvato: nell'archivio non è stato scritto "
                     "nulla, e le modifiche fatte sono ancora nella finestra.\rL'archivio dei dati è in uso "
                     "da un altro programma.\rPer riprovare, premere di nuovo Salva."}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.list(IncoherenceKind::Building)->model()->rowCount(), 2);
    QAbstractItemModel* fab = dlg.list(IncoherenceKind::Building)->model();
    for (int c = 0; c < fab->columnCount(); ++c)
      if (fab->headerData(c, Qt::Horizontal).toString() == "Numero" &&
          !dlg.list(IncoherenceKind::Building)->isColumnHidden(c)) {
        EXPECT_TRUE(fab->setData(fab->index(0, c), "999", Qt::EditRole));
      }
    fab->submit();  // as the grid does when it leaves the row
    EXPECT_EQ(t.value("select group_concat(FOGLIO || '/' || NUMERO, ',') from ESITOFAB"), "12/345");
    t.messages.clear();
    dlg.save();
    EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    return dlg.result() == QDialog::Accepted;
  });
  EXPECT_EQ(t.value("select ESITOCONTROLLO || DA_INVIARE from ORVEL where ID_ORVEL = ?", {d.doc}), "DIS");
  EXPECT_EQ(t.value("select group_concat(FOGLIO || '/' || coalesce(NUMERO, ''), ',') from ESITOFAB"),
            "12/999,9/");
}

TEST_P(OutcomeDialogOnBoth, CancelAsksAndRollsBackEditorAndGridChanges) {
  PackagesModel model(t.context());
  model.enterOutcome(model.documentRow(d.doc), [&](OutcomeSession& s) {
    TdlgEsito dlg(t.context(), nullptr, s);
    dlg.show();
    EXPECT_EQ(dlg.references().size(), 1);
    dlg.setOutcome("DI");
    dlg.setEditorRunner([](IncoherenceKind, IncoherenceRow& row) {
      row.ref.numero = "777";
      return true;
    });
    dlg.addRow(IncoherenceKind::Building);
    dlg.editRow(IncoherenceKind::Unit);

    // In place: Insert adds a row that belongs to the document, Ctrl+Delete removes one.
    QTableView* uiu = dlg.list(IncoherenceKind::Unit);
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(uiu, &insert);
    EXPECT_EQ(uiu->model()->rowCount(), 2);

    QTableView* fab = dlg.list(IncoherenceKind::Building);
    fab->setCurrentIndex(fab->model()->index(0, 3));
    t.messages.answer(true);
    dlg.deleteRow(IncoherenceKind::Building);
    EXPECT_EQ(t.messages.lastText(), "Si vuole eliminare la voce selezionata?");
    EXPECT_EQ(t.messages.boxes().last().caption, "Conferma");
    EXPECT_EQ(s.count(IncoherenceKind::Building), 1);
    EXPECT_EQ(s.count(IncoherenceKind::Unit), 2);

    t.messages.answer(false);
    dlg.reject();
    EXPECT_EQ(t.messages.lastText(), "Annullare l'operazione?");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.references().size(), 1);  // still offered after No

    keepForReview(dlg, "esito.png");

    t.messages.answer(true);
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.references().size(), 0);
    return dlg.result() == QDialog::Accepted;
  });
  EXPECT_EQ(t.count("ESITOFAB"), 1);
  EXPECT_EQ(t.value("select ID_ESITOFAB || ':' || NUMERO from ESITOFAB"),
            QStringLiteral("%1:345").arg(d.fab));
  EXPECT_EQ(t.count("ESITOUIU"), 1);
  EXPECT_EQ(t.value("select ID_ESITOUIU || ':' || coalesce(NUMERO, '') from ESITOUIU"),
            QStringLiteral("%1:").arg(d.uiu));
  EXPECT_EQ(t.value("select ESITOCONTROLLO from ORVEL where ID_ORVEL = ?", {d.doc}), "DC");
  EXPECT_EQ(t.messages.pendingAnswers(), 0);
}

TEST_P(OutcomeDialogOnBoth, ListCellsChangeInPlace) {
  PackagesModel model(t.context());
  model.enterOutcome(model.documentRow(d.doc), [&](OutcomeSession& s) {
    TdlgEsito dlg(t.context(), nullptr, s);
    QAbstractItemModel* fab = dlg.list(IncoherenceKind::Building)->model();
    auto cell = [&](const char* field) {
      for (int c = 0; c < fab->columnCount(); ++c)
        if (!dlg.list(IncoherenceKind::Building)->isColumnHidden(c) &&
            fab->headerData(c, Qt::Horizontal).toString() == QLatin1String(field))
          return fab->index(0, c);
      return QModelIndex();
    };
    EXPECT_FALSE(fab->setData(cell("Ultim.lav."), "31/02/2023", Qt::EditRole));
    EXPECT_TRUE(fab->setData(cell("Ultim.lav."), "31/12/2023", Qt::EditRole));
    EXPECT_EQ(fab->data(cell("Ultim.lav."), Qt::DisplayRole).toString(), "31/12/2023");
    EXPECT_TRUE(fab->setData(cell("Soprall."), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(fab->setData(cell("Fgl."), "0013", Qt::EditRole));
    EXPECT_FALSE(fab->setData(cell("Numero"), "123456", Qt::EditRole));  // NUMERO holds 5
    dlg.list(IncoherenceKind::Building)->edit(cell("Den."));
    auto* typed = dlg.list(IncoherenceKind::Building)->findChild<QLineEdit*>();
    EXPECT_EQ(typed ? typed->maxLength() : -1, 4);
    t.messages.answer(false);
    dlg.save();  // "DC" with its kind: only the send question
    EXPECT_EQ(t.messages.texts(), QStringList({kSendQuestion}));
    return dlg.result() == QDialog::Accepted;
  });
  EXPECT_EQ(t.value("select FOGLIO || SOPRALLUOGO || ULTIMAZ_LAVORI from ESITOFAB"), "0013S2023-12-31");
}

// Insert posts the row typed in place first; a refusal is shown and no row is added.
TEST_P(OutcomeDialogOnBoth, InsertAfterARefusedCellShowsTheRefusal) {
  ASSERT_TRUE(refuseRows(t, "before update", "ESITOFAB", "true", "rifiutato"));
  PackagesModel model(t.context());
  model.enterOutcome(model.documentRow(d.doc), [&](OutcomeSession& s) {
    TdlgEsito dlg(t.context(), nullptr, s);
    QTableView* fab = dlg.list(IncoherenceKind::Building);
    int numero = -1;
    for (int c = 0; c < fab->model()->columnCount(); ++c)
      if (fab->model()->headerData(c, Qt::Horizontal).toString() == "Numero" && !fab->isColumnHidden(c))
        numero = c;
    EXPECT_TRUE(fab->model()->setData(fab->model()->index(0, numero), "999", Qt::EditRole));
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(fab, &insert);
    EXPECT_EQ(fab->model()->rowCount(), 1);
    EXPECT_EQ(t.messages.boxes().size(), 1);
    EXPECT_TRUE(t.messages.lastText().startsWith("rifiutato"));
    return false;
  });
}

TEST_P(OutcomeDialogOnBoth, ListsShowTheirFieldsAndTheUnitBands) {
  PackagesModel model(t.context());
  model.enterOutcome(model.documentRow(d.doc), [&](OutcomeSession& s) {
    TdlgEsito dlg(t.context(), nullptr, s);
    EXPECT_EQ(
        shownColumns(dlg.list(IncoherenceKind::Building)),
        QStringList({"S.A.|SEZIONE_AMM", "Sez.|SEZIONE", "Fgl.|FOGLIO", "Numero|NUMERO", "Den.|DENOMINATORE",
                     "Sub.|SUBALTERNO", "Soprall.|SOPRALLUOGO", "Ultim.lav.|ULTIMAZ_LAVORI"}));
    EXPECT_EQ(shownColumns(dlg.list(IncoherenceKind::Unit)),
              QStringList({"Dati UIU|S.A.|SEZIONE_AMM", "Dati UIU|Sez.|SEZIONE", "Dati UIU|Fgl.|FOGLIO",
                           "Dati UIU|Numero|NUMERO", "Dati UIU|Den.|DENOMINATORE", "Dati UIU|Sub.|SUBALTERNO",
                           "Dati UIU|Soprall.|SOPRALLUOGO", "Incoerenze|Consist.|FLAG_CONSISTENZA",
                           "Incoerenze|Destin.|FLAG_DESTINAZIONE", "Incoerenze|Classam.|FLAG_CLASSAMENTO",
                           "Incoerenze|Planim.|FLAG_PLANIMETRIA", "Incoerenze|Ultim.lav.|ULTIMAZ_LAVORI"}));
    dlg.setOutcome("DI");
    dlg.show();
    // The bands take a row of their own above the captions.
    EXPECT_GT(dlg.list(IncoherenceKind::Unit)->horizontalHeader()->height(),
              dlg.list(IncoherenceKind::Building)->horizontalHeader()->height() * 3 / 2);
    keepForReview(dlg, "esito-bande.png");
    return false;
  });
}

INSTANTIATE_TEST_SUITE_P(Archives, OutcomeDialogOnBoth, archiveKinds(), archiveKindName);

// On the server the clerk's first change, whichever control makes it, holds the document
// for the dialog's life: another desk's write of it is refused (at once here). Made while
// another desk holds the document, it is told at once, naming it, before anything more is
// typed (no editor opens); the dialog closes and nothing is written.
TEST(OutcomeDialogOnServer, TheFirstChangeHoldsTheDocumentOrIsToldAtOnceWhileAnotherHoldsIt) {
  const struct {
    const char* name;
    std::function<void(TdlgEsito&)> change;
  } cases[] = {
      {"the outcome chosen", [](TdlgEsito& dlg) { dlg.setOutcome("AI"); }},
      {"the send tick", [](TdlgEsito& dlg) { dlg.sendTick()->click(); }},
      {"a building row added", [](TdlgEsito& dlg) { dlg.addRow(IncoherenceKind::Building); }},
  };
  for (const bool anotherHolds : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (anotherHolds ? ", another desk holding it" : ""));
      TestArchive t(ArchiveKind::Server);
      ASSERT_TRUE(t.ok()) << t.error().toStdString();
      const Document d = makeDocument(t);
      QSqlQuery other(t.secondConnection());
      const QString holdIt =
          QStringLiteral("select ID_ORVEL from ORVEL where ID_ORVEL = %1 for update nowait").arg(d.first);
      ASSERT_TRUE(other.exec("BEGIN"));
      if (anotherHolds) {
        ASSERT_TRUE(other.exec(holdIt));
      }
      PackagesModel model(t.context());
      int editors = 0;
      model.enterOutcome(model.documentRow(d.first), [&](OutcomeSession& s) {
        TdlgEsito dlg(t.context(), nullptr, s);
        dlg.setEditorRunner([&editors](IncoherenceKind, IncoherenceRow& row) {
          ++editors;
          row.ref.foglio = "9";
          return true;
        });
        dlg.show();
        c.change(dlg);
        if (anotherHolds) {
          EXPECT_EQ(
              t.messages.texts(),
              QStringList{"L'esito del documento A00000001 non può essere modificato ora: un altro utente "
                          "lo sta modificando.\rLa finestra viene chiusa: attendere che l'altro utente "
                          "abbia terminato, poi aprire di nuovo l'esito e ripetere le modifiche."});
          EXPECT_FALSE(dlg.isVisible());
          EXPECT_EQ(editors, 0);
        } else {
          EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
          EXPECT_FALSE(other.exec(holdIt));
          EXPECT_EQ(other.lastError().nativeErrorCode(), "55P03");
        }
        return false;
      });
      ASSERT_TRUE(other.exec("ROLLBACK"));
      EXPECT_EQ(t.value("select count(*) from ESITOFAB where ID_ORVEL = ?", {d.first}), 0);
      EXPECT_EQ(t.value("select coalesce(ESITOCONTROLLO, '') from ORVEL where ID_ORVEL = ?", {d.first}), "");
    }
}

// "Salva" closes the window only once its work is written. The session ended while "Salva" asks
// its question (an administrator, a restart): the answer writes the work, a row typed in place
// among it. The COMMIT cut before the server had it: the window stays open with everything
// typed and says why, and "Salva" again writes it.
TEST(OutcomeDialogOnServer, SalvaClosesTheWindowOnlyOnceItsWorkIsWritten) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "the COMMIT cut" : "the session ended while the question is asked");
    OutcomeOnServer o(DeskLink::CommitCut);
    ASSERT_TRUE(o.network);
    TestArchive& t = o.t;
    const qint64 pid = t.value("select pg_backend_pid()").toLongLong();
    const QString before = o.stored();
    PackagesModel model(t.context());
    model.enterOutcome(model.documentRow(o.d.doc), [&](OutcomeSession& s) {
      TdlgEsito dlg(t.context(), nullptr, s);
      typeIncoherentOutcome(dlg);
      t.messages.answer(true);
      dlg.deleteRow(IncoherenceKind::Unit);
      QAbstractItemModel* fab = dlg.list(IncoherenceKind::Building)->model();
      for (int c = 0; c < fab->columnCount(); ++c)
        if (fab->headerData(c, Qt::Horizontal).toString() == "Numero" &&
            !dlg.list(IncoherenceKind::Building)->isColumnHidden(c)) {
          EXPECT_TRUE(fab->setData(fab->index(0, c), "999", Qt::EditRole));
        }
      t.messages.clear();
      t.messages.answer(true);
      if (cut) {
        o.network->cutAtCommit(CommitCutProxy::Cut::BeforeCommit);
      } else {
        t.messages.onBox = [&](const RecordingMessages::Box& box) {
          if (box.kind == RecordingMessages::Kind::Question) {
            ASSERT_TRUE(
                t.server()->asSuperuser(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid)));
          }
        };
      }
      dlg.save();
      t.messages.onBox = nullptr;
      if (cut) {
        const QStringList texts = t.messages.texts();
        EXPECT_EQ(texts.size(), 2) << texts.join('|').toStdString();
        EXPECT_TRUE(
            texts.last().startsWith("L'esito del documento B00000002 non è stato salvato: nell'archivio "
                                    "non è stato scritto nulla, e le modifiche fatte sono ancora nella "
                                    "finestra."))
            << texts.last().toStdString();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(o.stored(), before);
        EXPECT_EQ(dlg.list(IncoherenceKind::Building)->model()->rowCount(), 2);
        EXPECT_EQ(dlg.list(IncoherenceKind::Unit)->model()->rowCount(), 0);
        t.messages.clear();
        dlg.save();
      } else {
        EXPECT_EQ(t.messages.texts(), QStringList{kSendQuestion});
        t.messages.clear();
      }
      EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      return dlg.result() == QDialog::Accepted;
    });
    EXPECT_EQ(o.stored(), "DIS:12/999,9/:0");
  }
}

// The server ends the desk's session while the outcome is open (a restart, a network device):
// the held transaction goes with it. The clerk's work is still in the window, and "Salva"
// writes it again in one short transaction once the document is found as it was read: the
// outcome, a row added by the editor, a row removed, a cell typed in place after the end.
// Silently: the desk's connection goes through the proxy and drops without a word, its session
// lingering on the server with the document held.
struct LostSession : OutcomeOnServer {
  qint64 session = 0;

  explicit LostSession(bool silently = false)
      : OutcomeOnServer(silently ? DeskLink::CommitCut : DeskLink::Direct),
        session(t.value("select pg_backend_pid()").toLongLong()) {}
  bool sessionThere() {
    return read(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(session)) == "1";
  }
  // The clerk's work, the session ended in its middle.
  void edit(TdlgEsito& dlg) {
    typeIncoherentOutcome(dlg);
    t.messages.answer(true);
    dlg.deleteRow(IncoherenceKind::Unit);
    if (network)
      network->dropSilently();
    else
      ASSERT_TRUE(
          t.server()->asSuperuser(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(session)));
    QAbstractItemModel* fab = dlg.list(IncoherenceKind::Building)->model();
    for (int c = 0; c < fab->columnCount(); ++c) {
      if (fab->headerData(c, Qt::Horizontal).toString() == "Numero" &&
          !dlg.list(IncoherenceKind::Building)->isColumnHidden(c)) {
        EXPECT_TRUE(fab->setData(fab->index(0, c), "999", Qt::EditRole));
      }
    }
    t.messages.clear();
  }
  // The number typed in place went into the building row read, not into one made anew.
  QString typedInPlace() {
    return read(QStringLiteral("select NUMERO from ESITOFAB where ID_ESITOFAB = %1").arg(d.fab));
  }
};

// Dropped without a word, the desk's old session still holds the document when "Salva" holds
// it again: that session, this desk's own, is ended, not taken for another user's.
TEST(OutcomeDialogOnServer, TheWorkOfASessionEndedMeanwhileIsWrittenAgainAtSalva) {
  for (const bool silently : {false, true}) {
    SCOPED_TRACE(silently ? "dropped without a word" : "ended by the server");
    LostSession l(silently);
    PackagesModel model(l.t.context());
    model.enterOutcome(model.documentRow(l.d.doc), [&](OutcomeSession& s) {
      TdlgEsito dlg(l.t.context(), nullptr, s);
      l.edit(dlg);
      EXPECT_EQ(l.sessionThere(), silently);
      l.t.messages.answer(true);
      dlg.save();
      EXPECT_EQ(l.t.messages.texts(), QStringList({kSendQuestion}));
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      return dlg.result() == QDialog::Accepted;
    });
    EXPECT_FALSE(l.sessionThere());
    EXPECT_EQ(l.stored(), "DIS:12/999,9/:0");
    EXPECT_EQ(l.typedInPlace(), "999");
  }
}

// What another desk did meanwhile, or a server out of reach, refuses the work written again:
// nothing is written, the window stays open with the clerk's work, and the clerk reads what
// happened and what to do. Where the cause passes, "Salva" again writes it.
TEST(OutcomeDialogOnServer, TheWorkOfASessionEndedMeanwhileIsKeptWhenItCannotBeWrittenAgain) {
  const QString lead = QString::fromUtf8(
      "L'esito del documento B00000002 non è stato salvato: il collegamento con il server dell'archivio si è "
      "interrotto mentre l'esito era aperto");
  // No connection made again: the step by the cause, a server that refuses connections waited for.
  const QString notConnected = QString::fromUtf8(
      "L'esito del documento B00000002 non è stato salvato: non è stato possibile collegarsi con il server "
      "dell'archivio (servizio \"archivio\", host ");
  const QString waitForTheServer = QString::fromUtf8(
      "Le modifiche fatte sono ancora nella finestra: attendere che il server sia di nuovo in funzione, poi "
      "premere di nuovo Salva; se il problema si ripete, rivolgersi a chi gestisce il server.");
  const struct {
    const char* name;
    std::function<void(LostSession&, QSqlQuery&)> meanwhile;
    QString told;  // the text's start
    std::function<void(LostSession&, QSqlQuery&)> passes;
    bool silently = false;  // the session lost to a network that dropped without a word
    QString then = {};      // the text's end, after the server's place
  } cases[] = {
      {"the send mark changed by another desk",
       [](LostSession& l, QSqlQuery& other) {
         ASSERT_TRUE(other.exec(
             QStringLiteral("update ORVEL set DA_INVIARE = 'S' where ID_ORVEL = %1").arg(l.d.doc)));
       },
       lead + " e nel frattempo un altro utente ha modificato il documento.\rLe modifiche fatte sono ancora "
              "nella "
              "finestra: prenderne nota, chiudere la finestra con Annulla, poi aprire di nuovo l'esito e "
              "ripeterle sul documento com'è ora.",
       nullptr},
      {"an incoherence added by another desk",
       [](LostSession& l, QSqlQuery& other) {
         ASSERT_TRUE(other.exec(
             QStringLiteral("insert into ESITOUIU (ID_ORVEL, FOGLIO) values (%1, '5')").arg(l.d.doc)));
       },
       lead + " e nel frattempo un altro utente ha modificato il documento.", nullptr},
      {"the document held by another desk",
       [](LostSession& l, QSqlQuery& other) {
         ASSERT_TRUE(other.exec("BEGIN"));
         ASSERT_TRUE(
             other.exec(QStringLiteral("select ID_ORVEL from ORVEL where ID_ORVEL = %1 for update nowait")
                            .arg(l.d.doc)));
       },
       lead + ", e ora un altro utente ne sta modificando l'esito.\rLe modifiche fatte sono ancora nella "
              "finestra: attendere che l'altro utente abbia terminato, poi premere di nuovo Salva.",
       [](LostSession&, QSqlQuery& other) { ASSERT_TRUE(other.exec("ROLLBACK")); }},
      // The server ended the session (as when it stops): the loss's cause is kept.
      {"the server out of reach",
       [](LostSession& l, QSqlQuery&) {
         static QTemporaryDir noServer;
         ASSERT_TRUE(l.t.server()->changeService({"host=" + noServer.path()}));
       },
       notConnected, [](LostSession& l, QSqlQuery&) { ASSERT_TRUE(l.t.server()->changeService({})); }, false,
       ").\rIl server ha chiuso il collegamento (è stato arrestato o riavviato, oppure sono stati chiusi i "
       "suoi collegamenti).\r" +
           waitForTheServer},
      {"the server out of reach after a network that dropped",
       [](LostSession& l, QSqlQuery&) { l.network->setUnreachable(true); }, notConnected,
       [](LostSession& l, QSqlQuery&) { l.network->setUnreachable(false); }, true, ").\r" + waitForTheServer},
      {"the archive restored by another desk",
       [](LostSession& l, QSqlQuery&) {
         QString mark;
         ASSERT_FALSE(changeRestoreMark(l.other, &mark).isValid());
       },
       lead + ".\rUn altro utente ha ripristinato l'archivio dei dati mentre questo programma era scollegato "
              "dal "
              "server",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LostSession l(c.silently);
    QSqlQuery other(l.other);
    QString storedMeanwhile;
    PackagesModel model(l.t.context());
    model.enterOutcome(model.documentRow(l.d.doc), [&](OutcomeSession& s) {
      TdlgEsito dlg(l.t.context(), nullptr, s);
      l.edit(dlg);
      c.meanwhile(l, other);
      storedMeanwhile = l.stored();
      l.t.messages.answer(true);
      dlg.save();
      const QStringList texts = l.t.messages.texts();
      EXPECT_EQ(texts.size(), 2) << texts.join('|').toStdString();
      EXPECT_TRUE(texts.last().startsWith(c.told)) << texts.last().toStdString();
      EXPECT_TRUE(texts.last().endsWith('.')) << texts.last().toStdString();
      EXPECT_TRUE(texts.last().endsWith(c.then)) << texts.last().toStdString();
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_EQ(l.stored(), storedMeanwhile) << "nothing written";
      // The clerk's work is still in the window, and no row is written outside a transaction.
      EXPECT_EQ(dlg.list(IncoherenceKind::Building)->model()->rowCount(), 2);
      EXPECT_EQ(dlg.list(IncoherenceKind::Unit)->model()->rowCount(), 0);
      l.t.messages.clear();
      dlg.addRow(IncoherenceKind::Unit);
      EXPECT_TRUE(
          l.t.messages.lastText().contains("ora non si possono aggiungere, modificare né eliminare voci"))
          << l.t.messages.lastText().toStdString();
      EXPECT_EQ(l.stored(), storedMeanwhile);
      if (c.passes) {
        c.passes(l, other);
        l.t.messages.clear();
        dlg.save();
        EXPECT_TRUE(l.t.messages.empty()) << l.t.messages.texts().join('|').toStdString();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
      } else {
        l.t.messages.answer(true);
        dlg.reject();
      }
      return dlg.result() == QDialog::Accepted;
    });
    if (c.passes) {
      EXPECT_EQ(l.stored(), "DIS:12/999,9/:0");
      EXPECT_EQ(l.typedInPlace(), "999");
    } else {
      EXPECT_EQ(l.stored(), storedMeanwhile);
    }
  }
}

}  // namespace
}  // namespace pelorin::test
