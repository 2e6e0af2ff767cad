// Two clerks' accounts of one group on one program folder that the group may write in
// (setgid, its files group-writable, as the README asks the administrator to lay it out),
// the archive on the test server: each clerk's desk, a process of its own run as that
// account with a umask that gives the group nothing, imports a supply; what the first made
// in the folder the second may write, and everything the desks made is the group's.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>

#include "support/DeskProcess.h"
#include "support/SupplyBuilder.h"
#include "support/TestServer.h"
#include "support/ThrowAwayAccounts.h"

namespace pelorin::test {
namespace {

const QString kImported = QStringLiteral("box: Procedura di lettura terminata");

bool setMode(const QString& path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// What is not the group's to write below `folder`: "<path> <mode> <group>", one an entry.
QStringList notShared(const QString& folder, gid_t group) {
  QStringList found;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
    const mode_t wanted = S_ISDIR(st.st_mode) ? S_IRWXG : S_IRGRP | S_IWGRP;
    if ((st.st_mode & wanted) != wanted || st.st_gid != group)
      found << QStringLiteral("%1 %2 %3").arg(path).arg(st.st_mode & 07777, 0, 8).arg(st.st_gid);
  }
  return found;
}

TEST(SharedProgramFolder, TwoClerksOfOneGroupWriteWhatEachOthersDesksMade) {
  ThrowAwayAccounts clerks(2);
  if (!clerks.ok()) GTEST_SKIP() << clerks.why().toStdString();
  const group* office = ::getgrnam(clerks.group().toLocal8Bit().constData());
  ASSERT_NE(office, nullptr);
  const gid_t gid = office->gr_gid;
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  ASSERT_TRUE(server.makeArchive());

  // The administrator's part: the folder the group's, setgid, what is in it group-writable;
  // the service in a file every account reads.
  QTemporaryDir top, shared;
  ASSERT_TRUE(setMode(top.path(), 0755) && setMode(shared.path(), 0755));
  const QString folder = top.filePath("PELORIN");
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    QFile ini(folder + "/PELORIN.INI");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ENTE]\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n[ARCHIVIO]\r\nSERVIZIO=" +
              TestServer::service().toUtf8() + "\r\n");
  }
  for (const QString& path : {folder, folder + "/PELORIN.INI"})
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, gid), 0) << path.toStdString();
  ASSERT_TRUE(setMode(folder, 02775) && setMode(folder + "/PELORIN.INI", 0664));
  const QString services = shared.filePath("pg_service.conf");
  ASSERT_TRUE(QFile::copy(server.serviceFile(), services));
  ASSERT_TRUE(setMode(services, 0644));

  // Each clerk's supply, where both may read it.
  QStringList supplies;
  for (const QString& stun : {QStringLiteral("H501_202301"), QStringLiteral("H501_202302")}) {
    const QString at = shared.filePath(stun);
    SupplyShape shape;
    shape.stun = stun;
    ASSERT_TRUE(QDir().mkpath(at) && SupplyBuilder::write(at, stun, SupplyBuilder(shape).files()));
    supplies << at;
  }

  // The desks' processes take this umask with them: the group gets no write of its own.
  const mode_t umaskBefore = ::umask(022);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(clerks.user(i).toStdString());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGSERVICEFILE", services);
    env.insert("HOME", clerks.home(i));
    DeskProcess desk(QStringLiteral(DESK_START_CHILD), {folder}, clerks.runAs(i), env);
    ASSERT_TRUE(desk.ready()) << desk.output().toStdString();
    EXPECT_FALSE(desk.output().contains("box:")) << "told at start: " << desk.output().toStdString();
    const QString imported = desk.act("importa " + supplies[i].toUtf8());
    EXPECT_TRUE(imported.contains(kImported)) << imported.toStdString();
    EXPECT_EQ(desk.end(), 0) << desk.output().toStdString();
  }
  ::umask(umaskBefore);

  EXPECT_EQ(server.value("SELECT string_agg(STUN, ' ' ORDER BY STUN) FROM PACCHETTI").toString(),
            "H501_202301 H501_202302");
  EXPECT_TRUE(QFileInfo::exists(folder + "/FORNITURE/H501_202302"));
  EXPECT_EQ(notShared(folder, gid).join(u'\n').toStdString(), "");
}

}  // namespace
}  // namespace pelorin::test
