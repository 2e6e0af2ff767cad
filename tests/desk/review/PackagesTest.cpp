// The packages window's data: supplies and their lists, the unit search, the send
// toggle, opening a found unit; on both archives where they touch the archive.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <sqlite3.h>

#include <QDir>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/review/OutcomeSave.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/core/review/UnitSearch.h"
#include "support/CommitCutProxy.h"
#include "support/CrashAtCommit.h"
#include "support/DiskSteps.h"
#include "support/ReadingProgram.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

using Bindings = QList<QPair<QString, QVariant>>;

TEST(UnitSearch, ReferenceLinesAndBoundValues) {
  const QString base = "select * from UIU where (ID_UIU > 0)";
  struct Case {
    ReferenceSearch in;
    bool only;
    QStringList lines;
    Bindings bindings;
  };
  const QList<Case> cases{
      {{}, false, {base}, {}},
      {{"  ", 0, 0, 0, 0}, true, {base, "and (ID_PACCHETTO = :idp)"}, {{":idp", 7}}},
      {{"A ", 12, 345, 0, 3},
       false,
       {base, "and (SEZIONE = :sez)", "and (FOGLIO = :fgl)", "and (NUMERO = :num)",
        "and (SUBALTERNO = :sub)"},
       {{":sez", "A "}, {":fgl", "0012"}, {":num", "00345"}, {":sub", "0003"}}},
      {{"", 0, 0, 1, 0},
       true,
       {base, "and (DENOMINATORE = :den)", "and (ID_PACCHETTO = :idp)"},
       {{":den", "0001"}, {":idp", 7}}},
  };
  for (const Case& c : cases) {
    const UnitSearchQuery q = referenceSearch(c.in, c.only, 7);
    EXPECT_EQ(q.lines, c.lines);
    EXPECT_EQ(q.bindings.size(), c.bindings.size());
    for (qsizetype i = 0; i < std::min(q.bindings.size(), c.bindings.size()); ++i) {
      EXPECT_EQ(q.bindings[i].first, c.bindings[i].first);
      EXPECT_EQ(q.bindings[i].second.toString(), c.bindings[i].second.toString());
    }
  }
  const UnitSearchQuery a = addressSearch({"via ", "roma"}, true, 3);
  EXPECT_EQ(a.lines,
            QStringList({base, "and (UPPER(TOPONIMO) = :toponimo)",
                         "and (UPPER(INDIRIZZO) LIKE :indirizzo ESCAPE '\\')", "and (ID_PACCHETTO = :idp)"}));
  EXPECT_EQ(a.bindings.at(0).second.toString(), "VIA ");
  EXPECT_EQ(a.bindings.at(1).second.toString(), "ROMA%");
  EXPECT_EQ(upperAsciiLetters("via Città àz"), "VIA CITTà àZ");
}

class Packages : public TwoSuppliesOnBoth {
 protected:
  QList<qint64> found(PackagesModel& m) {
    QList<qint64> ids;
    for (int r = 0; r < m.results()->rowCount(); ++r)
      ids << m.results()->record(r).value("ID_UIU").toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_P(Packages, SearchMatchesStoredDigitsSectionAndAddress) {
  PackagesModel m(t.context());
  EXPECT_EQ(m.currentSupply(), s1);
  ASSERT_TRUE(m.search(referenceSearch({"", 12, 0, 0, 0}, false, m.currentSupply())));
  EXPECT_EQ(found(m), QList<qint64>({u1, u3}));  // "0012", not "12"
  ASSERT_TRUE(m.search(referenceSearch({"A ", 0, 0, 0, 0}, false, 0)));
  EXPECT_EQ(found(m), QList<qint64>({u1}));  // typed with its blank
  ASSERT_TRUE(m.search(addressSearch({"", "roma"}, false, 0)));
  EXPECT_EQ(found(m), QList<qint64>({u1, u2}));
  ASSERT_TRUE(m.search(addressSearch({"", "roma"}, true, s2)));
  EXPECT_EQ(found(m), QList<qint64>({u2}));
  ASSERT_TRUE(m.search(addressSearch({"", "x' or '1'='1"}, false, 0)));
  EXPECT_TRUE(found(m).isEmpty());
  ASSERT_TRUE(m.search(referenceSearch({}, false, 0)));
  EXPECT_EQ(found(m).size(), 3);
}

TEST_P(Packages, DetailsFollowTheCurrentSupplyAndNewRowsJoinIt) {
  addDocument(t, s1, "P00000001");
  addDocument(t, s2, "P00000002");
  addDocument(t, s2, "P00000000");
  PackagesModel m(t.context());
  EXPECT_EQ(m.documents()->rowCount(), 1);
  ASSERT_TRUE(m.setCurrentSupply(s2));
  ASSERT_EQ(m.documents()->rowCount(), 2);
  EXPECT_EQ(m.documents()->record(0).value("PROTOCOLLO").toString(), "P00000000");
  EXPECT_EQ(m.units()->rowCount(), 2);

  const int row = m.edits().addRow(m.documents());
  ASSERT_GE(row, 0);
  m.documents()->setData(m.documents()->index(row, m.documents()->fieldIndex("PROTOCOLLO")), "P00000009");
  ASSERT_TRUE(m.edits().postEdits());
  EXPECT_EQ(t.value("select ID_PACCHETTO || DA_INVIARE || FLAG from ORVEL where PROTOCOLLO = 'P00000009'"),
            QStringLiteral("%1NN").arg(s2));

  const int victim =
      m.documentRow(t.value("select ID_ORVEL from ORVEL where PROTOCOLLO = 'P00000009'").toLongLong());
  t.messages.answer(false);
  EXPECT_FALSE(m.edits().deleteRow(m.documents(), victim));
  EXPECT_EQ(t.count("ORVEL"), 4);
  t.messages.answer(true);
  EXPECT_TRUE(m.edits().deleteRow(m.documents(), victim));
  EXPECT_EQ(t.count("ORVEL"), 3);
  EXPECT_EQ(t.messages.boxes().last().caption, "Conferma");
}

TEST_P(Packages, SendToggle) {
  struct Case {
    QString esito;
    QVariant before;
    QString after;
    bool toggled;
  };
  const QList<Case> cases{{"", "N", "N", false},
                          {"DC", "N", "S", true},
                          {"DI", "S", "N", true},
                          {"AI", QVariant(), "S", true},
                          {"AI", "", "S", true}};
  for (const Case& c : cases) {
    t.exec("delete from ORVEL");
    const qint64 id = addDocument(t, s1, "P00000001", QString(), c.esito.isEmpty() ? QString() : c.esito);
    t.exec("update ORVEL set DA_INVIARE = ? where ID_ORVEL = ?", {c.before, id});
    t.messages.clear();
    PackagesModel m(t.context());
    EXPECT_EQ(m.toggleSend(0), c.toggled);
    EXPECT_EQ(t.value("select coalesce(DA_INVIARE, 'N') from ORVEL").toString(), c.after);
    EXPECT_EQ(m.documents()->record(0).value("DA_INVIARE").toString(), c.after);
    EXPECT_EQ(t.messages.texts(),
              c.toggled ? QStringList() : QStringList({"Nessun esito inserito per questa voce"}));
  }
}

// "Invia/Non inviare" turns over the mark the list shows, and only on the document as the list
// shows it: what another desk did to it since (the mark turned over, another field changed) is
// told, nothing is written, and the list shows the document as it is now; another document
// changed, or the document written again as it was, leaves the toggle to be made.
TEST_P(Packages, AToggleOnADocumentChangedSinceTheListShowedItIsToldAndShownAsItIsNow) {
  const QString changed = QStringLiteral(
      "L'indicazione di invio del documento P00000001 non è stata cambiata: nel frattempo un altro utente ha "
      "modificato il documento.\rL'elenco mostra ora il documento com'è nell'archivio: se serve ancora, "
      "premere di nuovo \"Invia/Non inviare\".");
  const struct {
    const char* name;
    const char* other;  // after the list read the documents
    QString told;
    const char* markAfter;
  } cases[] = {
      {"left alone", nullptr, {}, "N"},
      {"its mark turned over", "update ORVEL set DA_INVIARE = 'N' where PROTOCOLLO = 'P00000001'", changed,
       "N"},
      {"its description changed", "update ORVEL set DESCRIZIONE = 'altra' where PROTOCOLLO = 'P00000001'",
       changed, "S"},
      {"another document changed",
       "update ORVEL set DA_INVIARE = 'N' where PROTOCOLLO = 'P00000002'",
       {},
       "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestArchive archive(GetParam());
    ASSERT_TRUE(archive.ok()) << archive.error().toStdString();
    const qint64 supply = addSupply(archive, "H501_202311", 2023, 11);
    for (const char* protocol : {"P00000001", "P00000002"})
      addDocument(archive, supply, protocol, QString(), "AI", "S");
    PackagesModel m(archive.context());
    ASSERT_EQ(m.documents()->record(0).value("DA_INVIARE").toString(), "S");
    if (c.other) {
      QSqlQuery other(archive.secondConnection());
      ASSERT_TRUE(other.exec(c.other)) << other.lastError().text().toStdString();
    }
    EXPECT_TRUE(m.toggleSend(0));
    EXPECT_EQ(archive.messages.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
    const QString mark =
        archive.value("select DA_INVIARE from ORVEL where PROTOCOLLO = 'P00000001'").toString();
    EXPECT_EQ(mark, c.markAfter);
    EXPECT_EQ(m.documents()->record(0).value("DA_INVIARE").toString(), mark) << "the list shows it as it is";
  }
}

// A toggle that cannot be made says why: a document gone meanwhile as such, a refusal
// written for the clerk as it stands, any other under the archive's heading.
TEST_P(Packages, ASendToggleThatCannotBeMadeSaysWhy) {
  const struct {
    const char* what;
    QStringList change;  // on the file, on the server
    QString told;
  } cases[] = {
      {"the document gone",
       {"delete from ORVEL", "delete from ORVEL"},
       "L'indicazione di invio del documento P00000001 non è stata cambiata: nel frattempo un altro utente "
       "ha "
       "eliminato il documento dall'archivio.\rL'elenco mostra ora i documenti come sono nell'archivio."},
      {"a trigger's refusal",
       {"create trigger no_send before update on ORVEL begin select raise(abort, 'Invio bloccato'); end",
        "create function no_send() returns trigger language plpgsql as $$ begin raise exception 'Invio "
        "bloccato'; end $$; create trigger no_send before update on ORVEL execute function no_send()"},
       "Invio bloccato"},
      {"the archive's own error",
       {"alter table ORVEL rename column DA_INVIARE to INVIO",
        "alter table ORVEL rename column DA_INVIARE to INVIO"},
       "Errore dell'archivio: " + archiveErrorText(SQLITE_ERROR) + "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestArchive archive(GetParam());
    ASSERT_TRUE(archive.ok()) << archive.error().toStdString();
    const qint64 supply = addSupply(archive, "H501_202311", 2023, 11);
    addDocument(archive, supply, "P00000001", QString(), "DC");
    PackagesModel m(archive.context());
    ASSERT_EQ(m.documents()->rowCount(), 1);
    ASSERT_TRUE(archive.exec(c.change.at(archive.onServer() ? 1 : 0)));
    EXPECT_FALSE(m.toggleSend(0));
    EXPECT_EQ(archive.messages.texts(), QStringList{c.told});
  }
}

// An outcome saved or a send mark changed whose commit SQLite reports failed only
// because the sync of the data folder after it failed: the change is in the archive,
// the list shows it, and the clerk is told in a warning what to do should a power cut
// take it back. A commit truly refused (another program reading) keeps nothing and says
// why.
TEST(PackagesWrites, AWriteTheDiskDidNotConfirmIsKeptAndTold) {
  const struct {
    const char* what;
    std::function<bool(PackagesModel&, RecordingMessages&)> act;  // whether it went on as done
    const char* fields;  // ESITOCONTROLLO and DA_INVIARE after a write done
    QString notConfirmed;
    QString refused;
  } actions[] = {
      {"an outcome saved",
       [](PackagesModel& m, RecordingMessages& messages) {
         // "Salva" as the window does; the documents are read again either way, and the stored
         // row says whether it was saved.
         m.enterOutcome(0, [&messages](OutcomeSession& s) {
           s.outcome().esito = "AI";
           messages.answer(false);  // not to be sent
           return saveOutcome(s, {}, {}, messages) == SaveStep::Saved;
         });
         return m.documents()->record(0).value("ESITOCONTROLLO").toString() == "AI";
       },
       "AI N",
       "L'esito del documento P00000001 è stato salvato nell'archivio, ma il disco non ha confermato la "
       "registrazione (errore del disco).\rSe dopo un'interruzione di corrente l'esito del documento "
       "P00000001 "
       "non fosse quello salvato, inserirlo di nuovo; se il problema si ripete, far controllare il "
       "disco "
       "della cartella dei dati ",
       "L'esito del documento P00000001 non è stato salvato: nell'archivio non è stato scritto nulla, e le "
       "modifiche fatte sono ancora nella finestra.\rL'archivio dei dati è in uso da un altro programma.\r"
       "Per riprovare, premere di nuovo Salva."},
      {"the send mark changed", [](PackagesModel& m, RecordingMessages&) { return m.toggleSend(0); }, "DC S",
       "L'indicazione di invio del documento P00000001 è stata registrata nell'archivio, ma il disco non ha "
       "confermato la registrazione (errore del disco).\rSe dopo un'interruzione di corrente l'indicazione "
       "non fosse quella scelta, cambiarla di nuovo con \"Invia/Non inviare\"; se il problema si "
       "ripete, "
       "far controllare il disco della cartella dei dati ",
       "Errore dell'archivio: l'archivio dei dati è in uso da un altro programma.\rRiprovare più tardi."},
  };
  for (const auto& a : actions) {
    for (const bool confirmed : {false, true}) {
      SCOPED_TRACE(std::string(a.what) + (confirmed ? ", not confirmed by the disk" : ", refused"));
      TestArchive t;
      ASSERT_TRUE(t.ok()) << t.error().toStdString();
      addDocument(t, addSupply(t, "H501_202311", 2023, 11), "P00000001", QString(), "DC");
      t.waitBriefly();
      PackagesModel m(t.context());
      bool done = false;
      {
        DiskSteps steps(t.programFolder());
        std::optional<ReadingProgram> reader;
        if (confirmed) {
          steps.failStep(disk::Step::Folder, EIO, "dati");
        } else {
          ASSERT_TRUE(reader.emplace(t.context().paths.archiveFile()).ok());
        }
        done = a.act(m, t.messages);
      }
      EXPECT_EQ(done, confirmed);
      const QString stored = t.value("select ESITOCONTROLLO || ' ' || DA_INVIARE from ORVEL").toString();
      EXPECT_EQ(stored.toStdString(), confirmed ? a.fields : "DC N");
      EXPECT_EQ(m.documents()->record(0).value("ESITOCONTROLLO").toString() + ' ' +
                    m.documents()->record(0).value("DA_INVIARE").toString(),
                stored);
      QList<RecordingMessages::Box> notices;
      for (const RecordingMessages::Box& box : t.messages.boxes())
        if (box.kind != RecordingMessages::Kind::Question) notices << box;
      ASSERT_EQ(notices.size(), 1);
      const RecordingMessages::Box& told = notices[0];
      EXPECT_EQ(told.kind, confirmed ? RecordingMessages::Kind::Warning : RecordingMessages::Kind::Error);
      const QString dati = QDir::toNativeSeparators(t.context().paths.dati());
      EXPECT_EQ(told.text.toStdString(), (confirmed ? a.notConfirmed + dati + '.' : a.refused).toStdString());
    }
  }
}

// A toggle's COMMIT cut on the server is found out as any commit's: its answer lost, the server
// says it is written; never reached, it is told not done; never reached and the server out of
// reach after it, it is told not certain.
TEST(PackagesOnServer, AToggleWhoseCommitWasCutIsFoundOut) {
  using Cut = CommitCutProxy::Cut;
  const struct {
    const char* name;
    Cut cut;
    bool outOfReach;
    QString told;  // the box's start
    RecordingMessages::Kind kind;
    const char* mark;
  } cases[] = {
      {"its answer lost", Cut::AnswerLost, false, {}, RecordingMessages::Kind::Error, "N"},
      {"never reached", Cut::BeforeCommit, false, "Errore dell'archivio: il collegamento con il server",
       RecordingMessages::Kind::Error, "S"},
      {"never reached, the server out of reach", Cut::BeforeCommit, true,
       "Non è certo che l'archivio contenga l'indicazione di invio scelta per il documento P00000001: ",
       RecordingMessages::Kind::Warning, "S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestArchive t(ArchiveKind::Server);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    addDocument(t, addSupply(t, "H501_202311", 2023, 11), "P00000001", QString(), "AI", "S");
    QSqlQuery other(t.secondConnection());
    const std::unique_ptr<CommitCutProxy> network = t.connectThroughCommitCut();
    ASSERT_TRUE(network);
    PackagesModel m(t.context());
    network->cutAtCommit(c.cut);
    if (c.outOfReach) network->setUnreachable(true, true);
    m.toggleSend(0);
    EXPECT_EQ(network->cuts(), 1);
    if (c.told.isEmpty()) {
      EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
    } else {
      ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join('|').toStdString();
      EXPECT_EQ(t.messages.boxes()[0].kind, c.kind);
      EXPECT_TRUE(t.messages.lastText().startsWith(c.told)) << t.messages.lastText().toStdString();
    }
    ASSERT_TRUE(other.exec("select DA_INVIARE from ORVEL") && other.next());
    EXPECT_EQ(other.value(0).toString(), c.mark);
  }
}

// The server crashes at a toggle's COMMIT and another desk writes as soon as it is back: held
// back, the toggle is gone and its transaction's number the other desk's, and the clerk is told
// that it is not certain; committed, the row it wrote proves it, without a word.
TEST(PackagesOnServer, AToggleCutByAServerCrashIsTakenAsDoneOnlyOnProof) {
  using Commit = CrashAtCommit::Commit;
  const struct {
    const char* name;
    Commit commit;
    bool told;
    const char* mark;
  } cases[] = {
      {"the COMMIT held back", Commit::HeldBack, true, "S"},
      {"the server committed", Commit::Done, false, "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestArchive t(ArchiveKind::Server);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    CrashAtCommit crash;
    ASSERT_TRUE(crash.makeArchive(*t.server())) << crash.error().toStdString();
    ASSERT_TRUE(t.connectThrough(crash.folder(), crash.port()));
    addDocument(t, addSupply(t, "H501_202311", 2023, 11), "P00000001", QString(), "AI", "S");
    PackagesModel m(t.context());
    crash.arm(c.commit);
    m.toggleSend(0);
    ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
    if (c.told)
      EXPECT_EQ(
          t.messages.texts(),
          QStringList{
              QStringLiteral("Non è certo che l'archivio contenga l'indicazione di invio scelta per il "
                             "documento P00000001: il server dell'archivio (servizio \"archivio\", host %1) "
                             "si è riavviato prima di rispondere, e dopo il riavvio non è più possibile "
                             "saperlo.\rPiù tardi, se l'indicazione non fosse quella scelta, cambiarla di "
                             "nuovo con \"Invia/Non inviare\".\rSe il problema si ripete, rivolgersi a chi "
                             "gestisce il server.")
                  .arg(t.archive().place().host)});
    else
      EXPECT_TRUE(t.messages.empty()) << t.messages.texts().join('|').toStdString();
    EXPECT_EQ(crash.value(QStringLiteral("select DA_INVIARE from ORVEL")).toString(), c.mark);
  }
}

TEST_P(Packages, FoundUnitOfAnotherSupplyBecomesCurrent) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.search(addressSearch({"", "piazza"}, false, 0)));
  ASSERT_EQ(m.results()->rowCount(), 1);
  EXPECT_EQ(m.locateResult(0), u3);
  EXPECT_EQ(m.currentSupply(), s2);

  ASSERT_TRUE(m.search(referenceSearch({}, false, 0)));
  t.exec("delete from UIU where ID_UIU = ?", {u2});
  t.exec("delete from PACCHETTI where ID_PACCHETTO = ?", {s1});
  m.reload();
  for (int r = 0; r < m.results()->rowCount(); ++r) {
    const qint64 id = m.results()->record(r).value("ID_UIU").toLongLong();
    t.messages.clear();
    const qint64 got = m.locateResult(r);
    const QStringList expected = id == u1   ? QStringList({"Pacchetto fornitura non identificato"})
                                 : id == u2 ? QStringList({"Unità UIU non identificata"})
                                            : QStringList();
    EXPECT_EQ(t.messages.texts(), expected);
    EXPECT_EQ(got, id == u3 ? u3 : 0);
  }
}

// The address search on both archives: the typed text is a start of the address, in
// ASCII letters of either case (accented letters as typed), where a backslash, '%' and
// '_' stand for themselves; the results in protocol order, bytes compared (upper case
// before '_' before lower case), then by unit.
TEST_P(Packages, TheAddressSearchMatchesAndOrdersTheSameOnBothArchives) {
  t.exec("delete from UIU");
  const struct {
    const char* protocol;
    const char* address;
  } units[] = {
      {"b0000001", "Via Roma 1"}, {"Z0000001", "VIA ROMA 2"}, {"_0000001", "via roma 3"},
      {"A0000001", "VIA CITTÀ"},  {"A0000002", "via città"},  {"A0000003", "50% SCONTO"},
      {"A0000004", "500 SCONTO"}, {"A0000005", "VIA A_B"},    {"A0000006", "VIA AXB"},
      {"A0000007", "C\\D"},       {"A0000008", "CXD"},        {"B0000001", "VIA ROMA 4"},
  };
  for (const auto& u : units) addUnit(t, s1, u.protocol, 1, {{"INDIRIZZO", QString::fromUtf8(u.address)}});
  const struct {
    const char* typed;
    QStringList found;  // their protocols, in the list's order
  } cases[] = {
      {"via roma", {"B0000001", "Z0000001", "_0000001", "b0000001"}},
      {"VIA città", {"A0000002"}},
      {"via CITTÀ", {"A0000001"}},
      {"50%", {"A0000003"}},
      {"via a_", {"A0000005"}},
      {"c\\", {"A0000007"}},
      {"%", {}},
      {"_", {}},
  };
  PackagesModel m(t.context());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(m.search(addressSearch({"", QString::fromUtf8(c.typed)}, false, 0)));
    QStringList protocols;
    for (int r = 0; r < m.results()->rowCount(); ++r)
      protocols << m.results()->record(r).value("PROTOCOLLO").toString();
    EXPECT_EQ(protocols, c.found);
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, Packages, archiveKinds(), archiveKindName);

}  // namespace
}  // namespace pelorin::test
