// Two clerks' accounts of one group on one program folder that the group may write in
// (setgid, its files group-writable, as the README asks the administrator to lay it out),
// the archive on the test server: each clerk's desk is a process of its own run as that
// account with a umask that gives the group nothing. What the first made in the folder the
// second may write, and everything the desks made is the group's.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

#include "support/DeskProcess.h"
#include "support/Folders.h"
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

uid_t ownerOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

class SharedProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!clerks.ok()) GTEST_SKIP() << clerks.why().toStdString();
    const group* office = ::getgrnam(clerks.group().toLocal8Bit().constData());
    ASSERT_NE(office, nullptr);
    gid = office->gr_gid;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    ASSERT_TRUE(server.makeArchive());

    // The administrator's part: the folder the group's, setgid, what is in it group-writable;
    // the service in a file every account reads.
    ASSERT_TRUE(setMode(top.path(), 0755) && setMode(shared.path(), 0755));
    folder = top.filePath("PELORIN");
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
    services = shared.filePath("pg_service.conf");
    ASSERT_TRUE(QFile::copy(server.serviceFile(), services));
    ASSERT_TRUE(setMode(services, 0644));
    // The desks' processes take this umask with them: the group gets no write of its own.
    strict.emplace(022);
  }

  // Clerk `i`'s desk on the folder, ready or the test failed.
  std::unique_ptr<DeskProcess> desk(int i) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGSERVICEFILE", services);
    env.insert("HOME", clerks.home(i));
    auto started = std::make_unique<DeskProcess>(QStringLiteral(DESK_START_CHILD), QStringList{folder},
                                                 clerks.runAs(i), env);
    EXPECT_TRUE(started->ready()) << started->output().toStdString();
    EXPECT_FALSE(started->output().contains("box:")) << "told at start: " << started->output().toStdString();
    return started;
  }
  // Until the server has ended every desk's session: a killed desk's holds nothing then.
  bool noDeskConnected() {
    for (int tries = 0; tries < 200; ++tries) {
      if (server
              .value("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                     "pid <> pg_backend_pid() AND backend_type = 'client backend'")
              .toInt() == 0)
        return true;
      QThread::msleep(50);
    }
    return false;
  }
  uid_t uidOf(int i) const {
    const passwd* account = ::getpwnam(clerks.user(i).toLocal8Bit().constData());
    return account ? account->pw_uid : uid_t(-1);
  }

  ThrowAwayAccounts clerks{2};
  gid_t gid = 0;
  TestServer server;
  QTemporaryDir top, shared;
  QString folder, services;
  std::optional<ScopedUmask> strict;
};

TEST_F(SharedProgramFolder, TwoClerksOfOneGroupWriteWhatEachOthersDesksMade) {
  // Each clerk's supply, where both may read it.
  QStringList supplies;
  for (const QString& stun : {QStringLiteral("H501_202301"), QStringLiteral("H501_202302")}) {
    const QString at = shared.filePath(stun);
    SupplyShape shape;
    shape.stun = stun;
    ASSERT_TRUE(QDir().mkpath(at) && SupplyBuilder::write(at, stun, SupplyBuilder(shape).files()));
    supplies << at;
  }

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(clerks.user(i).toStdString());
    const std::unique_ptr<DeskProcess> started = desk(i);
    const QString imported = started->act("importa " + supplies[i].toUtf8());
    EXPECT_TRUE(imported.contains(kImported)) << imported.toStdString();
    EXPECT_EQ(started->end(), 0) << started->output().toStdString();
  }

  EXPECT_EQ(server.value("SELECT string_agg(STUN, ' ' ORDER BY STUN) FROM PACCHETTI").toString(),
            "H501_202301 H501_202302");
  EXPECT_TRUE(QFileInfo::exists(folder + "/FORNITURE/H501_202302"));
  EXPECT_EQ(notShared(folder, gid).join(u'\n').toStdString(), "");
}

// Each kind of work one clerk's desk does in the folder, and the other's after it: a
// transmission's file written again, a backup replaced, the work of a backup killed on its
// way cleaned up at the other's start. Where the first holds, what it has made so far (the
// transmission's and the backup's work folders) is the group's already. The log and the
// settings, which every desk writes, end the second's to write.
TEST_F(SharedProgramFolder, WhatOneClerksDeskMadeOfEachKindTheOthersDeskWritesAgain) {
  // A document to send, with an attachment that its transmission's file carries beside it.
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN, DOC_PERIODO_RIF) VALUES (?, ?)"),
                          {QStringLiteral("H501_202301"), QStringLiteral("01/2023")}));
  ASSERT_TRUE(server.exec(
      QStringLiteral("INSERT INTO ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO, DA_INVIARE) "
                     "SELECT 1, ID_PACCHETTO, 'P1', 'DI', 'S' FROM PACCHETTI")));
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO ESITOFAB (ID_ORVEL, FOGLIO, NUMERO, ALLEGATO, "
                                         "TIPO_ALLEGATO) VALUES (1, '1', '2', ?, 'PDF')"),
                          {QByteArray("%PDF-1.4 allegato")}));
  const QByteArray zip = QDir(folder).filePath("Salvataggi/PELORIN.ZIP").toUtf8();
  const struct {
    const char* kind;
    QList<QByteArray> first;  // one that holds ("...-ferma") is looked at there
    bool killed;              // the first's desk killed where it holds
    QList<QByteArray> second;
    QString made;  // what the second's work leaves, its own
  } kinds[] = {
      {"a transmission", {"trasmetti-ferma"}, false, {"riscrivi 1"}, "trasmissioni/H501_0001.zip"},
      {"a backup killed on its way",
       {"rispondi si", "salva-ferma " + zip},
       true,
       {"salva " + zip},
       "Salvataggi/PELORIN.ZIP"},
      {"a backup",
       {"rispondi si", "salva " + zip},
       false,
       {"rispondi si", "salva " + zip},
       "Salvataggi/PELORIN.ZIP"},
  };
  int starts = 0;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    {
      const std::unique_ptr<DeskProcess> first = desk(0);
      ++starts;
      for (const QByteArray& action : k.first) {
        if (!action.contains("-ferma")) {
          EXPECT_FALSE(first->act(action).isEmpty()) << first->output().toStdString();
          continue;
        }
        first->tell(action);
        ASSERT_TRUE(first->says("fermo")) << first->output().toStdString();
        EXPECT_EQ(notShared(folder, gid).join(u'\n').toStdString(), "") << "while held";
        if (k.killed) {
          first->kill();
          ASSERT_TRUE(noDeskConnected()) << "the killed desk's session stays";
          break;
        }
        EXPECT_FALSE(first->act("avanti").isEmpty()) << first->output().toStdString();
      }
      if (!k.killed) {
        EXPECT_EQ(first->end(), 0) << first->output().toStdString();
      }
    }
    const std::unique_ptr<DeskProcess> second = desk(1);
    ++starts;
    for (const QByteArray& action : k.second) {
      const QString told = second->act(action);
      EXPECT_FALSE(told.isEmpty() || told.contains("Impossibile") || told.contains("Errore"))
          << told.toStdString();
    }
    EXPECT_EQ(second->end(), 0) << second->output().toStdString();
    EXPECT_EQ(ownerOf(QDir(folder).filePath(k.made)), uidOf(1));
    // Nothing left of the first's work: its work folders, in the folder or in trasmissioni/.
    EXPECT_EQ(
        QDir(folder).entryList({".salvataggio-*"}, QDir::AllEntries | QDir::Hidden).join(u' ').toStdString(),
        "");
    EXPECT_EQ(
        QDir(folder + "/trasmissioni").entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(u' ').toStdString(),
        "");
    EXPECT_EQ(notShared(folder, gid).join(u'\n').toStdString(), "");
  }
  // Every desk's start is in the one log, and the settings are the last desk's.
  QFile log(folder + "/pelorin.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()).count("Avvio del programma"), starts);
  EXPECT_EQ(ownerOf(folder + "/PELORIN.INI"), uidOf(1));
}

}  // namespace
}  // namespace pelorin::test
