// Backup and restore with the archive on a server: the same backup zip either way, so a
// backup of the server restores into an archive file and one of the file onto the server;
// the server's rows a restore replaces kept as a backup zip of their own, restorable, a
// bounded number of them; a restore the server refuses half way leaves it as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <zip.h>

#include <algorithm>

#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ServerSettings.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/context/ProgramLog.h"
#include "support/ArchiveRows.h"
#include "support/CrashAtCommit.h"
#include "support/Folders.h"
#include "support/TestArchive.h"
#include "support/TestServer.h"

// Texts shown as texts when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using pelorin::BackupReport;
using pelorin::BackupSettings;
using pelorin::test::ArchiveContent;
using pelorin::test::archiveContent;
using pelorin::test::plantEveryKind;
using pelorin::test::readAll;
using pelorin::test::sameRows;
using pelorin::test::TestArchive;
using pelorin::test::TestServer;

namespace {

QStringList zipNames(const QString& path) {
  QStringList names;
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  if (!z) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
    names << QString::fromUtf8(zip_get_name(z, i, 0));
  zip_discard(z);
  return names;
}

struct Logged {
  QStringList lines;
  QList<int> percents;
  std::function<void(int)> atPercent;
  BackupReport report() {
    return {[this](const QString& l) { lines << l; },
            [this](int p) {
              percents << p;
              if (atPercent) atPercent(int(percents.size()));
            }};
  }
};

const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 30, 0));

class ServerBackupRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    ASSERT_TRUE(server.makeArchive());
    db = server.db();
    QDir(t.programFolder()).mkpath("Salvataggi");
    onServer = BackupSettings::forBackup(t.context().paths);
    onServer.archive = db;
    restoreOnServer = BackupSettings::forRestore(t.context().paths);
    restoreOnServer.archive = db;
  }
  QString salvataggi() { return QDir::cleanPath(t.context().paths.salvataggi()); }
  // A backup of the test's archive file holding `seed`'s rows.
  QString fileBackup(int seed, const QString& spoil = QString()) {
    plantEveryKind(t.db(), seed);
    if (!spoil.isEmpty()) t.exec(spoil);
    t.archive().close();
    const QString target = salvataggi() + QStringLiteral("/file-%1.ZIP").arg(seed);
    EXPECT_TRUE(pelorin::runBackup(BackupSettings::forBackup(t.context().paths), target, t.messages));
    EXPECT_TRUE(t.archive().open().ok);
    t.messages.clear();
    return target;
  }
  QStringList keptZips() {
    QStringList names = QDir(salvataggi())
                            .entryList(QDir::Files | QDir::Hidden)
                            .filter(QRegularExpression("^PELORIN_sostituito_[0-9]{14}(-[0-9]{2})?\\.ZIP$"));
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.chopped(4) < b.chopped(4); });
    return names;
  }
  // Work the jobs left behind: none, once they ended.
  QStringList workLeft() {
    return QDir(t.programFolder())
               .entryList({".salvataggio-*", ".ripristino-*"}, QDir::AllEntries | QDir::Hidden) +
           QDir(salvataggi()).entryList({"*.tmp*"}, QDir::AllEntries | QDir::Hidden);
  }

  TestArchive t;
  TestServer server;
  QSqlDatabase db;
  BackupSettings onServer;
  BackupSettings restoreOnServer;
};

}  // namespace

// The server's backup is the file's backup: one archivio.db, which the file's own restore
// puts in place with every row and key of the server.
TEST_F(ServerBackupRestore, AServerBackupRestoresIntoAnArchiveFile) {
  plantEveryKind(db);
  const ArchiveContent planted = archiveContent(db);
  const QString target = pelorin::backupTarget(onServer, QDate(2026, 12, 13), true);
  Logged logged;
  ASSERT_TRUE(pelorin::runBackup(onServer, target, t.messages, logged.report()))
      << t.messages.lastText().toStdString();
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.lastText(),
            "Salvataggio archivio eseguito con successo.\rTotale files archiviati: 1\r\r"
            "Archivio di salvataggio scaricato in:\r" +
                target);
  EXPECT_EQ(
      logged.lines,
      QStringList({"Lettura dell'archivio sul server...", "Inserimento file...archivio.db",
                   "Archivio di salvataggio salvato in:", target, "Salvataggio terminato con successo."}));
  EXPECT_EQ(logged.percents.first(), 0);
  EXPECT_EQ(logged.percents.last(), 100);
  EXPECT_TRUE(std::is_sorted(logged.percents.begin(), logged.percents.end()));
  EXPECT_EQ(zipNames(target), QStringList{"archivio.db"});
  EXPECT_EQ(workLeft(), QStringList());

  t.archive().close();
  t.messages.clear();
  ASSERT_TRUE(pelorin::runRestore(BackupSettings::forRestore(t.context().paths), target, t.messages))
      << t.messages.lastText().toStdString();
  ASSERT_TRUE(t.archive().open().ok);
  EXPECT_TRUE(sameRows(planted, archiveContent(t.db())));
}

// A file's backup restored onto the server: its rows there, the server's own kept first as
// a backup zip that the message names and that restores them in turn.
TEST_F(ServerBackupRestore, AFileBackupRestoresOntoTheServerKeepingItsRowsAsABackup) {
  const QString saved = fileBackup(1);
  const ArchiveContent fromFile = archiveContent(t.db());
  plantEveryKind(db);
  const ArchiveContent serverRows = archiveContent(db);

  Logged logged;
  ASSERT_TRUE(pelorin::runRestore(restoreOnServer, saved, t.messages, logged.report(), [] { return kNow; }))
      << t.messages.lastText().toStdString();
  EXPECT_TRUE(sameRows(fromFile, archiveContent(db)));
  const QString kept = salvataggi() + "/PELORIN_sostituito_20261215093000.ZIP";
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.lastText(),
            "Riristino archivio eseguito con successo.\rTotale files ripristinati: 1\r"
            "L'archivio sostituito è stato conservato come " +
                kept + ".");
  EXPECT_EQ(t.messages.boxes()[0].caption, "Ripristino Archivio");
  EXPECT_EQ(logged.lines.last(), "Ripristino avvenuto con successo.");
  EXPECT_EQ(logged.percents.last(), 100);
  EXPECT_TRUE(std::is_sorted(logged.percents.begin(), logged.percents.end()));
  EXPECT_EQ(zipNames(kept), QStringList{"archivio.db"});
  EXPECT_EQ(workLeft(), QStringList());

  // The kept rows come back from their zip; what they replace is kept in turn.
  t.messages.clear();
  ASSERT_TRUE(pelorin::runRestore(restoreOnServer, kept, t.messages, {}, [] { return kNow; }))
      << t.messages.lastText().toStdString();
  EXPECT_TRUE(sameRows(serverRows, archiveContent(db)));
  EXPECT_EQ(keptZips(), QStringList({"PELORIN_sostituito_20261215093000.ZIP",
                                     "PELORIN_sostituito_20261215093000-02.ZIP"}));
}

// A row the server refuses, met after other tables were replaced: the server keeps every
// row it had, the kept zip stays and is named, and the server's own words go to the log.
TEST_F(ServerBackupRestore, ARestoreTheServerRefusesHalfWayLeavesItsRowsAndTheKeptZip) {
  const struct {
    const char* what;
    const char* spoil;   // on the archive file before its backup
    const char* told;    // in the box
    const char* logged;  // in the log
  } cases[] = {
      {"a text where the server keeps a number", "UPDATE UIU SET SUPERFICIE = 'cento' WHERE ID_UIU = 5",
       "\rRipetere il ripristino; se il problema si ripete, scegliere un altro salvataggio o rivolgersi a "
       "chi gestisce il server dell'archivio.",
       "22P02"},
      // A file desk takes it; no repeat puts it onto the server: the table and what to do.
      {"a text holding a NUL byte", "UPDATE SOG SET DENOMINAZIONE = 'RO' || char(0) || 'MA' WHERE ID_SOG = 5",
       "\rNella tabella SOG del salvataggio il campo DENOMINAZIONE "
       "della riga 5 contiene un carattere nullo, che l'archivio sul server non ammette.\r",
       "carattere nullo nel campo SOG.DENOMINAZIONE della riga 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestArchive file;
    TestServer onto;
    ASSERT_TRUE(file.ok() && onto.ok() && onto.makeArchive());
    const pelorin::AppPaths& paths = file.context().paths;
    QDir(file.programFolder()).mkpath("Salvataggi");
    BackupSettings restore = BackupSettings::forRestore(paths);
    restore.archive = onto.db();
    plantEveryKind(file.db(), 1);
    file.exec(c.spoil);
    file.archive().close();
    const QString saved = QDir::cleanPath(paths.salvataggi()) + "/file.ZIP";
    ASSERT_TRUE(pelorin::runBackup(BackupSettings::forBackup(paths), saved, file.messages));
    file.messages.clear();
    plantEveryKind(onto.db());
    const ArchiveContent before = archiveContent(onto.db());

    EXPECT_FALSE(pelorin::runRestore(restore, saved, file.messages, {}, [] { return kNow; }));
    EXPECT_TRUE(sameRows(before, archiveContent(onto.connect())));
    const QString kept = QDir::cleanPath(paths.salvataggi()) + "/PELORIN_sostituito_20261215093000.ZIP";
    ASSERT_EQ(file.messages.boxes().size(), 1);
    EXPECT_EQ(file.messages.boxes()[0].kind, pelorin::test::RecordingMessages::Kind::Error);
    const QString text = file.messages.lastText();
    // One heading says it was not done; the cause follows as a sentence.
    EXPECT_TRUE(text.startsWith("Ripristino non eseguito: l'archivio corrente non è stato modificato.\r"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("non è riuscito")) << text.toStdString();
    EXPECT_TRUE(text.contains("\rI dati correnti sono conservati anche nel salvataggio " + kept + ".\r"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
    EXPECT_FALSE(text.contains(c.logged)) << text.toStdString();
    const QByteArray log = readAll(pelorin::ProgramLog::fileIn(file.programFolder()));
    EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();

    file.messages.clear();
    ASSERT_TRUE(pelorin::runRestore(restore, kept, file.messages)) << file.messages.lastText().toStdString();
    EXPECT_TRUE(sameRows(before, archiveContent(onto.db())));
  }
}

// The server crashes at the restore's COMMIT and another desk writes as soon as it is back.
// Held back, the restore is gone and its transaction's number the other desk's: the clerk is
// told that it is not certain, never that it was done, and where the rows it replaced are
// kept. Committed, the restore's own mark proves it: done.
TEST_F(ServerBackupRestore, ARestoreCutByAServerCrashIsTakenAsDoneOnlyOnProof) {
  using Commit = pelorin::test::CrashAtCommit::Commit;
  const QString saved = fileBackup(1);
  const ArchiveContent fromFile = archiveContent(t.db());
  for (const Commit commit : {Commit::HeldBack, Commit::Done}) {
    const bool held = commit == Commit::HeldBack;
    SCOPED_TRACE(held ? "the COMMIT held back" : "the server committed");
    TestArchive onto{pelorin::ArchiveKind::Server};
    pelorin::test::CrashAtCommit crash;
    ASSERT_TRUE(crash.makeArchive(*onto.server())) << crash.error().toStdString();
    ASSERT_TRUE(onto.connectThrough(crash.folder(), crash.port()));
    plantEveryKind(onto.db());
    const ArchiveContent before = archiveContent(onto.db());
    BackupSettings restore = restoreOnServer;
    restore.archive = onto.db();
    t.messages.clear();
    crash.arm(commit);
    EXPECT_EQ(pelorin::runRestore(restore, saved, t.messages, {}, [] { return kNow; }), !held);
    ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
    ASSERT_EQ(t.messages.boxes().size(), 1);
    const QString text = t.messages.lastText();
    const QString kept = salvataggi() + (held ? "/PELORIN_sostituito_20261215093000.ZIP"
                                              : "/PELORIN_sostituito_20261215093000-02.ZIP");
    if (held) {
      EXPECT_TRUE(
          text.startsWith("Il ripristino dal salvataggio " + saved +
                          " è stato inviato al server, ma la conferma non è arrivata: non è certo che "
                          "l'archivio sul server sia stato sostituito.\rIl collegamento con il server "))
          << text.toStdString();
      EXPECT_TRUE(
          text.contains(") si è interrotto.\rI dati che "
                        "c'erano prima sono conservati nel salvataggio " +
                        kept + "."))
          << text.toStdString();
    } else {
      EXPECT_TRUE(text.startsWith("Riristino archivio eseguito con successo.")) << text.toStdString();
    }
    EXPECT_TRUE(sameRows(held ? before : fromFile, archiveContent(onto.db())));
  }
}

// The zips of replaced rows are bounded, the oldest by their stamp going first, never the
// one the message names even when the clock was set back; other zips are not theirs.
TEST_F(ServerBackupRestore, KeptZipsAreBoundedOldestFirstNeverTheOneJustKept) {
  const QString saved = fileBackup(1);
  const QStringList ahead = {"PELORIN_sostituito_20271215093000.ZIP",
                             "PELORIN_sostituito_20271215093000-02.ZIP",
                             "PELORIN_sostituito_20271216080000.ZIP", "PELORIN_sostituito_20280101000000.ZIP",
                             "PELORIN_sostituito_20280102000000.ZIP"};
  const QStringList others = {"PELORIN_131226.ZIP", "PELORIN_sostituito_2027.ZIP",
                              "ALTRO_sostituito_20200101000000.ZIP"};
  for (const QString& name : ahead + others) {
    QFile f(salvataggi() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
  }
  ASSERT_EQ(pelorin::kReplacedArchivesKept, 5);
  ASSERT_TRUE(pelorin::runRestore(restoreOnServer, saved, t.messages, {}, [] { return kNow; }))
      << t.messages.lastText().toStdString();
  EXPECT_EQ(keptZips(),
            QStringList({"PELORIN_sostituito_20261215093000.ZIP", ahead[1], ahead[2], ahead[3], ahead[4]}));
  for (const QString& name : others)
    EXPECT_TRUE(QFile::exists(salvataggi() + "/" + name)) << name.toStdString();
}

// The connection lost while the rows are read: no zip, an earlier one of that name kept,
// no work left, the clerk told what failed and what to do.
TEST_F(ServerBackupRestore, AServerBackupThatLosesItsConnectionWritesNoZip) {
  plantEveryKind(db);
  const QString target = salvataggi() + "/PELORIN.ZIP";
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("il salvataggio di ieri");
  }
  QSqlQuery pid(db);
  ASSERT_TRUE(pid.exec("SELECT pg_backend_pid()") && pid.next());
  const qlonglong backend = pid.value(0).toLongLong();
  QSqlDatabase other = server.connect();
  Logged logged;
  // The second step of the bar comes once the copy has begun.
  logged.atPercent = [&](int step) {
    if (step == 2) QSqlQuery(other).exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
  };
  t.messages.answer(true);  // overwrite
  EXPECT_FALSE(pelorin::runBackup(onServer, target, t.messages, logged.report()));
  EXPECT_TRUE(t.messages.lastText().startsWith("Salvataggio non eseguito.\rImpossibile leggere l'archivio: "))
      << t.messages.lastText().toStdString();
  EXPECT_TRUE(
      t.messages.lastText().endsWith("\rRipetere l'operazione; se il problema si ripete, rivolgersi a chi "
                                     "gestisce il server."));
  EXPECT_EQ(readAll(target), "il salvataggio di ieri");
  EXPECT_EQ(workLeft(), QStringList());
  EXPECT_TRUE(
      readAll(pelorin::ProgramLog::fileIn(t.programFolder())).contains("Copia dell'archivio sul server"));
}

// A restore that cannot begin safely touches nothing and says why: another desk still runs
// (the log names its computer, for the clerk to find it), or the server's rows cannot be kept
// first.
TEST_F(ServerBackupRestore, ARestoreThatCannotBeginSafelyTouchesNothingAndSaysWhy) {
  const QString saved = t.programFolder() + "/file-1.ZIP";
  ASSERT_TRUE(QFile::rename(fileBackup(1), saved));
  plantEveryKind(db);
  const ArchiveContent before = archiveContent(db);
  const QString notDone =
      QString::fromUtf8("Ripristino non eseguito: l'archivio corrente non è stato modificato.\r");
  {
    QSqlDatabase other = server.connect();
    ASSERT_TRUE(pelorin::ArchiveLocks(other).holdArchive());
    EXPECT_FALSE(pelorin::runRestore(restoreOnServer, saved, t.messages, {}, [] { return kNow; }));
    EXPECT_EQ(
        t.messages.texts(),
        QStringList{notDone +
                    QString::fromUtf8("Il ripristino dei dati richiede che nessun altro usi l'archivio, ma "
                                      "l'archivio è in uso da un altro utente.\rChiedere agli altri utenti "
                                      "di chiudere il programma sui loro computer (i nomi dei computer sono "
                                      "nel file pelorin.log della cartella del programma), poi ripetere "
                                      "l'operazione.")});
    EXPECT_TRUE(readAll(pelorin::ProgramLog::fileIn(t.programFolder()))
                    .contains(QStringLiteral("(%1, local, ShareLock)").arg(pelorin::sessionName()).toUtf8()));
    other.close();
  }
  t.messages.clear();
  ASSERT_TRUE(QDir(salvataggi()).removeRecursively());
  ASSERT_TRUE(QFile(salvataggi()).open(QIODevice::WriteOnly));
  EXPECT_FALSE(pelorin::runRestore(restoreOnServer, saved, t.messages, {}, [] { return kNow; }));
  ASSERT_EQ(t.messages.texts().size(), 1);
  EXPECT_TRUE(t.messages.lastText().startsWith(
      notDone +
      QString::fromUtf8("Prima del ripristino i dati correnti dell'archivio sul server si conservano "
                        "in un salvataggio, ma non è stato possibile farlo.\rImpossibile creare la "
                        "cartella dei salvataggi ") +
      salvataggi() + ": "))
      << t.messages.lastText().toStdString();
  EXPECT_TRUE(sameRows(before, archiveContent(db)));
}
