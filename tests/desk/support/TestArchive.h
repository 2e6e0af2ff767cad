#pragma once
// A fresh program folder in a private temporary root, with the archive made and opened,
// and a DeskContext over it whose message boxes and shell are the recording doubles (its
// tables open with repair, none held). The archive is the file dati/archivio.db made
// from the archive structure script, or, of the server kind, a fresh database on the
// test run's server (TestServer: its tables made, COMUNI filled) opened through the
// service "archivio" as the desk opens it. Whatever else the test plants (incoming
// folders, sentinels) goes beside the program folder in the same root, so a check that
// nothing was written outside walks this root only, never the shared temporary folder.
//
//   pelorin::test::TestArchive t;
//   ASSERT_TRUE(t.ok()) << t.error();
//   SomeService s(t.context());
//   t.messages.answer(true);
//
// On both archives, a parameterised fixture (the server's tests need the ctest fixture
// archive_server: FIXTURES_REQUIRED archive_server):
//
//   class Grids : public ::testing::TestWithParam<ArchiveKind> {
//     TestArchive t{GetParam()};
//   };
//   INSTANTIATE_TEST_SUITE_P(Archives, Grids, archiveKinds(), archiveKindName);

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <string>
#include <type_traits>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/whole/ArchiveTables.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/context/EnteSettings.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"
#include "support/TestApp.h"
#include "support/TestServer.h"

namespace pelorin::test {

class CommitCutProxy;
class SilentNetwork;

// The two archives, for INSTANTIATE_TEST_SUITE_P, named "File" and "Server".
inline auto archiveKinds() { return ::testing::Values(ArchiveKind::File, ArchiveKind::Server); }
std::string archiveKindName(const ::testing::TestParamInfo<ArchiveKind>& info);

// The archive of a fixture: the test's parameter when it runs on both, the one its
// `kArchive` names when it has one, else the file.
template <class Base>
ArchiveKind archiveOf() {
  if constexpr (std::is_base_of_v<::testing::WithParamInterface<ArchiveKind>, Base>)
    return Base::GetParam();
  else if constexpr (requires { Base::kArchive; })
    return Base::kArchive;
  else
    return ArchiveKind::File;
}

class TestArchive {
 public:
  // Makes the application object if needed, then the folder and the archive file.
  TestArchive();
  explicit TestArchive(ArchiveKind kind);
  ~TestArchive();

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

  ArchiveKind kind() const { return kind_; }
  bool onServer() const { return kind_ == ArchiveKind::Server; }
  // The server kind's server; null for the file.
  TestServer* server() { return server_.get(); }

  DeskContext& context() { return context_; }
  QSqlDatabase db() const { return context_.db; }
  Archive& archive() { return *archive_; }
  const QString& programFolder() const { return context_.paths.programFolder; }
  // The test's own root, holding the program folder and the folders it plants.
  QString root() const { return dir_.path(); }
  // A folder of that name in the root beside the program folder, made if missing.
  QString folder(const QString& name) const;

  // Another program's lock is waited for 50 ms, not seconds (the archive is opened again).
  void waitBriefly();
  // Another open connection to the same archive, as another program or desk has it;
  // closed at the end.
  QSqlDatabase secondConnection();

  // The server kind's desk connection made again through `host` and `port` (a proxy
  // before the server, say) in place of the server's own, its service with `lines` too:
  // every statement of the desk, and of the helpers below, goes that way from now on.
  bool connectThrough(const QString& host, int port, const QStringList& lines = {});
  // The server kind's desk connection made again through a proxy that cuts it at a COMMIT
  // when armed, before the test's server or the one at `serverFolder` and `serverPort` (a
  // server of the test's own); null, with the test failed, when the proxy or the connection
  // could not be made.
  std::unique_ptr<CommitCutProxy> connectThroughCommitCut();
  std::unique_ptr<CommitCutProxy> connectThroughCommitCut(const QString& serverFolder, int serverPort);
  // The same through a network that goes silent when told, with the short bounds
  // (SilentNetwork.h).
  std::unique_ptr<SilentNetwork> connectThroughSilentNetwork();

  // Small fixture helpers: a statement with positional values (fails the test on
  // error; without values on the server it runs unprepared, as its structure statements
  // must), the first column of the first row, the row count of a table.
  bool exec(const QString& sql, const QVariantList& values = {});
  QVariant value(const QString& sql, const QVariantList& values = {});
  int count(const QString& table);
  // `count` documents with 200-character paths and numbered protocols, spread in
  // turn over supplies 1 to `supplies`: enough rows to fill several pages.
  void addDocuments(int count, int supplies = 1);
  // After rows written with keys of their own: the server's key counters moved past
  // them, as a restore moves them (the file's keys follow its rows by themselves).
  void moveKeysPastRows();

  RecordingMessages messages;
  RecordingShell shell;
  EnteSettings ente;

 private:
  bool makeFile();
  bool makeOnServer();
  bool connectByService(const QString& service);
  void setUpContext();

  ArchiveKind kind_ = ArchiveKind::File;
  QTemporaryDir dir_;
  std::unique_ptr<TestServer> server_;
  std::unique_ptr<Archive> archive_;
  std::unique_ptr<ArchiveTables> tables_;
  DeskContext context_;
  QString error_;
  QString secondName_;
};

}  // namespace pelorin::test

namespace pelorin {
// Test names and failures name the archive.
inline void PrintTo(ArchiveKind kind, std::ostream* out) {
  *out << (kind == ArchiveKind::Server ? "Server" : "File");
}
}  // namespace pelorin
