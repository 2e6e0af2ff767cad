#pragma once
// Accounts of this computer made for one test and removed at its end, as an office's
// clerks have: a group of the test's own and users in it, each with a home folder of its
// own in a temporary folder. Making them needs root, as the tests run here; otherwise
// (or without groupadd, useradd or setpriv) nothing is made and why() says why: the test
// skips with it.
//
//   ThrowAwayAccounts clerks(2);
//   if (!clerks.ok()) GTEST_SKIP() << clerks.why().toStdString();
//   DeskProcess desk(program, arguments, clerks.runAs(0));

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pelorin::test {

class ThrowAwayAccounts {
 public:
  explicit ThrowAwayAccounts(int users);
  ~ThrowAwayAccounts();
  ThrowAwayAccounts(const ThrowAwayAccounts&) = delete;
  ThrowAwayAccounts& operator=(const ThrowAwayAccounts&) = delete;

  bool ok() const { return why_.isEmpty(); }
  const QString& why() const { return why_; }

  const QString& group() const { return group_; }
  QString user(int i) const { return users_.value(i); }
  // The user's home folder, as the system's account names it.
  QString home(int i) const;
  // The program and arguments that run a program as user `i`, with its groups.
  QStringList runAs(int i) const;

 private:
  bool run(const QString& program, const QStringList& arguments);

  QTemporaryDir homes_;
  QString group_;
  QStringList users_;
  bool groupMade_ = false;
  QString why_;
};

}  // namespace pelorin::test
