// The office's own lock_timeout on the program's role (no bound, or ten minutes) governs the
// desk's session, not the program's own waits for a document another desk holds: the
// outcome's first change, "Invia/Non inviare", a description typed in the documents' list, a
// new transmission and a transmission's file written again are each told, naming what is
// held, within the program's bound; nothing is written, and the session keeps the office's
// setting.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveWaits.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/core/transmissions/Transmissions.h"
#include "support/OtherDesks.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

// The role's setting of lock_timeout in the test's database, as an office sets it
// (ALTER ROLE ... IN DATABASE ... SET), then the desk connected again to take it.
bool setRoleLockTimeout(TestArchive& t, const QString& wait) {
  const QString alter =
      t.value(
           "select format('ALTER ROLE %I IN DATABASE %I SET lock_timeout = %L', current_user, "
           "current_database(), ?::text)",
           {wait})
          .toString();
  if (alter.isEmpty() || !t.server()->asSuperuser(alter)) return false;
  if (const QSqlError error = reconnectArchive(t.db()); error.isValid()) {
    ADD_FAILURE() << error.text().toStdString();
    return false;
  }
  return true;
}

QString sessionLockTimeout(TestArchive& t) {
  return t.value("select current_setting('lock_timeout')").toString();
}

TEST(RoleLockTimeout, AHeldDocumentIsToldWithinTheProgramsBoundWhateverTheRolesSetting) {
  for (const char* roleWait : {"0", "10min"}) {
    SCOPED_TRACE(roleWait);
    TestArchive t(ArchiveKind::Server);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    const Document d = makeDocument(t);
    ASSERT_TRUE(t.exec("update ORVEL set DA_INVIARE = 'S' where ID_ORVEL = ?", {d.doc}));
    ASSERT_TRUE(t.exec("insert into TRASM (DATA, DESCRIZIONE, SERIALE) values ('2024-01-10', 'Invio', 1)"));
    const qint64 trasm = lastId(t, "TRASM", "ID_TRASM");
    ASSERT_TRUE(setRoleLockTimeout(t, roleWait));
    ASSERT_EQ(sessionLockTimeout(t), roleWait);
    const auto stored = [&t, &d, trasm] {
      return t
          .value(
              "select O.DESCRIZIONE || O.DA_INVIARE || O.ESITOCONTROLLO || (select count(*) from TRASM) || "
              "coalesce((select ZIPFILE from TRASM where ID_TRASM = ?), '-') from ORVEL O where ID_ORVEL = ?",
              {trasm, d.doc})
          .toString();
    };
    const QString before = stored();

    // Another desk holds the document and the transmission's row until told to let go.
    std::atomic<bool> held{false}, letGo{false};
    const std::unique_ptr<QThread> other = startOtherDesk("holder", [&](QSqlDatabase& db, bool opened) {
      QSqlQuery q(db);
      if (!opened || !q.exec("BEGIN") ||
          !q.exec(QStringLiteral("select 1 from ORVEL where ID_ORVEL = %1 for update").arg(d.doc)) ||
          !q.exec(QStringLiteral("select 1 from TRASM where ID_TRASM = %1 for update").arg(trasm)))
        return;
      held = true;
      for (QDeadlineTimer until(600000); !letGo && !until.hasExpired();) QThread::msleep(10);
      q.exec("ROLLBACK");
    });
    for (QDeadlineTimer until(20000); !held && !until.hasExpired();) QThread::msleep(10);
    ASSERT_TRUE(held);

    const QString inUse = QStringLiteral("B00000002");
    const struct {
      const char* what;
      std::function<void()> act;
      QString named;  // in the box
    } cases[] = {
        {"the outcome's first change",
         [&] {
           OutcomeSession session(t.db());
           ASSERT_TRUE(session.begin(d.doc)) << session.lastError().toStdString();
           if (!session.hold()) t.messages.error(session.lastError());
         },
         inUse},
        {"Invia/Non inviare",
         [&] {
           PackagesModel packages(t.context());
           packages.toggleSend(packages.documentRow(d.doc));
         },
         inUse},
        {"a description typed in the documents' list",
         [&] {
           PackagesModel packages(t.context());
           ArchiveListModel* documents = packages.documents();
           const int row = packages.documentRow(d.doc);
           ASSERT_TRUE(
               documents->setData(documents->index(row, documents->fieldIndex("DESCRIZIONE")), "NUOVA"));
           packages.edits().postEdits();
         },
         inUse},
        {"a new transmission",
         [&] {
           Transmissions(t.context()).createNew([](const QString&) {
             return std::optional<QString>("Invio");
           });
         },
         inUse},
        {"a transmission's file written again", [&] { Transmissions(t.context()).writeResponseFile(trasm); },
         "Il file di risposta non è stato creato"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      t.messages.clear();
      QElapsedTimer took;
      took.start();
      c.act();
      // Only the program's bound ends the wait with a box: the holder lets go after every case.
      EXPECT_LT(took.elapsed(), kRowLockWait.count() + 60000);
      ASSERT_EQ(t.messages.texts().size(), 1) << t.messages.texts().join('|').toStdString();
      EXPECT_TRUE(t.messages.lastText().contains(c.named)) << t.messages.lastText().toStdString();
    }
    letGo = true;
    other->wait();
    EXPECT_EQ(stored(), before) << "nothing written";
    EXPECT_EQ(sessionLockTimeout(t), roleWait) << "the office's setting governs the rest";
  }
}

}  // namespace
}  // namespace pelorin::test
