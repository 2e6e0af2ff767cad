/*
 * Builds the server archive and the desk's link for an outcome test, then reads back what is
 * stored. Reads go through another desk's connection, or through the crashing server's own value()
 * when one was given.
 */
#include "support/OutcomeOnServer.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "support/CrashAtCommit.h"

namespace pelorin::test {

OutcomeOnServer::OutcomeOnServer(DeskLink link) {
  EXPECT_TRUE(t.ok()) << t.error().toStdString();
  d = makeDocument(t);
  other = t.secondConnection();
  // Direct makes no proxy, so only CommitCut and Silent set `network` or `silent`; `other` was
  // taken just before, while the server could still be reached.
  if (link == DeskLink::CommitCut) {
    network = t.connectThroughCommitCut();
    EXPECT_TRUE(network);
  } else if (link == DeskLink::Silent) {
    silent = t.connectThroughSilentNetwork();
    EXPECT_TRUE(silent);
  }
}

// No second connection is made here: `other` stays unset, and read() asks `crash` instead.
OutcomeOnServer::OutcomeOnServer(CrashAtCommit& crashing) : crash(&crashing) {
  EXPECT_TRUE(t.ok()) << t.error().toStdString();
  EXPECT_TRUE(crash->makeArchive(*t.server())) << crash->error().toStdString();
  EXPECT_TRUE(t.connectThrough(crash->folder(), crash->port()));
  d = makeDocument(t);
}

QString OutcomeOnServer::stored() {
  // A null outcome becomes empty and a null NUMERO leaves just FOGLIO and a slash, so a building
  // row 12 with no number reads 12/; rows join with commas in ID_ESITOFAB order.
  return read(QStringLiteral("select coalesce(ESITOCONTROLLO, '') || DA_INVIARE || ':' || (select "
                             "string_agg(FOGLIO || '/' || coalesce(NUMERO, ''), ',' order by ID_ESITOFAB) "
                             "from ESITOFAB where ID_ORVEL = %1) || ':' || (select count(*) from ESITOUIU "
                             "where ID_ORVEL = %1) from ORVEL where ID_ORVEL = %1")
                  .arg(d.doc));
}

QString OutcomeOnServer::read(const QString& sql) {
  if (crash) return crash->value(sql).toString();
  QSqlQuery q(other);
  EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
  return q.value(0).toString();
}

}  // namespace pelorin::test
