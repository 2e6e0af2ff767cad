#pragma once
// A fresh program folder in a temporary folder, with dati/archivio.db made from the
// archive structure script and opened, and a DeskContext over it whose message
// boxes and shell are the recording doubles (its tables open with repair, none held).
//
//   pelorin::test::TestArchive t;
//   ASSERT_TRUE(t.ok()) << t.error();
//   SomeService s(t.context());
//   t.messages.answer(true);

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include "desk/core/Archive.h"
#include "desk/core/ArchiveTables.h"
#include "desk/core/DeskContext.h"
#include "desk/core/EnteSettings.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"
#include "support/TestApp.h"

namespace pelorin::test {

class TestArchive {
 public:
  // Makes the application object if needed, then the folder and the archive.
  TestArchive();
  ~TestArchive();

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

  DeskContext& context() { return context_; }
  QSqlDatabase db() const { return context_.db; }
  Archive& archive() { return *archive_; }
  const QString& programFolder() const { return context_.paths.programFolder; }

  // Small fixture helpers: a statement with positional values (fails the test on
  // error), the first column of the first row, the row count of a table.
  bool exec(const QString& sql, const QVariantList& values = {});
  QVariant value(const QString& sql, const QVariantList& values = {});
  int count(const QString& table);

  RecordingMessages messages;
  RecordingShell shell;
  EnteSettings ente;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Archive> archive_;
  std::unique_ptr<ArchiveTables> tables_;
  DeskContext context_;
  QString error_;
};

}  // namespace pelorin::test
