// The check outcome: the rules of "Salva" and the transaction around the dialog.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlTableModel>

#include <optional>

#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PackagesModel.h"
#include "support/ArchiveRows.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

// The heading of the problems box; in the cases below each box holds one problem text appended to
// it.
const QString kProblems = QStringLiteral("Sono stati rilevati i seguenti problemi:\r");
const QString kSendQuestion = QStringLiteral("Si vogliono inviare i dati con la prossima trasmissione?");

// Each case gives the outcome's fields, the building and unit counts, the answers queued for
// questions, the boxes expected, whether the window closes and DA_INVIARE afterwards. As the cases
// show, the send question follows when DA_INVIARE is "N" or empty, even after a problem, and is
// never asked on "S": a yes turns it to "S", a no leaves "N". First case: no outcome, "N", yes, so
// the problem box, then the question, the window stays open and DA_INVIARE is "S".
TEST(OutcomeRules, SaveChecksAndSendQuestion) {
  struct Case {
    QString esito, tipo;
    // The number of building and unit rows handed to confirmSave.
    int fab, uiu;
    QString daInviare;
    QList<bool> answers;
    QStringList texts;
    bool closes;
    QString daInviareAfter;
  };
  // "DC" needs a coherence type, "DI" at least one building or unit row, "AI" neither; an unknown
  // outcome such as "XX" is told as no outcome at all.
  const QList<Case> cases{
      {"", "", 0, 0, "N", {true}, {kProblems + "Indicare l'esito del controllo", kSendQuestion}, false, "S"},
      {"", "", 0, 0, "S", {}, {kProblems + "Indicare l'esito del controllo"}, false, "S"},
      {"DC",
       "",
       0,
       0,
       "N",
       {false},
       {kProblems + "Indicare il tipo di coerenza riscontrato", kSendQuestion},
       false,
       "N"},
      {"DC", "C", 2, 1, "N", {false}, {kSendQuestion}, true, "N"},
      {"DC", "D", 0, 0, "S", {}, {}, true, "S"},
      {"DI",
       "",
       0,
       0,
       "S",
       {},
       {kProblems + "Indicare almeno un elemento nei fabbricati o nelle U.I.U"},
       false,
       "S"},
      {"DI", "", 0, 1, "", {true}, {kSendQuestion}, true, "S"},
      {"DI", "C", 1, 0, "S", {}, {}, true, "S"},
      {"AI", "", 0, 0, "", {true}, {kSendQuestion}, true, "S"},
      {"XX", "", 0, 0, "S", {}, {kProblems + "Indicare l'esito del controllo"}, false, "S"},
  };
  for (const Case& c : cases) {
    // Names the case by outcome, type and send mark, so a failure shows which one.
    SCOPED_TRACE((c.esito + "/" + c.tipo + "/" + c.daInviare).toStdString());
    RecordingMessages m;
    // Answers are taken in order; the check at the end fails when a case queues more answers than
    // questions asked.
    for (bool a : c.answers) m.answer(a);
    CheckOutcome o;
    o.esito = c.esito;
    o.tipoCoerenza = c.tipo;
    o.daInviare = c.daInviare;
    // confirmSave says whether the window closes and may turn over o.daInviare.
    EXPECT_EQ(confirmSave(o, c.fab, c.uiu, m), c.closes);
    EXPECT_EQ(m.texts(), c.texts);
    EXPECT_EQ(o.daInviare, c.daInviareAfter);
    // Every question box, whatever the case, has the caption "Conferma".
    for (const auto& box : m.boxes()) {
      if (box.kind == RecordingMessages::Kind::Question) {
        EXPECT_EQ(box.caption, QStringLiteral("Conferma"));
      }
    }
    EXPECT_EQ(m.pendingAnswers(), 0);
  }
}

// Only "DC" enables the coherent group and only "DI" the incoherent one; empty and "AI" enable
// neither.
TEST(OutcomeRules, GroupsFollowTheOutcome) {
  EXPECT_TRUE(outcomeGroups("DC").coherent);
  EXPECT_FALSE(outcomeGroups("DC").incoherent);
  EXPECT_TRUE(outcomeGroups("DI").incoherent);
  EXPECT_FALSE(outcomeGroups("DI").coherent);
  for (const QString& e : {QString(), QStringLiteral("AI")}) {
    EXPECT_FALSE(outcomeGroups(e).coherent);
    EXPECT_FALSE(outcomeGroups(e).incoherent);
  }
}

// Every kind of change the dialog can make, on the document of `d`.
void changeEverything(OutcomeSession& s, const Document& d) {
  s.outcome().esito = "DI";
  s.outcome().daInviare = "S";
  IncoherenceRow added;
  added.ref.foglio = "99";
  // A four-byte attachment, read back later as length 4 in "99PDF4".
  added.allegato = {QByteArray("%PDF"), "PDF"};
  ASSERT_TRUE(s.insert(IncoherenceKind::Building, added)) << s.lastError().toStdString();
  // The seeded unit row is fetched by key, changed and written back, so the update path is covered
  // as well as insert and remove.
  auto unit = s.row(IncoherenceKind::Unit, d.uiu);
  ASSERT_TRUE(unit);
  unit->flagPlanimetria = "S";
  unit->ultimazLavori = QDate(2023, 6, 30);
  ASSERT_TRUE(s.update(IncoherenceKind::Unit, *unit));
  // Removing the seeded building leaves only the one added above, hence a count of 1.
  ASSERT_TRUE(s.remove(IncoherenceKind::Building, d.fab));
  EXPECT_EQ(s.count(IncoherenceKind::Building), 1);
}

// A session on either archive.
class OutcomeSessionOnBoth : public ::testing::TestWithParam<ArchiveKind> {
 protected:
  // Each test below relies on the archive having opened.
  void SetUp() override { ASSERT_TRUE(t.ok()) << t.error().toStdString(); }
  TestArchive t{GetParam()};
};

TEST_P(OutcomeSessionOnBoth, CancelUndoesEveryChangeAndCommitKeepsThem) {
  const Document d = makeDocument(t);
  PackagesModel model(t.context());
  const int row = model.documentRow(d.doc);
  ASSERT_EQ(row, 1);

  // Returning false cancels the dialog, so none of the changes may stay.
  const int after = model.enterOutcome(row, [&](OutcomeSession& s) {
    changeEverything(s, d);
    return false;
  });
  EXPECT_EQ(after, 0);  // back to the supply's first document
  // "DCCN" joins ESITOCONTROLLO "DC", TIPOCOERENZA "C" and DA_INVIARE "N", the document as seeded.
  EXPECT_EQ(
      t.value("select ESITOCONTROLLO || TIPOCOERENZA || DA_INVIARE from ORVEL where ID_ORVEL = ?", {d.doc}),
      "DCCN");
  EXPECT_EQ(t.count("ESITOFAB"), 1);
  // The one building row is the seeded one, not the one added by the cancelled session.
  EXPECT_EQ(t.value("select ID_ESITOFAB from ESITOFAB"), d.fab);
  // coalesce turns a NULL date into "-": "N-" means flag N and no date.
  EXPECT_EQ(t.value("select FLAG_PLANIMETRIA || coalesce(cast(ULTIMAZ_LAVORI as text), '-') from ESITOUIU"),
            "N-");
  EXPECT_TRUE(t.messages.empty());

  // Saved and closed, the model stays on the same row, where a cancel went back to row 0.
  EXPECT_EQ(model.enterOutcome(row,
                               [&](OutcomeSession& s) {
                                 changeEverything(s, d);
                                 return s.save(s.rows(IncoherenceKind::Building),
                                               s.rows(IncoherenceKind::Unit)) == ArchiveWrite::Done;
                               }),
            row);
  EXPECT_EQ(t.value("select ESITOCONTROLLO || DA_INVIARE from ORVEL where ID_ORVEL = ?", {d.doc}), "DIS");
  EXPECT_EQ(t.value("select FOGLIO || TIPO_ALLEGATO || length(ALLEGATO) from ESITOFAB"), "99PDF4");
  EXPECT_EQ(t.value("select FLAG_PLANIMETRIA || ULTIMAZ_LAVORI from ESITOUIU"), "S2023-06-30");
  // The model's own record shows the new outcome after the save.
  EXPECT_EQ(model.documents()->record(row).value("ESITOCONTROLLO").toString(), "DI");
}

// A session the archive refuses to open says so with the archive's cause; only a
// document truly not there is "Documento non trovato".
TEST_P(OutcomeSessionOnBoth, AnArchiveThatRefusesTheStartIsToldAsSuch) {
  // The archive's own cause follows this start, so the check below wants a longer text.
  const QString refused = QStringLiteral("Impossibile aprire l'esito del documento.\rErrore dell'archivio: ");
  const struct {
    const char* what;
    const char* sql;   // run before the session starts
    bool outerOpen;    // a transaction already open on the connection
    bool missing;      // a key no document has
    QString expected;  // the whole text, or its start for the archive's cause
  } cases[] = {
      {"the transaction refused", nullptr, true, false, refused},
      {"the document's query refused", "alter table ORVEL rename to ORVEL_ALTRA", false, false, refused},
      {"no such document", nullptr, false, true, QStringLiteral("Documento non trovato")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestArchive t(GetParam());
    ASSERT_TRUE(t.ok());
    const Document d = makeDocument(t);
    if (c.sql) t.exec(QString::fromLatin1(c.sql));
    // Kept in an optional so that reset can drop it before the retry below.
    std::optional<ArchiveTransaction> outer(std::in_place, t.db());
    if (c.outerOpen) {
      ASSERT_TRUE(outer->begin());
    }
    OutcomeSession s(t.db());
    // A key 100 past the document's is taken as one no document has.
    EXPECT_FALSE(s.begin(c.missing ? d.doc + 100 : d.doc));
    EXPECT_FALSE(s.active());
    if (c.expected == refused) {
      EXPECT_TRUE(s.lastError().startsWith(refused)) << s.lastError().toStdString();
      EXPECT_GT(s.lastError().size(), refused.size());
    } else {
      EXPECT_EQ(s.lastError(), c.expected);
    }
    outer.reset();
    // Nothing is left open: the next session starts.
    if (!c.sql) {
      // Skipped for the renamed table, where the document's query would be refused again.
      EXPECT_TRUE(s.begin(d.doc)) << s.lastError().toStdString();
    }
  }
}

// A save that another program's reading holds back at the commit is told with that cause,
// not as an archive error without one, and nothing of it stays; the clerk's work, still in the
// window, is written again by the next "Salva" once the other program let the archive go.
TEST(OutcomeSession, ASaveHeldBackAtTheCommitSaysWhyAndTheNextSalvaWritesTheWork) {
  TestArchive t;
  ASSERT_TRUE(t.ok());
  const Document d = makeDocument(t);
  t.archive().close();
  // A short busy wait, so a commit held back by the reader fails at once rather than waiting.
  t.archive().setBusyTimeout(50);
  ASSERT_TRUE(t.archive().open().ok);
  {
    // A second connection on the same file under its own name; the block ends before
    // removeDatabase, so no handle to it outlives it.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "outcome-reader");
    other.setDatabaseName(t.context().paths.archiveFile());
    ASSERT_TRUE(other.open());
    QSqlQuery reading(other);
    // A read inside an open transaction, which this test expects to hold back the session's
    // commit.
    ASSERT_TRUE(reading.exec("BEGIN"));
    ASSERT_TRUE(reading.exec("select count(*) from ORVEL") && reading.next());
    OutcomeSession s(t.db());
    ASSERT_TRUE(s.begin(d.doc)) << s.lastError().toStdString();
    changeEverything(s, d);
    // As the window shows them.
    const QList<IncoherenceRow> buildings = s.rows(IncoherenceKind::Building);
    const QList<IncoherenceRow> units = s.rows(IncoherenceKind::Unit);
    EXPECT_EQ(s.save(buildings, units), ArchiveWrite::NotDone);
    EXPECT_EQ(
        s.lastError(),
        "L'esito del documento B00000002 non è stato salvato: nell'archivio non è stato scritto nulla, e "
        "le modifiche fatte sono ancora nella finestra.\rL'archivio dei dati è in uso da un altro "
        "programma.\rPer riprovare, premere di nuovo Salva.");
    // The session stays open and marked lost, with rows not writable, so the window keeps the work
    // for another "Salva".
    EXPECT_TRUE(s.active());
    EXPECT_TRUE(s.lost());
    EXPECT_FALSE(s.rowsWritable());
    EXPECT_TRUE(s.lastError().contains("ora non si possono aggiungere, modificare né eliminare voci"));
    EXPECT_EQ(
        t.value("select ESITOCONTROLLO || TIPOCOERENZA || DA_INVIARE from ORVEL where ID_ORVEL = ?", {d.doc}),
        "DCCN");
    EXPECT_EQ(t.count("ESITOFAB"), 1);

    // The reader lets the archive go; the same lists the window shows are then saved again.
    reading.exec("COMMIT");
    reading.finish();
    other.close();
    EXPECT_EQ(s.save(buildings, units), ArchiveWrite::Done) << s.lastError().toStdString();
    EXPECT_FALSE(s.active());
  }
  QSqlDatabase::removeDatabase("outcome-reader");
  EXPECT_EQ(t.value("select ESITOCONTROLLO || DA_INVIARE from ORVEL where ID_ORVEL = ?", {d.doc}), "DIS");
  EXPECT_EQ(t.value("select FOGLIO || TIPO_ALLEGATO || length(ALLEGATO) from ESITOFAB"), "99PDF4");
  EXPECT_EQ(t.value("select FLAG_PLANIMETRIA || ULTIMAZ_LAVORI from ESITOUIU"), "S2023-06-30");
}

// An empty unit row inserted and committed takes the table's defaults.
TEST_P(OutcomeSessionOnBoth, NewRowsStartWithTheirDefaults) {
  const Document d = makeDocument(t);
  OutcomeSession s(t.db());
  ASSERT_TRUE(s.begin(d.first));
  IncoherenceRow r;
  ASSERT_TRUE(s.insert(IncoherenceKind::Unit, r));
  ASSERT_EQ(s.commit(), ArchiveWrite::Done);
  // "NNNNN-" is five flags at N and a NULL FLAG_ULUIMAZIONALAV shown as "-"; the insert filled
  // r.id, used as the key here.
  EXPECT_EQ(t.value("select SOPRALLUOGO || FLAG_CONSISTENZA || FLAG_DESTINAZIONE || FLAG_CLASSAMENTO || "
                    "FLAG_PLANIMETRIA || coalesce(FLAG_ULUIMAZIONALAV, '-') || ID_ORVEL from ESITOUIU where "
                    "ID_ESITOUIU = ?",
                    {r.id}),
            QStringLiteral("NNNNN-%1").arg(d.first));
}

// An attachment of every byte value, NUL among them, comes back as it was stored, and
// the rows around it as they were written.
TEST_P(OutcomeSessionOnBoth, AttachmentsAndRowsReadBackAsWritten) {
  const Document d = makeDocument(t);
  QByteArray bytes;
  // 512 bytes, every value from 0 to 255 twice, NUL among them.
  for (int i = 0; i < 512; ++i) bytes.append(char(i % 256));
  IncoherenceRow r;
  r.ref = {"A", "B", "0012", "00345", "", "0007", "E"};
  r.sopralluogo = "S";
  // A leap day, to check the date comes back unchanged.
  r.ultimazLavori = QDate(2024, 2, 29);
  r.allegato = {bytes, "DOC"};
  r.flagClassamento = "S";
  {
    OutcomeSession s(t.db());
    ASSERT_TRUE(s.begin(d.doc));
    ASSERT_TRUE(s.insert(IncoherenceKind::Unit, r)) << s.lastError().toStdString();
    s.outcome().esito = "DI";
    // An empty coherence type is stored as NULL, as the check further down shows.
    s.outcome().tipoCoerenza = "";
    ASSERT_EQ(s.commit(), ArchiveWrite::Done) << s.lastError().toStdString();
  }
  OutcomeSession s(t.db());
  ASSERT_TRUE(s.begin(d.doc));
  EXPECT_EQ(s.outcome().esito, "DI");
  EXPECT_EQ(s.outcome().tipoCoerenza, "");
  // Never set, the send mark reads back as "N".
  EXPECT_EQ(s.outcome().daInviare, "N");
  const auto back = s.row(IncoherenceKind::Unit, r.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->allegato.data, bytes);
  EXPECT_EQ(back->allegato.kind, "DOC");
  EXPECT_EQ(back->ref, r.ref);
  EXPECT_EQ(back->ultimazLavori, QDate(2024, 2, 29));
  // "SNSN": the inspection and classing flags set to S, consistency and plan left at N.
  EXPECT_EQ(back->sopralluogo + back->flagConsistenza + back->flagClassamento + back->flagPlanimetria,
            "SNSN");
  // The rows of the document in key order, the one read at the start among them.
  const QList<IncoherenceRow> units = s.rows(IncoherenceKind::Unit);
  // The seeded unit row and the new one, in key order.
  ASSERT_EQ(units.size(), 2);
  EXPECT_EQ(units.at(0).id, d.uiu);
  EXPECT_TRUE(units.at(0).allegato.data.isEmpty());
  EXPECT_EQ(units.at(1).allegato.data, bytes);
  EXPECT_TRUE(t.value("select TIPOCOERENZA from ORVEL where ID_ORVEL = ?", {d.doc}).isNull());
  // The row as stored, in the structure's order of columns, NULL told from the empty text.
  const QList<QStringList> stored = tableContent(t.db(), "ESITOUIU");
  ASSERT_EQ(stored.size(), 2);
  // tableContent marks integers i:, texts t:, blobs x: in hex and NULL as such, so an empty text
  // differs from NULL.
  EXPECT_EQ(stored.at(1).join(' '),
            QStringLiteral("i:%1 i:%2 t:A t:B t:0012 t:00345 t: t:0007 t:E t:N t:N t:S t:N "
                           "NULL x:%3 t:DOC t:2024-02-29 t:S")
                .arg(r.id)
                .arg(d.doc)
                .arg(QString::fromLatin1(bytes.toHex())));
}

// Each test above runs once per archive kind, named by archiveKindName.
INSTANTIATE_TEST_SUITE_P(Archives, OutcomeSessionOnBoth, archiveKinds(), archiveKindName);

}  // namespace
}  // namespace pelorin::test
