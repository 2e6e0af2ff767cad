/*
 * Runs a throwaway PostgreSQL cluster in a temporary folder. The constructor finds the server's
 * programs, may mount a small disk for the write-ahead log, hands the folders to the server's user
 * under root, runs initdb and starts the server. Every server program goes through run(), which
 * switches to that user under root and keeps the merged output as error_. Each question opens a
 * connection of its own under a new name and removes it afterwards. value() asks the database that
 * makeArchive or makeEmptyDatabase named, so one of them comes first.
 */
#include "support/OwnServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include "support/SmallDisk.h"
#include "support/TestServer.h"

namespace pelorin::test {

namespace {

// The server refuses to run as root: there it runs as the user the package made, which
// owns its folders.
const char* kOwner = "postgres";

bool asRoot() { return ::geteuid() == 0; }

// Without root the current user made the folders and already owns them, so this succeeds; as root
// it fails when the user is unknown or chown fails.
bool giveToOwner(const QString& path) {
  if (!asRoot()) return true;
  const passwd* owner = ::getpwnam(kOwner);
  return owner && ::chown(QFile::encodeName(path).constData(), owner->pw_uid, owner->pw_gid) == 0;
}

}  // namespace

OwnServer::OwnServer(const QStringList& settings, qint64 walDiskBytes) : settings_(settings) {
  // The same server version as the run's test server (test-archive-server.sh).
  bin_ = qEnvironmentVariable("PELORIN_PG_BINDIR");
  // Without the variable, pg_config's --bindir output is used; a pg_config that does not finish
  // within 30 s leaves bin_ empty and construction fails.
  if (bin_.isEmpty()) {
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    bin_ = config.waitForFinished(30000) ? QString::fromLocal8Bit(config.readAll()).trimmed() : QString();
  }
  if (bin_.isEmpty() || !dir_.isValid()) {
    error_ = QStringLiteral("no pg_config or no temporary folder");
    ADD_FAILURE() << error_.toStdString();
    return;
  }
  const QString walFolder = dir_.filePath(QStringLiteral("wal-disk"));
  // Only a positive size mounts a disk; a refused mount sets walDiskRefused_ and returns without
  // ADD_FAILURE, letting the test read walDiskRefused() instead of failing.
  if (walDiskBytes > 0) {
    walDisk_ = std::make_unique<SmallDisk>(walFolder, walDiskBytes);
    if (!walDisk_->ok()) {
      walDiskRefused_ = true;
      error_ = walDisk_->why();
      return;
    }
  }
  // The socket folder is made before it is handed over; the log's folder is handed over only when
  // a disk was mounted there.
  if (!QDir().mkpath(socketFolder()) || !giveToOwner(dir_.path()) || !giveToOwner(socketFolder()) ||
      (walDisk_ && !giveToOwner(walFolder))) {
    error_ = QStringLiteral("the server's folders could not be given to %1").arg(QLatin1String(kOwner));
    ADD_FAILURE() << error_.toStdString();
    return;
  }
  // With trust, the pelorin superuser gets in with no password, as ask() and accepting() connect
  // without one.
  QStringList init{QStringLiteral("-D"),       dir_.filePath(QStringLiteral("data")),
                   QStringLiteral("-U"),       QStringLiteral("pelorin"),
                   QStringLiteral("-A"),       QStringLiteral("trust"),
                   QStringLiteral("-E"),       QStringLiteral("UTF8"),
                   QStringLiteral("--locale"), QStringLiteral("it_IT.UTF-8"),
                   QStringLiteral("--no-sync")};
  // The log goes under wal/ on the mounted disk, the path freeWalDisk and walAtNewSegment use, in
  // segments of 1 MB.
  if (walDisk_)
    init << QStringLiteral("--waldir") << walFolder + QStringLiteral("/wal")
         << QStringLiteral("--wal-segsize=1");
  // start() runs only after initdb succeeds; either failing leaves error_ set, so ok() is false.
  if (run(bin_ + QStringLiteral("/initdb"), init)) start();
  if (!ok()) ADD_FAILURE() << error_.toStdString();
}

// Writes a file named pieno that leaves 0 bytes free; false when no disk was mounted.
bool OwnServer::fillWalDisk() { return walDisk_ && walDisk_->fillLeaving(QStringLiteral("pieno"), 0); }

bool OwnServer::freeWalDisk() {
  // Removes the same file fillWalDisk wrote, giving its room back.
  return walDisk_ && QFile::remove(dir_.filePath(QStringLiteral("wal-disk/pieno")));
}

// A switch is a no-op on a log unchanged since the last one: a transaction's commit is written
// first, and the switch after it is the log's last record.
bool OwnServer::walAtNewSegment() {
  if (!walDisk_) return false;
  const QDir wal(dir_.filePath(QStringLiteral("wal-disk/wal")));
  // Each round asks for the segment of the byte just past the insert position; a missing file
  // means the log already stands before a fresh segment. Otherwise taking a transaction id writes
  // a record, so the switch after it is not a no-op. After 64 rounds it gives up.
  for (int i = 0; i < 64; ++i) {
    const QString segment =
        ask(database_, QStringLiteral("SELECT pg_walfile_name(pg_current_wal_insert_lsn() + 1)")).toString();
    // An empty name means ask() failed and has already reported it.
    if (segment.isEmpty()) return false;
    if (!wal.exists(segment)) return true;
    ask(database_, QStringLiteral("SELECT pg_current_xact_id()"));
    ask(database_, QStringLiteral("SELECT pg_switch_wal()"));
  }
  return false;
}

// The server is stopped in the destructor's body, before members go, so the SmallDisk and then the
// temporary folder are removed only once it is down.
OwnServer::~OwnServer() {
  run(bin_ + QStringLiteral("/pg_ctl"),
      {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
       QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool OwnServer::run(const QString& program, const QStringList& arguments, int waitMs) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The server refuses root, so under root the program runs as its owner through runuser -u
  // postgres --.
  if (asRoot())
    p.start(
        QStringLiteral("runuser"),
        QStringList{QStringLiteral("-u"), QLatin1String(kOwner), QStringLiteral("--"), program} + arguments);
  else
    p.start(program, arguments);
  // A timeout, an abnormal exit or a nonzero code all fail; error_ then holds the program's path
  // and its merged output.
  if (p.waitForFinished(waitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  error_ = QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(p.readAll()));
  return false;
}

bool OwnServer::start() {
  const QString data = dir_.filePath(QStringLiteral("data"));
  // A server stopped by a crash goes once its last process has ended.
  for (QDeadlineTimer gone(60000); QFile::exists(data + QStringLiteral("/postmaster.pid"));) {
    const QString pid = [&] {
      QFile file(data + QStringLiteral("/postmaster.pid"));
      return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).trimmed() : QString();
    }();
    if (pid.isEmpty() || !QFile::exists(QStringLiteral("/proc/") + pid) || gone.hasExpired()) break;
    QThread::msleep(50);
  }
  // No TCP address is listened on; the fixed port only names the socket file inside this server's
  // own socket folder.
  QStringList options{
      QStringLiteral("-p %1 -k %2 -c listen_addresses='' -c fsync=off").arg(port()).arg(socketFolder())};
  // Each setting becomes its own -c option inside the single -o string given to pg_ctl.
  for (const QString& setting : std::as_const(settings_)) options << QStringLiteral("-c ") + setting;
  // Cleared first, so a successful restart makes ok() true again after an earlier failure.
  error_.clear();
  return run(bin_ + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")),
              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
              options.join(u' '), QStringLiteral("start")});
}

qint64 OwnServer::walWriter() {
  // Asked on the postgres database, which exists before makeArchive.
  return ask(QStringLiteral("postgres"),
             QStringLiteral("SELECT pid FROM pg_stat_activity WHERE backend_type = 'walwriter'"))
      .toLongLong();
}

bool OwnServer::holdWalWriter() {
  const qint64 pid = walWriter();
  // SIGSTOP freezes the writer without ending it.
  return pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0;
}

// The log writer, held or not, is killed without a word: it writes nothing more. Told to
// stop at once first, the server goes; else it takes its writer's death for a crash.
bool OwnServer::crash(Crash how) {
  const qint64 writer = walWriter();
  if (writer <= 0) return false;
  if (how == Crash::Whole) {
    QFile pidFile(dir_.filePath(QStringLiteral("data/postmaster.pid")));
    const qint64 postmaster = pidFile.open(QIODevice::ReadOnly)
                                  ? QString::fromLatin1(pidFile.readLine()).trimmed().toLongLong()
                                  : 0;
    if (postmaster <= 0 || ::kill(pid_t(postmaster), SIGQUIT) != 0) return false;
  }
  if (::kill(pid_t(writer), SIGKILL) != 0) return false;
  // OneProcess: the server comes back by itself, so success means a session is let in within 60 s;
  // Whole instead waits until postmaster.pid is gone.
  if (how == Crash::OneProcess) return accepting(60000);
  for (QDeadlineTimer gone(60000); QFile::exists(dir_.filePath(QStringLiteral("data/postmaster.pid")));) {
    if (gone.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

// Tried quietly till it lets a session in: a server recovering refuses them meanwhile.
bool OwnServer::accepting(int waitMs) {
  // The object's address keeps this connection name apart from other OwnServers'.
  const QString name = QStringLiteral("own-server-%1-ready").arg(reinterpret_cast<quintptr>(this));
  bool ready = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(socketFolder());
    db.setPort(port());
    db.setUserName(QStringLiteral("pelorin"));
    db.setDatabaseName(QStringLiteral("postgres"));
    // Each try sleeps first and closes after; a refused open or failed query tries again until
    // waitMs runs out.
    for (QDeadlineTimer deadline(waitMs); !ready && !deadline.hasExpired();) {
      QThread::msleep(50);
      ready = db.open() && QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
      db.close();
    }
  }
  // Removed only after `db` has left its scope, so no handle to the connection is still alive.
  QSqlDatabase::removeDatabase(name);
  return ready;
}

bool OwnServer::stop() {
  return run(bin_ + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
              QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

// A connection of its own for each question, so that the server may be stopped from any
// thread meanwhile.
QVariant OwnServer::ask(const QString& database, const QString& sql) {
  // asked_ makes each name new, so a question never reuses an earlier question's connection.
  const QString name = QStringLiteral("own-server-%1-%2").arg(reinterpret_cast<quintptr>(this)).arg(++asked_);
  QVariant answer;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(socketFolder());
    db.setPort(port());
    db.setUserName(QStringLiteral("pelorin"));
    db.setDatabaseName(database);
    QSqlQuery q(db);
    if (!db.open())
      ADD_FAILURE() << "own server: " << db.lastError().text().toStdString();
    else if (!q.exec(sql))
      ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    else
      answer = q.next() ? q.value(0) : QVariant(true);
    // The query is dropped before the close and removal, so nothing still uses the connection.
    q = QSqlQuery();
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return answer;
}

bool OwnServer::makeArchive(TestServer& like) {
  // The database is made from template0 under like's name; on failure database_ is left unchanged.
  if (!ask(QStringLiteral("postgres"),
           QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(like.databaseName()))
           .isValid())
    return false;
  database_ = like.databaseName();
  const QString name = QStringLiteral("own-server-%1-archive").arg(reinterpret_cast<quintptr>(this));
  bool made = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(socketFolder());
    db.setPort(port());
    db.setUserName(QStringLiteral("pelorin"));
    db.setDatabaseName(database_);
    // makeServerArchive builds the tables and like's municipalities on this fresh connection.
    if (!db.open())
      ADD_FAILURE() << "own server: " << db.lastError().text().toStdString();
    else
      made = makeServerArchive(db, like.comuniList());
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return made;
}

// As makeArchive, but the database is left without tables.
bool OwnServer::makeEmptyDatabase(TestServer& like) {
  if (!ask(QStringLiteral("postgres"),
           QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(like.databaseName()))
           .isValid())
    return false;
  database_ = like.databaseName();
  return true;
}

// database_ is set only by makeArchive or makeEmptyDatabase.
QVariant OwnServer::value(const QString& sql) { return ask(database_, sql); }

}  // namespace pelorin::test
