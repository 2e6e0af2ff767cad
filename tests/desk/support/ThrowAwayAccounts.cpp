/*
 * Makes a group and some users on this computer for one test and removes them when the object
 * goes, keeping in why_ the reason it stopped making them. The constructor goes in order: it
 * checks for root and the tools, opens up the homes' folder, and derives every name from the
 * process id. It then clears accounts of those names, adds the group, and adds each user with its
 * home. run records a failing tool's output in why_, while quietly ignores any result. The
 * destructor removes only the users listed and the group only once groupadd succeeded.
 */
#include "support/ThrowAwayAccounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::test {

namespace {

// For what may be missing (an account a killed test program left, or not).
void quietly(const QString& program, const QStringList& arguments) {
  // Output goes to the null device and the exit result is never read, so a missing account costs
  // nothing; it waits at most 60 seconds.
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(program, arguments);
  p.waitForFinished(60000);
}

}  // namespace

ThrowAwayAccounts::ThrowAwayAccounts(int users) {
  // Without root nothing is made, why_ is set and ok() turns false.
  if (::geteuid() != 0) {
    why_ = QStringLiteral("accounts of the computer can be made only as root");
    return;
  }
  for (const char* tool : {"/usr/sbin/groupadd", "/usr/sbin/useradd", "/usr/sbin/userdel",
                           "/usr/sbin/groupdel", "/usr/bin/setpriv"})
    if (!QFileInfo::exists(QString::fromLatin1(tool))) {
      why_ = QStringLiteral("%1 missing").arg(QString::fromLatin1(tool));
      return;
    }
  // The homes lie below a folder every account may pass through.
  if (!homes_.isValid() || ::chmod(QFile::encodeName(homes_.path()).constData(), 0755) != 0) {
    why_ = QStringLiteral("no temporary folder for the homes");
    return;
  }
  // The process's own names: parallel test programs never meet, and names left by a killed
  // one are taken back by the next that gets its number.
  const QString stem = QStringLiteral("plt%1").arg(QCoreApplication::applicationPid());
  // With pid 4242 the group is "plt4242g" and the users "plt4242u0", "plt4242u1" and so on.
  group_ = stem + QStringLiteral("g");
  const auto userName = [&](int i) { return stem + QStringLiteral("u%1").arg(i); };
  // Users are removed before the group, because groupdel refuses a group that is still some user's
  // primary group.
  for (int i = 0; i < users; ++i) quietly(QStringLiteral("/usr/sbin/userdel"), {userName(i)});
  quietly(QStringLiteral("/usr/sbin/groupdel"), {group_});
  if (!run(QStringLiteral("/usr/sbin/groupadd"), {group_})) return;
  // Set only after groupadd succeeded, so the destructor removes only a group this object made.
  groupMade_ = true;
  for (int i = 0; i < users; ++i) {
    const QString name = userName(i);
    const QString home = homes_.filePath(name);
    // -M creates no home (mkpath made it), -N makes no group of the user's name, and -g puts the
    // user in the test's group.
    if (!QDir().mkpath(home) ||
        !run(QStringLiteral("/usr/sbin/useradd"),
             {QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-g"), group_, QStringLiteral("-d"),
              home, QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"), name}))
      return;
    // The user is listed before chown, so the destructor removes it even when chown fails.
    users_ << name;
    if (!run(QStringLiteral("/usr/bin/chown"), {name + u':' + group_, home})) return;
  }
}

ThrowAwayAccounts::~ThrowAwayAccounts() {
  for (const QString& name : std::as_const(users_)) quietly(QStringLiteral("/usr/sbin/userdel"), {name});
  if (groupMade_) quietly(QStringLiteral("/usr/sbin/groupdel"), {group_});
}

// Success needs all three: the tool finished within 60 seconds, exited normally, and exited with
// code 0.
bool ThrowAwayAccounts::run(const QString& program, const QStringList& arguments) {
  QProcess p;
  // Merging stdout into stderr's channel lets one readAll collect either text for why_.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  // For example "/usr/sbin/groupadd plt4242g: <tool's text>"; a later failure overwrites an
  // earlier one.
  why_ = QStringLiteral("%1 %2: %3")
             .arg(program, arguments.join(u' '), QString::fromLocal8Bit(p.readAll()).trimmed());
  return false;
}

QString ThrowAwayAccounts::home(int i) const { return homes_.filePath(user(i)); }

// setpriv sets the real and effective user and group ids and loads the user's groups; "--" ends
// its options, so the caller appends the program and its arguments.
QStringList ThrowAwayAccounts::runAs(int i) const {
  return {QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--reuid=") + user(i),
          QStringLiteral("--regid=") + group_, QStringLiteral("--init-groups"), QStringLiteral("--")};
}

}  // namespace pelorin::test
