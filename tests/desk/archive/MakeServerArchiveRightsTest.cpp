// The install tool (PelorinMakeArchive --servizio, a process as the administrator runs it)
// finding the archive in an office whose clerks have roles of their own: the restore mark's
// table it adds, or finds, lets every role do on it what the archive's tables let it do; one
// that belongs to a clerk's role and does not (made by an earlier version's restore) is named,
// with who owns it, who lacks what, and the statement that hands it to the archive's owner.

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerRestoreMark.h"
#include "desk/core/archive/ServerSchema.h"
#include "support/InstallTool.h"
#include "support/OfficeRoles.h"
#include "support/TestServer.h"

using pelorin::test::OfficeRoles;
using pelorin::test::runInstallTool;
using pelorin::test::TestServer;
using pelorin::test::ToolRun;

namespace {

// The tool through `service`.
ToolRun makeArchive(TestServer& server, const QString& service) {
  return runInstallTool({"--servizio", service, server.comuniList()});
}

// Whether `clerk` reads the mark, as its desk does at every start.
bool readsTheMark(OfficeRoles& roles, const QString& clerk) {
  QString mark;
  const QSqlError refused = pelorin::readRestoreMark(roles.connect(clerk), &mark);
  return !refused.isValid();
}

}  // namespace

TEST(MakeServerArchiveRights, TheMarksTableLetsEveryRoleDoWhatTheArchivesTablesLetItOrIsNamed) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  OfficeRoles roles(server, {"titolare", "impiegato", "collega"});
  ASSERT_TRUE(roles.ok());
  ASSERT_TRUE(server.makeArchive());
  ASSERT_TRUE(server.exec("DROP TABLE RIPRISTINO"));  // as the earlier install tool left it
  for (const QString& table : pelorin::archiveTableNames())
    ASSERT_TRUE(server.exec(QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(table, roles.name("titolare"))));
  for (const char* clerk : {"impiegato", "collega"})
    ASSERT_TRUE(server.exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " +
                            roles.name(clerk)));
  ASSERT_TRUE(server.exec("GRANT CREATE ON SCHEMA public TO " + roles.name("titolare")));
  ASSERT_TRUE(server.exec("GRANT CREATE ON SCHEMA public TO " + roles.name("impiegato")));
  const QString rights = "(DELETE, INSERT, SELECT, UPDATE)";

  // Added by the tool: the archive's owner's, and every clerk's to read and write.
  ToolRun run = makeArchive(server, "titolare");
  EXPECT_EQ(run.exit, 0) << run.err.toStdString();
  EXPECT_EQ(run.out,
            "Il database del servizio \"titolare\" contiene già l'archivio. È stata aggiunta la tabella "
            "ripristino; i dati non sono stati toccati.\n");
  EXPECT_TRUE(readsTheMark(roles, "collega"));
  EXPECT_TRUE(readsTheMark(roles, "impiegato"));

  // Made again by a clerk's restore of an earlier version: that clerk's own, nobody else's.
  ASSERT_TRUE(server.exec("DROP TABLE RIPRISTINO"));
  QString create;
  for (const QString& statement : pelorin::splitSqlStatements(pelorin::archiveServerSchema()))
    if (statement.contains("CREATE TABLE RIPRISTINO")) create = statement;
  {
    QSqlQuery made(roles.connect("impiegato"));
    ASSERT_TRUE(made.exec(create)) << made.lastError().text().toStdString();
  }
  ASSERT_FALSE(readsTheMark(roles, "collega"));
  run = makeArchive(server, "titolare");
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            QStringLiteral(
                "Il database del servizio \"titolare\" contiene già l'archivio, ma la tabella ripristino "
                "appartiene al ruolo \"%1\" e non permette ai ruoli dell'archivio ciò che "
                "permettono le altre tabelle: \"%2\" %4, \"%3\" %4. Finché è così, il programma non "
                "legge l'archivio con quei ruoli.\n"
                "Eseguire, con il ruolo \"%1\" o come amministratore del server: ALTER TABLE "
                "ripristino OWNER TO %3; poi eseguire di nuovo il comando.\n"
                "I dati dell'archivio non sono stati toccati.\n")
                .arg(roles.name("impiegato"), roles.name("collega"), roles.name("titolare"), rights));

  // Handed to the archive's owner as told: the tool gives it what the other tables give.
  ASSERT_TRUE(server.exec("ALTER TABLE ripristino OWNER TO " + roles.name("titolare")));
  run = makeArchive(server, "titolare");
  EXPECT_EQ(run.exit, 0) << run.err.toStdString();
  EXPECT_EQ(run.out,
            QStringLiteral("Il database del servizio \"titolare\" contiene già l'archivio. Alla tabella "
                           "ripristino sono stati dati i permessi che le altre tabelle danno a \"%1\" %3, "
                           "\"%2\" %3; i dati non sono stati toccati.\n")
                .arg(roles.name("collega"), roles.name("impiegato"), rights));
  EXPECT_TRUE(readsTheMark(roles, "collega"));
  EXPECT_TRUE(readsTheMark(roles, "impiegato"));
  run = makeArchive(server, "titolare");
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.err, "Il database del servizio \"titolare\" contiene già l'archivio: non viene toccato.\n");
}
