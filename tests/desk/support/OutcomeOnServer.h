#pragma once
// A document's outcome on the server kind with another desk beside the desk: the archive with
// makeDocument's supply (document B00000002 with one building row and one unit row), the
// desk's connection straight to the server, through a proxy that cuts its COMMIT or through a
// network that goes silent, and another desk's connection that reads what is stored. On a
// server that crashes at the desk's COMMIT (CrashAtCommit), that server reads it instead.
//
//   OutcomeOnServer o(DeskLink::CommitCut);
//   ASSERT_TRUE(o.t.ok()) << o.t.error().toStdString();
//   o.network->cutAtCommit(CommitCutProxy::Cut::BeforeCommit);
//   ... "Salva" ...
//   EXPECT_EQ(o.stored(), "DCN:12/345:1");

#include <QSqlDatabase>
#include <QString>

#include <memory>

#include "support/CommitCutProxy.h"
#include "support/ReviewSupplies.h"
#include "support/SilentNetwork.h"

namespace pelorin::test {

class CrashAtCommit;

enum class DeskLink {
  Direct,
  CommitCut,  // through `network`
  Silent,     // through `silent`, with the short bounds
};

struct OutcomeOnServer {
  explicit OutcomeOnServer(DeskLink link = DeskLink::Direct);
  // The archive on `crash`'s server, the desk reaching it through the crash's proxy.
  explicit OutcomeOnServer(CrashAtCommit& crash);

  // What another desk reads of the document: its outcome and send mark, the FOGLIO/NUMERO of
  // its building rows in their order, how many unit rows it has. As made: "DCN:12/345:1".
  QString stored();
  // The first column of `sql`'s first row, as another desk reads it (this desk's connection
  // may be refused, or parked).
  QString read(const QString& sql);

  TestArchive t{ArchiveKind::Server};
  Document d{};
  QSqlDatabase other;  // another desk's, made while the server can be reached
  std::unique_ptr<CommitCutProxy> network;
  std::unique_ptr<SilentNetwork> silent;
  CrashAtCommit* crash = nullptr;
};

}  // namespace pelorin::test
