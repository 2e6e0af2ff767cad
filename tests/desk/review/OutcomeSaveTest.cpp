// "Salva" of the outcome, as the window runs it (saveOutcome), on the run's server: the window
// closes only once the clerk's work is written; a save not done or not known to be done is told
// and keeps the work on screen. The desk's session ended while the question is asked writes the
// work again at the answer; a COMMIT cut keeps the work for another "Salva", is found written,
// or is told not certain.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "desk/core/archive/ConnectionState.h"
#include "desk/core/review/OutcomeSave.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PackagesModel.h"
#include "support/CrashAtCommit.h"
#include "support/OutcomeOnServer.h"

namespace pelorin::test {
namespace {

const QString kSendQuestion = QStringLiteral("Si vogliono inviare i dati con la prossima trasmissione?");

// An outcome session on the server with the clerk's work in it: the outcome chosen, a
// building row added and the unit row removed. `stored` reads as another desk does.
struct OpenOutcome : OutcomeOnServer {
  std::optional<OutcomeSession> session;
  QList<IncoherenceRow> buildings, units;  // as the window shows them

  // `link`: the desk's connection may go through a proxy that can cut its COMMIT.
  explicit OpenOutcome(DeskLink link = DeskLink::Direct) : OutcomeOnServer(link) { open(); }
  // The archive on a server that crashes at the save's COMMIT cut as `commit`, armed before
  // the session's transaction writes anything.
  OpenOutcome(CrashAtCommit& crashing, CrashAtCommit::Commit commit) : OutcomeOnServer(crashing) {
    crash->arm(commit);
    open();
  }
  void open() {
    session.emplace(t.db());
    EXPECT_TRUE(session->begin(d.doc)) << session->lastError().toStdString();
    session->outcome().esito = QStringLiteral("DI");
    IncoherenceRow added;
    added.ref.foglio = QStringLiteral("9");
    EXPECT_TRUE(session->insert(IncoherenceKind::Building, added)) << session->lastError().toStdString();
    EXPECT_TRUE(session->remove(IncoherenceKind::Unit, d.uiu));
    buildings = session->rows(IncoherenceKind::Building);
    units = session->rows(IncoherenceKind::Unit);
  }
  SaveStep save() { return saveOutcome(*session, buildings, units, t.messages); }
};

const QString kBefore = QStringLiteral("DCN:12/345:1");
const QString kWritten = QStringLiteral("DIS:12/345,9/:0");
// A save nobody knows to be done, told: its start and its end.
const QString kUnknown =
    QStringLiteral("Non è certo che l'archivio contenga l'esito salvato del documento B00000002: ");
const QString kUnknownStep = QStringLiteral(
    "\rLe modifiche fatte sono ancora nella finestra: premere di nuovo Salva; se l'archivio non le contiene, "
    "vengono registrate.\rSe il problema si ripete, far controllare il collegamento da chi gestisce il "
    "server.");

// The server ends the desk's session while "Salva" asks whether to send the outcome (a restart,
// an administrator): the answer writes the work the window shows, once, and the window closes.
TEST(OutcomeSave, ASessionEndedWhileTheQuestionIsAskedIsWrittenAtTheAnswer) {
  OpenOutcome o;
  const qint64 pid = o.t.value("select pg_backend_pid()").toLongLong();
  o.t.messages.answer(true);
  o.t.messages.onBox = [&](const RecordingMessages::Box& box) {
    if (box.kind == RecordingMessages::Kind::Question) {
      ASSERT_TRUE(
          o.t.server()->asSuperuser(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid)));
    }
  };
  EXPECT_EQ(o.save(), SaveStep::Saved);
  EXPECT_EQ(o.t.messages.texts(), QStringList{kSendQuestion});
  EXPECT_FALSE(o.session->active());
  EXPECT_EQ(o.stored(), kWritten);
}

// The server ends the desk's session while the outcome is open: the archive layer keeps the
// connection closed until "Salva", and says no transaction open on it. Meanwhile the packages'
// lists read again and a send mark turned over on it fare as on a lost connection: told,
// nothing written, nothing connected; "Salva" then writes the outcome's work, once.
TEST(OutcomeSave, OtherWorkOnTheConnectionKeptClosedForTheOutcomeIsToldAndSalvaWritesOnce) {
  OpenOutcome o;
  PackagesModel packages(o.t.context());
  const int row = packages.documentRow(o.d.doc);
  ASSERT_GE(row, 0);
  const qint64 pid = o.t.value("select pg_backend_pid()").toLongLong();
  ASSERT_TRUE(o.t.server()->asSuperuser(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid)));
  ASSERT_TRUE(o.session->findLoss());
  EXPECT_TRUE(keptClosed(o.t.db()));
  EXPECT_FALSE(transactionOpen(o.t.db()));
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"the lists read again", [&] { packages.reload(); }},
      {"the send mark turned over", [&] { packages.toggleSend(row); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o.t.messages.clear();
    c.act();
    ASSERT_EQ(o.t.messages.boxes().size(), 1) << o.t.messages.texts().join('|').toStdString();
    EXPECT_EQ(o.t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
    EXPECT_TRUE(o.t.messages.lastText().contains("si è interrotto")) << o.t.messages.lastText().toStdString();
    EXPECT_FALSE(o.t.db().isOpen());
    EXPECT_EQ(o.stored(), kBefore);
  }
  o.t.messages.clear();
  o.t.messages.answer(true);
  EXPECT_EQ(o.save(), SaveStep::Saved) << o.t.messages.texts().join('|').toStdString();
  EXPECT_EQ(o.t.messages.texts(), QStringList{kSendQuestion});
  EXPECT_FALSE(keptClosed(o.t.db()));
  EXPECT_EQ(o.stored(), kWritten);
}

// The connection cut at the save's COMMIT. Not reached by it, the server rolled it back: the
// clerk is told, the work stays (no row may be written meanwhile) and the next "Salva" writes
// it. Its answer lost, the server is asked and says it is written. With the server out of
// reach after the cut, nobody knows: told so, the work stays as well, and the next "Salva"
// writes it over the document found as it was read, or, finding it changed (by that very
// save, here), says that it may be saved and writes nothing.
TEST(OutcomeSave, ACommitCutIsToldAndItsWorkKeptFoundWrittenOrToldNotCertain) {
  using Cut = CommitCutProxy::Cut;
  const struct {
    const char* name;
    Cut cut;
    bool outOfReach;
    SaveStep step;
    QString told;  // the start of the box after the question
    QString ends;  // its end
    QString stored;
    QString again;  // the box of the next "Salva", none when it writes
  } cases[] = {
      {"the COMMIT never reached the server",
       Cut::BeforeCommit,
       false,
       SaveStep::StaysOpen,
       "L'esito del documento B00000002 non è stato salvato: nell'archivio non è stato scritto nulla, e le "
       "modifiche fatte sono ancora nella finestra.\rIl collegamento con il server dell'archivio",
       ") si è interrotto.\rPer riprovare, premere di nuovo Salva; se il problema si ripete, rivolgersi "
       "a chi gestisce il server.",
       kBefore,
       {}},
      {"its answer lost", Cut::AnswerLost, false, SaveStep::Saved, {}, {}, kWritten, {}},
      {"never reached, the server out of reach after it",
       Cut::BeforeCommit,
       true,
       SaveStep::StaysOpen,
       kUnknown,
       kUnknownStep,
       kBefore,
       {}},
      {"its answer lost, the server out of reach after it", Cut::AnswerLost, true, SaveStep::StaysOpen,
       kUnknown, kUnknownStep, kWritten,
       "L'esito del documento B00000002 nell'archivio non è più com'era all'apertura della finestra: è "
       "stato salvato con il Salva precedente, oppure nel frattempo un altro utente ha modificato il "
       "documento.\rLe modifiche fatte sono ancora nella finestra: prenderne nota, chiudere la finestra "
       "con Annulla, poi aprire di nuovo l'esito e, se non fosse quello salvato, ripeterle sul documento "
       "com'è ora."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOutcome o(DeskLink::CommitCut);
    o.network->cutAtCommit(c.cut);
    if (c.outOfReach) o.network->setUnreachable(true, true);
    o.t.messages.answer(true);
    EXPECT_EQ(o.save(), c.step);
    EXPECT_EQ(o.network->cuts(), 1);
    const QStringList texts = o.t.messages.texts();
    ASSERT_EQ(texts.size(), c.told.isEmpty() ? 1 : 2) << texts.join('|').toStdString();
    if (!c.told.isEmpty()) {
      EXPECT_TRUE(texts.last().startsWith(c.told)) << texts.last().toStdString();
      EXPECT_TRUE(texts.last().endsWith('.')) << texts.last().toStdString();
    }
    EXPECT_EQ(o.stored(), c.stored);
    if (c.step != SaveStep::StaysOpen) {
      EXPECT_FALSE(o.session->active());
      continue;
    }
    EXPECT_TRUE(texts.last().endsWith(c.ends)) << texts.last().toStdString();
    EXPECT_FALSE(o.session->rowsWritable());
    o.network->setUnreachable(false);
    o.t.messages.clear();
    EXPECT_EQ(o.save(), c.again.isEmpty() ? SaveStep::Saved : SaveStep::StaysOpen)
        << "marked already: no question";
    EXPECT_EQ(o.t.messages.texts(), c.again.isEmpty() ? QStringList() : QStringList{c.again});
    EXPECT_EQ(o.stored(), kWritten);
  }
}

// The server crashes at the save's COMMIT and another desk writes as soon as it is back.
// Held back from the server, the save is gone and its transaction's number is the other
// desk's: the clerk is told that it is not certain, the work stays, and the next "Salva",
// finding the document as it was read, writes it. Committed, the row the save wrote proves
// it: saved, the window closes.
TEST(OutcomeSave, ASaveCutByAServerCrashIsSavedOnlyOnProof) {
  using Commit = CrashAtCommit::Commit;
  const struct {
    const char* name;
    Commit commit;
    SaveStep step;
    QString stored;
  } cases[] = {
      {"the COMMIT held back", Commit::HeldBack, SaveStep::StaysOpen, kBefore},
      {"the server committed", Commit::Done, SaveStep::Saved, kWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CrashAtCommit crash;
    OpenOutcome o(crash, c.commit);
    o.t.messages.answer(true);
    EXPECT_EQ(o.save(), c.step);
    ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
    EXPECT_EQ(o.stored(), c.stored);
    const QStringList texts = o.t.messages.texts();
    if (c.step == SaveStep::Saved) {
      EXPECT_EQ(texts, QStringList{kSendQuestion});
      EXPECT_FALSE(o.session->active());
      continue;
    }
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_EQ(
        texts.last(),
        QStringLiteral("Non è certo che l'archivio contenga l'esito salvato del documento B00000002: il "
                       "server dell'archivio (servizio \"archivio\", host %1) si è riavviato prima di "
                       "rispondere, e dopo il riavvio non è più possibile saperlo.\rLe modifiche fatte "
                       "sono ancora nella finestra: premere di nuovo Salva; se l'archivio non le "
                       "contiene, vengono registrate.\rSe il problema si ripete, rivolgersi a chi "
                       "gestisce il server.")
            .arg(o.t.archive().place().host));
    EXPECT_TRUE(o.session->active());
    EXPECT_FALSE(o.session->rowsWritable());
    o.t.messages.clear();
    EXPECT_EQ(o.save(), SaveStep::Saved);
    EXPECT_TRUE(o.t.messages.empty()) << o.t.messages.texts().join('|').toStdString();
    EXPECT_EQ(o.stored(), kWritten);
  }
}

}  // namespace
}  // namespace pelorin::test
