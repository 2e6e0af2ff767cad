#pragma once
// Another program reading the archive inside a transaction of its own, for as long as
// it lives: a commit of the desk waits for it and, after the archive's wait, gives up
// (SQLite's "busy"), so the desk's write is not done. A test shortens the wait first
// (TestArchive::waitBriefly).

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

#include "desk/core/archive/ArchiveTransaction.h"

namespace pelorin::test {

class ReadingProgram {
 public:
  explicit ReadingProgram(const QString& archiveFile)
      : name_(QStringLiteral("reading-program-%1").arg(serial().fetchAndAddRelaxed(1))) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(archiveFile);
    if (!db.open()) return;
    reading_ = std::make_unique<ArchiveTransaction>(db);
    QSqlQuery read(db);
    ok_ = reading_->begin() && read.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && read.next();
  }
  ~ReadingProgram() {
    reading_.reset();
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
  }
  ReadingProgram(const ReadingProgram&) = delete;
  ReadingProgram& operator=(const ReadingProgram&) = delete;

  bool ok() const { return ok_; }

 private:
  static QAtomicInt& serial() {
    static QAtomicInt next;
    return next;
  }
  QString name_;
  std::unique_ptr<ArchiveTransaction> reading_;
  bool ok_ = false;
};

}  // namespace pelorin::test
