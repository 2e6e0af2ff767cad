// A COMMIT whose answer was lost as the server crashed, found out once the server is back and
// another session has written: the transaction's number may since be that session's, so the
// write is done only where the row it wrote is there as the transaction's, and otherwise not
// certain, whether the whole server stopped at once or one of its processes was killed.

#include <gtest/gtest.h>

#include <QSqlError>

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ServerCommitCheck.h"
#include "support/CrashAtCommit.h"
#include "support/TestArchive.h"

namespace pelorin::test {
namespace {

using Commit = CrashAtCommit::Commit;
using Crash = OwnServer::Crash;

TEST(ServerCommitCheck, ACommitCutByACrashIsDoneOnlyWhereTheRowItWroteIsItsOwn) {
  const WrittenRow comune{QStringLiteral("COMUNI"), QStringLiteral("CODICE"), QStringLiteral("Z901")};
  const struct {
    const char* what;
    Commit commit;
    Crash crash;
    WrittenRow written;
    ArchiveWrite ended;
    int comuni;
  } cases[] = {
      {"held back, the server stopped at once", Commit::HeldBack, Crash::Whole, comune, ArchiveWrite::Unknown,
       4},
      {"held back, a process of the server killed", Commit::HeldBack, Crash::OneProcess, comune,
       ArchiveWrite::Unknown, 4},
      {"committed, the server stopped at once", Commit::Done, Crash::Whole, comune, ArchiveWrite::Done, 5},
      {"committed, a process of the server killed", Commit::Done, Crash::OneProcess, comune,
       ArchiveWrite::Done, 5},
      {"committed, no row named", Commit::Done, Crash::Whole, {}, ArchiveWrite::Unknown, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestArchive t{ArchiveKind::Server};
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    CrashAtCommit crash;
    ASSERT_TRUE(crash.makeArchive(*t.server())) << crash.error().toStdString();
    ASSERT_TRUE(t.connectThrough(crash.folder(), crash.port()));
    crash.arm(c.commit, c.crash);
    ArchiveWrite ended = ArchiveWrite::NotDone;
    QSqlError error;
    {
      ArchiveTransaction transaction(t.db());
      ASSERT_TRUE(transaction.begin()) << transaction.error().text().toStdString();
      ArchiveQuery q(t.db());
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO COMUNI (CODICE) VALUES ('Z901')")));
      ended = transaction.commit(c.written);
      error = transaction.error();
    }
    ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
    EXPECT_EQ(ended, c.ended) << error.text().toStdString();
    EXPECT_EQ(unprovenAfterRestart(error), c.ended == ArchiveWrite::Unknown);
    EXPECT_EQ(
        writeUnknownText(error, "il comune Z901", "Più tardi, cercare il comune Z901 nell'elenco")
            .section(u'\r', 0, 0)
            .endsWith("si è riavviato prima di rispondere, e dopo il riavvio non è più possibile saperlo."),
        c.ended == ArchiveWrite::Unknown);
    EXPECT_EQ(crash.value(QStringLiteral("SELECT count(*) FROM COMUNI")).toInt(), c.comuni);
  }
}

}  // namespace
}  // namespace pelorin::test
