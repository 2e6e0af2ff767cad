// The rules every list edited in place follows, on a master list and its detail:
// what Insert adds and when, what Ctrl+Delete asks and writes, and what a write
// the archive refuses leaves behind; the same on both archives, a row added in place
// with its key and a value typed into a number field included.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/EditableTables.h"
#include "support/CommitCutProxy.h"
#include "support/CrashAtCommit.h"
#include "support/DiskSteps.h"
#include "support/ReadingProgram.h"
#include "support/TestArchive.h"

namespace pelorin::test {
namespace {

const QString kGridQuestion = QStringLiteral("Eliminare il record selezionato?");

// TRASM as the master, TRASM_DETAIL as its detail; the archive refuses to change or
// delete a row described as "bloccato" (a trigger, the refusal's text its author's). With
// `crash`, on the server that crashes.
struct Grids {
  explicit Grids(ArchiveKind kind = ArchiveKind::File, CrashAtCommit* crash = nullptr) : t(kind) {
    EXPECT_TRUE(t.ok()) << t.error().toStdString();
    if (crash) {
      EXPECT_TRUE(crash->makeArchive(*t.server())) << crash->error().toStdString();
      EXPECT_TRUE(t.connectThrough(crash->folder(), crash->port()));
    }
    t.exec("insert into TRASM (ID_TRASM, DESCRIZIONE, SERIALE) values (7, 'libero', 1)");
    t.exec("insert into TRASM (ID_TRASM, DESCRIZIONE, SERIALE) values (8, 'bloccato', 2)");
    t.exec("insert into TRASM_DETAIL (ID_TRASM, PROTOCOLLO) values (7, 'P1')");
    t.moveKeysPastRows();
    if (t.onServer()) {
      t.exec(
          "create function refuse() returns trigger language plpgsql as $$ begin "
          "if old.DESCRIZIONE = 'bloccato' then raise exception 'rifiutato'; end if; "
          "return case when TG_OP = 'DELETE' then old else new end; end $$");
      t.exec("create trigger refuse before update or delete on TRASM for each row execute function refuse()");
    }
    for (const char* verb : {"update", "delete"})
      if (!t.onServer())
        t.exec(QStringLiteral("create trigger refuse_%1 before %1 on TRASM when old.DESCRIZIONE = 'bloccato' "
                              "begin select raise(abort, 'rifiutato'); end")
                   .arg(QLatin1String(verb)));
    master.setList("TRASM", "ID_TRASM");
    detail.setList("TRASM_DETAIL", "ID_TRASM_DETAIL");
    detail.setFilter("ID_TRASM = 7");
    edits.add(&master, {{}, {}, {}, [this] { ++masterDeletes; }, {}});
    edits.add(&detail, {"ID_TRASM",
                        [this] { return masterKey; },
                        [] {
                          return FieldValues{{"PERIODO", "01/2024"}};
                        },
                        {},
                        {}});
    master.select();
    detail.select();
  }
  int masterRow(qint64 id) { return master.rowOfKey(id); }
  // The texts shown, a refusal by the first word of the archive's message.
  QStringList shown() const {
    QStringList texts;
    for (const auto& box : t.messages.boxes())
      texts << (box.kind == RecordingMessages::Kind::Error ? box.text.section(' ', 0, 0) : box.text);
    return texts;
  }

  TestArchive t;
  ArchiveListModel master{t.db()};
  ArchiveListModel detail{t.db()};
  EditableTables edits{t.context()};
  qint64 masterKey = 7;
  int masterDeletes = 0;
};

class EditableTablesOnBoth : public ::testing::TestWithParam<ArchiveKind> {};

TEST_P(EditableTablesOnBoth, InsertAddsARowOnlyWithAMasterAndAfterThePendingEditsArePosted) {
  struct Case {
    const char* name;
    qint64 masterKey;
    qint64 edited;  // the master row typed in before Insert, 0 none
    int row;        // the row added, -1 none
    QStringList shown;
  };
  const QList<Case> cases{
      {"master chosen", 7, 0, 1, {}},
      {"no master", 0, 0, -1, {}},
      {"pending edit posted first", 7, 7, 1, {}},
      {"pending edit refused", 7, 8, -1, {"rifiutato"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grids g(GetParam());
    g.masterKey = c.masterKey;
    const QModelIndex typed = g.master.index(g.masterRow(c.edited), g.master.fieldIndex("DESCRIZIONE"));
    if (c.edited) {
      ASSERT_TRUE(g.master.setData(typed, "nuovo"));
    }

    EXPECT_EQ(g.edits.addRow(&g.detail), c.row);
    EXPECT_EQ(g.shown(), c.shown);
    if (c.edited) {
      // Posted, or kept as typed so that it can be mended.
      EXPECT_EQ(g.master.isDirty(), c.row < 0);
      EXPECT_EQ(typed.data().toString(), "nuovo");
      EXPECT_EQ(g.t.value("select count(*) from TRASM where DESCRIZIONE = 'nuovo'").toInt(),
                c.row < 0 ? 0 : 1);
    }
    if (c.row >= 0) {
      // The new row carries its link and its starting values once posted.
      ASSERT_TRUE(g.detail.setData(g.detail.index(c.row, g.detail.fieldIndex("PROTOCOLLO")), "P2"));
      ASSERT_TRUE(g.edits.postEdits());
      EXPECT_EQ(
          g.t.value("select ID_TRASM || ' ' || PERIODO from TRASM_DETAIL where PROTOCOLLO = 'P2'").toString(),
          "7 01/2024");
    }
    EXPECT_EQ(g.t.count("TRASM_DETAIL"), c.row >= 0 ? 2 : 1);
  }
}

TEST_P(EditableTablesOnBoth, DeleteAsksWritesAndBringsARefusedRowBack) {
  const QString own = "Si vuole eliminare la voce selezionata?";
  struct Case {
    const char* name;
    qint64 id;
    bool answer;
    bool own;  // the caller's question in place of the grid's
    bool deleted;
    QStringList shown;
  };
  const QList<Case> cases{
      {"No keeps the row", 7, false, false, false, {kGridQuestion}},
      {"Yes deletes it", 7, true, false, true, {kGridQuestion}},
      {"the caller's question", 7, true, true, true, {own}},
      {"refused", 8, true, false, false, {kGridQuestion, "rifiutato"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grids g(GetParam());
    g.t.messages.answer(c.answer);
    const int row = g.masterRow(c.id);
    const bool done = c.own ? g.edits.deleteRow(&g.master, row, [&](Messages& m) { return m.question(own); })
                            : g.edits.deleteRow(&g.master, row);
    EXPECT_EQ(done, c.deleted);
    EXPECT_EQ(g.shown(), c.shown);
    if (!c.own) {
      EXPECT_EQ(g.t.messages.boxes().first().byDefault, Messages::Default::No);
    }
    EXPECT_EQ(g.t.value("select count(*) from TRASM where ID_TRASM = ?", {c.id}).toInt(), c.deleted ? 0 : 1);
    EXPECT_EQ(g.masterDeletes, c.deleted ? 1 : 0);  // what follows a delete is the list's own
    EXPECT_EQ(g.masterRow(c.id) >= 0, !c.deleted);
  }
}

TEST_P(EditableTablesOnBoth, ADetailDeleteReadsTheListAgainAndReloadFindsARowByKey) {
  Grids g(GetParam());
  g.t.messages.answer(true);
  ASSERT_TRUE(g.edits.deleteRow(&g.detail, 0));
  EXPECT_EQ(g.detail.rowCount(), 0);
  EXPECT_FALSE(g.edits.deleteRow(&g.detail, 0));  // nothing left to delete, nothing asked
  EXPECT_EQ(g.t.messages.boxes().size(), 1);

  // A row written elsewhere (as the outcome's editors write theirs) is found after reading again.
  g.t.exec("insert into TRASM_DETAIL (ID_TRASM_DETAIL, ID_TRASM, PROTOCOLLO) values (40, 7, 'P4')");
  g.t.exec("insert into TRASM_DETAIL (ID_TRASM_DETAIL, ID_TRASM, PROTOCOLLO) values (30, 7, 'P3')");
  EXPECT_EQ(g.edits.reload(&g.detail, 40), 1);
  EXPECT_EQ(g.edits.reload(&g.detail, 99), -1);
  ArchiveListModel unknown{g.t.db()};
  EXPECT_EQ(g.edits.addRow(&unknown), -1);
}

// A row added in place is read back from the archive once written: it shows its key and
// what was typed, and a later change of it changes that row, not a new one.
TEST_P(EditableTablesOnBoth, ARowAddedInPlaceComesBackWithItsKeyAndIsChangedAsItself) {
  Grids g(GetParam());
  const int row = g.edits.addRow(&g.master);
  ASSERT_GE(row, 0);
  const QModelIndex description = g.master.index(row, g.master.fieldIndex("DESCRIZIONE"));
  ASSERT_TRUE(g.master.setData(description, "nuova"));
  ASSERT_TRUE(g.edits.postEdits());
  const qint64 key = g.master.keyAt(row);
  EXPECT_GT(key, 8);  // past the keys the archive already holds
  EXPECT_EQ(g.t.value("select ID_TRASM from TRASM where DESCRIZIONE = 'nuova'").toLongLong(), key);
  EXPECT_EQ(description.data().toString(), "nuova");

  ASSERT_TRUE(g.master.setData(description, "cambiata"));
  ASSERT_TRUE(g.edits.postEdits());
  EXPECT_EQ(g.t.value("select DESCRIZIONE from TRASM where ID_TRASM = ?", {key}).toString(), "cambiata");
  EXPECT_EQ(g.t.count("TRASM"), 3);
  EXPECT_TRUE(g.t.messages.empty()) << g.t.messages.texts().join('|').toStdString();
}

// SQLite keeps a text typed into a number field, the server refuses the row: the list
// decides before either is asked, so both keep the same rows.
TEST_P(EditableTablesOnBoth, ATextTypedIntoANumberFieldIsTakenAsANumberOrRefusedTheSameOnBoth) {
  const struct {
    const char* table;
    const char* key;
    const char* field;
    const char* typed;
    QVariant stored;  // null: the field emptied; invalid: refused
  } cases[] = {
      {"TRASM", "ID_TRASM", "SERIALE", "12", 12},
      {"TRASM", "ID_TRASM", "SERIALE", " 7 ", 7},
      {"TRASM", "ID_TRASM", "SERIALE", "", QVariant(QMetaType(QMetaType::LongLong))},
      {"TRASM", "ID_TRASM", "SERIALE", "abc", {}},
      {"TRASM", "ID_TRASM", "SERIALE", "1,5", {}},
      {"UIU", "ID_UIU", "RENDITA", "1234,56", 1234.56},
      {"UIU", "ID_UIU", "RENDITA", "12.5", 12.5},
      {"UIU", "ID_UIU", "RENDITA", "1.234,5", {}},
      {"UIU", "ID_UIU", "RENDITA", "dodici", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- '" + c.typed + "'");
    Grids g(GetParam());
    g.t.exec("insert into UIU (ID_UIU, ID_PACCHETTO, RENDITA) values (5, 1, 99)");
    ArchiveListModel list{g.t.db()};
    list.setList(c.table, c.key);
    g.edits.add(&list);
    ASSERT_TRUE(list.select());
    const int row = 0;
    const qint64 key = list.keyAt(row);
    const bool taken = list.setData(list.index(row, list.fieldIndex(c.field)), QString::fromUtf8(c.typed));
    EXPECT_EQ(taken, c.stored.isValid());
    ASSERT_TRUE(g.edits.postEdits());
    const QVariant stored =
        g.t.value(QStringLiteral("select %1 from %2 where %3 = ?").arg(c.field, c.table, c.key), {key});
    if (!c.stored.isValid()) {
      EXPECT_EQ(g.t.messages.texts(),
                QStringList{QStringLiteral("Nella colonna \"%1\" va scritto un numero%2: \"%3\" non lo è.\r"
                                           "Correggere il valore.")
                                .arg(c.field, QLatin1String(c.table) == "TRASM" ? " intero" : "", c.typed)});
      EXPECT_EQ(stored.toDouble(), QLatin1String(c.table) == "TRASM" ? 1 : 99);
    } else {
      EXPECT_TRUE(g.t.messages.empty()) << g.t.messages.texts().join('|').toStdString();
      EXPECT_EQ(stored.isNull(), c.stored.isNull());
      EXPECT_EQ(stored.toDouble(), c.stored.toDouble());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, EditableTablesOnBoth, archiveKinds(), archiveKindName);

// The network cuts a grid edit's connection exactly at its COMMIT. The server is asked,
// and the edit is done or not done as the server has it: done reads as done, without a
// word; not done is told and keeps the typed value, which the next post writes (a session
// the server still held open with the row is ended first). A server out of reach to ask:
// the clerk is told that it is not certain, with the step that finds out.
TEST(EditableTablesOnServer, AnEditWhoseAnswerIsLostIsFoundOutFromTheServer) {
  using Cut = CommitCutProxy::Cut;
  const struct {
    const char* what;
    Cut cut;
    bool outOfReach;
    bool posted;
    const char* stored;  // once the server is reached again, before any other post
  } cases[] = {
      {"the COMMIT never reached the server", Cut::BeforeCommit, false, false, "libero"},
      {"the COMMIT never reached the server, whose session lingers", Cut::BeforeCommitSilently, false, false,
       "libero"},
      {"the server's answer was lost", Cut::AnswerLost, false, true, "nuovo"},
      {"the answer lost and the server out of reach", Cut::AnswerLost, true, true, "nuovo"},
      {"the COMMIT lost and the server out of reach", Cut::BeforeCommit, true, true, "libero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Grids g(ArchiveKind::Server);
    const std::unique_ptr<CommitCutProxy> proxy = g.t.connectThroughCommitCut();
    ASSERT_TRUE(proxy);
    g.master.select();
    proxy->setUnreachable(c.outOfReach, true);
    const QModelIndex cell = g.master.index(g.masterRow(7), g.master.fieldIndex("DESCRIZIONE"));
    ASSERT_TRUE(g.master.setData(cell, "nuovo"));
    proxy->cutAtCommit(c.cut);
    EXPECT_EQ(g.edits.postEdits(), c.posted);
    EXPECT_EQ(proxy->cuts(), 1);
    const QList<RecordingMessages::Box> told = g.t.messages.boxes();
    if (c.outOfReach) {
      ASSERT_EQ(told.size(), 1);
      EXPECT_EQ(told[0].kind, RecordingMessages::Kind::Warning);
      EXPECT_EQ(
          told[0].text,
          QStringLiteral("Non è certo che l'archivio contenga la modifica: il collegamento con il server "
                         "dell'archivio (servizio \"archivio\", host %1) si è interrotto prima che il "
                         "server rispondesse, e non è stato possibile ricollegarsi per saperlo.\rPiù "
                         "tardi, se l'elenco non mostrasse la modifica, ripeterla.\rSe il problema si "
                         "ripete, far controllare il collegamento da chi gestisce il "
                         "server.")
              .arg(g.t.archive().place().host));
    } else if (!c.posted) {
      ASSERT_EQ(told.size(), 1);
      EXPECT_EQ(told[0].kind, RecordingMessages::Kind::Error);
      EXPECT_TRUE(
          told[0].text.startsWith("Errore dell'archivio: il collegamento con il server dell'archivio"))
          << told[0].text.toStdString();
      EXPECT_EQ(g.master.data(cell).toString(), "nuovo");  // kept to be written again
    } else {
      EXPECT_TRUE(told.isEmpty()) << told.value(0).text.toStdString();
    }
    proxy->setUnreachable(false);
    const QSqlDatabase other = g.t.secondConnection();
    const auto stored = [&other] {
      QSqlQuery q(other);
      return q.exec("select DESCRIZIONE from TRASM where ID_TRASM = 7") && q.next() ? q.value(0).toString()
                                                                                    : QString();
    };
    EXPECT_EQ(stored(), c.stored);
    EXPECT_TRUE(g.edits.postEdits());
    g.master.select();
    const QString now = c.posted ? c.stored : "nuovo";
    EXPECT_EQ(g.master.data(g.master.index(g.masterRow(7), g.master.fieldIndex("DESCRIZIONE"))).toString(),
              now);
    EXPECT_EQ(stored(), now);
  }
}

// The server crashes at a grid edit's COMMIT and another desk writes as soon as it is back:
// held back, the edit is gone and its transaction's number the other desk's, and the clerk is
// told that it is not certain; committed, the row it wrote proves it, without a word. The list
// shows what the archive holds.
TEST(EditableTablesOnServer, AnEditCutByAServerCrashIsTakenAsDoneOnlyOnProof) {
  using Commit = CrashAtCommit::Commit;
  const struct {
    const char* what;
    Commit commit;
    bool told;
    const char* stored;
  } cases[] = {
      {"the COMMIT held back", Commit::HeldBack, true, "libero"},
      {"the server committed", Commit::Done, false, "nuovo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CrashAtCommit crash;
    Grids g(ArchiveKind::Server, &crash);
    const QModelIndex cell = g.master.index(g.masterRow(7), g.master.fieldIndex("DESCRIZIONE"));
    ASSERT_TRUE(g.master.setData(cell, "nuovo"));
    crash.arm(c.commit);
    EXPECT_TRUE(g.edits.postEdits());
    ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
    if (c.told)
      EXPECT_EQ(
          g.t.messages.texts(),
          QStringList{QStringLiteral("Non è certo che l'archivio contenga la modifica: il server "
                                     "dell'archivio (servizio \"archivio\", host %1) si è riavviato "
                                     "prima di rispondere, e dopo il riavvio non è più possibile "
                                     "saperlo.\rPiù tardi, se l'elenco non mostrasse la modifica, "
                                     "ripeterla.\rSe il problema si ripete, rivolgersi a chi gestisce il "
                                     "server.")
                          .arg(g.t.archive().place().host)});
    else
      EXPECT_TRUE(g.t.messages.empty()) << g.t.messages.texts().join('|').toStdString();
    EXPECT_EQ(crash.value("select DESCRIZIONE from TRASM where ID_TRASM = 7").toString(), c.stored);
    g.master.select();
    EXPECT_EQ(g.master.data(g.master.index(g.masterRow(7), g.master.fieldIndex("DESCRIZIONE"))).toString(),
              c.stored);
  }
}

// SQLite reports a write as failed when only the sync of the data folder after its
// commit failed: the change is in the archive. It goes on as done, the list shows it,
// the clerk is told once in a warning, and it is never written twice (a row the view
// posted as it left it, posted again with the pending edits, would be added twice). A
// write truly refused (another program reading) keeps the typed values, or brings a
// deleted row back, and says why.
TEST(EditableTables, AWriteTheDiskDidNotConfirmGoesOnAsDoneAndIsToldOnce) {
  const QString before = "libero,bloccato|1";
  const struct {
    const char* what;
    std::function<bool(Grids&)> act;
    QString after;  // the descriptions of TRASM, and the rows of TRASM_DETAIL
  } actions[] = {
      {"a cell changed",
       [](Grids& g) {
         g.master.setData(g.master.index(g.masterRow(7), g.master.fieldIndex("DESCRIZIONE")), "nuovo");
         return g.edits.postEdits();
       },
       "nuovo,bloccato|1"},
      {"a row added",
       [](Grids& g) {
         const int row = g.edits.addRow(&g.detail);
         g.detail.setData(g.detail.index(row, g.detail.fieldIndex("PROTOCOLLO")), "P2");
         return g.edits.postEdits();
       },
       "libero,bloccato|2"},
      {"a row added, posted by the view as it leaves it, then with the pending edits",
       [](Grids& g) {
         const int row = g.edits.addRow(&g.detail);
         g.detail.setData(g.detail.index(row, g.detail.fieldIndex("PROTOCOLLO")), "P2");
         g.detail.submit();
         return g.edits.postEdits() && !g.detail.isDirty();
       },
       "libero,bloccato|2"},
      {"a row deleted",
       [](Grids& g) {
         g.t.messages.answer(true);
         return g.edits.deleteRow(&g.master, g.masterRow(7)) && g.masterDeletes == 1;
       },
       "bloccato|1"},
  };
  for (const auto& a : actions) {
    for (const bool confirmed : {false, true}) {
      SCOPED_TRACE(std::string(a.what) + (confirmed ? ", not confirmed by the disk" : ", refused"));
      Grids g;
      g.t.waitBriefly();
      g.master.select();
      g.detail.select();
      bool done = false;
      {
        DiskSteps steps(g.t.programFolder());
        std::optional<ReadingProgram> reader;
        if (confirmed) {
          steps.failStep(disk::Step::Folder, EIO, "dati");
        } else {
          ASSERT_TRUE(reader.emplace(g.t.context().paths.archiveFile()).ok());
        }
        done = a.act(g);
      }
      EXPECT_EQ(done, confirmed);
      EXPECT_EQ(g.t.value("select (select group_concat(DESCRIZIONE, ',') from (select DESCRIZIONE from TRASM "
                          "order by ID_TRASM)) || '|' || (select count(*) from TRASM_DETAIL)")
                    .toString()
                    .toStdString(),
                (confirmed ? a.after : before).toStdString());
      QList<RecordingMessages::Box> told;
      for (const auto& box : g.t.messages.boxes())
        if (box.kind != RecordingMessages::Kind::Question) told << box;
      ASSERT_EQ(told.size(), 1);
      if (confirmed) {
        EXPECT_EQ(told[0].kind, RecordingMessages::Kind::Warning);
        EXPECT_TRUE(told[0].text.startsWith(
            "La modifica è stata registrata nell'archivio, ma il disco non ha confermato la registrazione "
            "(errore del disco).\rSe dopo un'interruzione di corrente l'elenco non mostrasse la modifica, "
            "ripeterla;"))
            << told[0].text.toStdString();
      } else {
        EXPECT_EQ(told[0].kind, RecordingMessages::Kind::Error);
        EXPECT_TRUE(told[0].text.contains("in uso da un altro programma")) << told[0].text.toStdString();
      }
      // The lists show what the archive holds once nothing is pending.
      if (confirmed) {
        EXPECT_FALSE(g.master.isDirty() || g.detail.isDirty());
      }
    }
  }
}

}  // namespace
}  // namespace pelorin::test
