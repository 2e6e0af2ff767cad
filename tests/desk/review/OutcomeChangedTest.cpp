// Two desks over the outcome of one document: a session writes the document row only as
// it read it when it began, so no desk's save is lost unseen under another's.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include "desk/core/review/OutcomeSession.h"
#include "support/TwoDocuments.h"

namespace pelorin::test {
namespace {

const QString kChanged = QStringLiteral(
    "L'esito del documento P1 non può essere modificato: dopo l'apertura della finestra un altro utente ha "
    "modificato il documento.\rLa finestra viene chiusa e l'elenco mostra il documento com'è ora "
    "nell'archivio: aprire di nuovo l'esito per ripetere le modifiche.");
const QString kHeldNow = QStringLiteral(
    "L'esito del documento P1 non può essere modificato ora: un altro utente lo sta modificando.\rLa "
    "finestra viene chiusa: attendere che l'altro utente abbia terminato, poi aprire di nuovo l'esito e "
    "ripetere le modifiche.");
const QString kGone = QStringLiteral(
    "L'esito del documento P1 non può essere modificato: dopo l'apertura della finestra un altro utente ha "
    "eliminato il documento dall'archivio.\rLa finestra viene chiusa e l'elenco mostra i documenti come "
    "sono ora nell'archivio.");

QString esito(TestArchive& t) {
  return t.value("select ESITOCONTROLLO from ORVEL where ID_ORVEL = 1").toString();
}

class OutcomeChanged : public ::testing::TestWithParam<ArchiveKind> {
 protected:
  TestArchive t{GetParam()};
};

// The same outcome saved from two desks, each session begun before either saved: one is
// saved, the other told and nothing of it written. On the server the second to save is
// told that the first changed the document meanwhile. On the file the sessions' lock
// decides first: the first to save cannot while the other's session reads the archive,
// and is told so; the second then saves.
TEST_P(OutcomeChanged, TheSameOutcomeSavedFromTwoDesksLosesNoneUnseen) {
  seedTwoDocuments(t);
  QSqlDatabase other = t.secondConnection();
  if (!t.onServer()) {
    other.close();
    other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
    ASSERT_TRUE(other.open());
  }
  OutcomeSession mine(t.db()), theirs(other);
  ASSERT_TRUE(mine.begin(1)) << mine.lastError().toStdString();
  ASSERT_TRUE(theirs.begin(1)) << theirs.lastError().toStdString();
  theirs.outcome().esito = QStringLiteral("AI");
  const ArchiveWrite theirSave = theirs.commit();
  mine.outcome().esito = QStringLiteral("DC");
  mine.outcome().tipoCoerenza = QStringLiteral("C");
  const bool mineCanSave = mine.canSave();

  if (t.onServer()) {
    EXPECT_EQ(theirSave, ArchiveWrite::Done) << theirs.lastError().toStdString();
    EXPECT_FALSE(mineCanSave);
    EXPECT_TRUE(mine.changedMeanwhile());
    EXPECT_FALSE(mine.active()) << "the session ended";
    EXPECT_EQ(mine.lastError(), kChanged);
    EXPECT_EQ(mine.commit(), ArchiveWrite::NotDone);
    EXPECT_EQ(esito(t), "AI");
  } else {
    EXPECT_EQ(theirSave, ArchiveWrite::NotDone);
    EXPECT_FALSE(theirs.changedMeanwhile());
    EXPECT_TRUE(
        theirs.lastError().startsWith("L'esito del documento P1 non è stato salvato: nell'archivio "
                                      "non è stato scritto nulla"))
        << theirs.lastError().toStdString();
    EXPECT_TRUE(theirs.active() && theirs.lost()) << "their work is kept for another Salva";
    theirs.rollback();
    EXPECT_TRUE(mineCanSave) << mine.lastError().toStdString();
    EXPECT_EQ(mine.commit(), ArchiveWrite::Done) << mine.lastError().toStdString();
    EXPECT_EQ(esito(t), "DC");
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, OutcomeChanged, archiveKinds(), archiveKindName);

// On the server another desk writes while a session is open (on the file the session's
// read holds the archive): what it did to the document before the session's first write,
// an incoherence row added, decides. Its own row version counts, not only the fields: a
// row written again with the same values is changed too. A desk holding it now is told at
// once, never waited for.
TEST(OutcomeChangedOnServer, TheSessionsFirstWriteFindsTheDocumentAsRead) {
  const struct {
    const char* name;
    const char* other;
    QString told;
  } cases[] = {
      {"another document saved", "update ORVEL set ESITOCONTROLLO = 'AI' where ID_ORVEL = 2", {}},
      {"its outcome saved", "update ORVEL set ESITOCONTROLLO = 'AI' where ID_ORVEL = 1", kChanged},
      {"written again as it was", "update ORVEL set DA_INVIARE = DA_INVIARE where ID_ORVEL = 1", kChanged},
      {"held by another now", "update ORVEL set ESITOCONTROLLO = 'AI' where ID_ORVEL = 1", kHeldNow},
      {"removed", "delete from ORVEL where ID_ORVEL = 1", kGone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestArchive t(ArchiveKind::Server);
    seedTwoDocuments(t);
    QSqlQuery other(t.secondConnection());
    OutcomeSession mine(t.db());
    ASSERT_TRUE(mine.begin(1));
    const bool open = c.told == kHeldNow;
    if (open) {
      ASSERT_TRUE(other.exec("BEGIN"));
    }
    ASSERT_TRUE(other.exec(c.other)) << other.lastError().text().toStdString();

    IncoherenceRow row;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(mine.insert(IncoherenceKind::Building, row), c.told.isEmpty());
    EXPECT_LT(timer.elapsed(), 2000) << "never waits for the other desk";
    EXPECT_EQ(mine.lastError(), c.told);
    EXPECT_EQ(mine.changedMeanwhile(), !c.told.isEmpty());
    EXPECT_EQ(mine.active(), c.told.isEmpty());
    if (open) {
      ASSERT_TRUE(other.exec("ROLLBACK"));
    }
    if (mine.active()) {
      EXPECT_EQ(mine.commit(), ArchiveWrite::Done) << mine.lastError().toStdString();
    }
    EXPECT_EQ(t.count("ESITOFAB"), c.told.isEmpty() ? 1 : 0);
  }
}

}  // namespace
}  // namespace pelorin::test
