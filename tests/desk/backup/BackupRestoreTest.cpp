/*
 * Exercises backup to a zip and restore from one against a real test archive, checking the message
 * boxes, the report lines and percentages, and the files left on disk. Zips built by hand with
 * libzip stand for backups from outside, including unsafe, damaged and foreign ones; zipNames and
 * unzipped read results back. Logged and Watched turn a BackupReport into recorded lines and
 * percentages, and Watched also counts event-loop ticks during a run. The fixture adds one
 * PACCHETTI row and closes the archive before each run, and packages() reopens it only to count
 * rows and closes it again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <zip.h>

#include <algorithm>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "support/DiskSteps.h"
#include "support/FileSizeLimit.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

using pelorin::BackupReport;
using pelorin::BackupSettings;
using pelorin::test::DiskSteps;
using pelorin::test::readAll;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

namespace {

// Creates or truncates the file; the assertion returns early from this void helper if it cannot be
// opened.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// name is passed to libzip as raw bytes, so it can carry "..", absolute paths or any text a zip
// from outside could hold; link marks the entry as a symbolic link whose target is bytes.
struct Entry {
  QByteArray name;
  QByteArray bytes;
  bool link = false;
};

// A zip made by hand, as one coming from outside could be.
void makeZip(const QString& path, const QList<Entry>& entries) {
  int err = 0;
  // ZIP_TRUNCATE makes each call start a fresh zip, so the loop in the refusal test can reuse one
  // path.
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const Entry& e : entries) {
    // zip_source_buffer with its last argument 1 takes the buffer and frees it itself, so it needs
    // its own malloc'd copy. One extra byte keeps the request nonzero for an empty entry.
    auto* copy = static_cast<char*>(malloc(size_t(e.bytes.size()) + 1));
    memcpy(copy, e.bytes.constData(), size_t(e.bytes.size()));
    zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(e.bytes.size()), 1);
    const zip_int64_t i = zip_file_add(z, e.name.constData(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(i, 0);
    // A Unix mode of symbolic link with all permissions, stored in the high 16 bits of the
    // external attributes, is how a zip marks an entry as a link.
    if (e.link) zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
  }
  // libzip writes the file only on close, so a failure to add data shows up here.
  ASSERT_EQ(zip_close(z), 0);
}

// Gives entry names in index order and, if asked, each entry's compression method. It returns an
// empty list when the file cannot be opened as a zip.
QStringList zipNames(const QString& path, QList<zip_uint16_t>* methods = nullptr) {
  QStringList names;
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  if (!z) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    names << QString::fromUtf8(st.name);
    if (methods) *methods << st.comp_method;
  }
  // zip_discard frees the handle without writing anything back.
  zip_discard(z);
  return names;
}

// The callbacks capture this, so a Logged must outlive the run it is passed to.
struct Logged {
  QStringList lines;
  QList<int> percents;
  BackupReport report() {
    return {[this](const QString& l) { lines << l; }, [this](int p) { percents << p; }};
  }
};

// The values a long run reports, and a timer of the window's loop that notes the
// ticks falling while the run is under way (after its first step, before its last).
struct Watched {
  // Every percentage the run reports, in order.
  QList<int> percents;
  int ticksMidway = 0;
  QTimer timer;
  Watched() {
    // Ticks come only while the event loop runs. A nonzero count therefore shows the run kept the
    // loop turning between its first and last report.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (!percents.isEmpty() && percents.last() > 0 && percents.last() < 100) ++ticksMidway;
    });
    // A 1 ms interval so even a short stretch of work sees ticks.
    timer.start(1);
  }
  BackupReport report() {
    return {[](const QString&) {}, [this](int p) { percents << p; }};
  }
  // Values strictly between the start and the end.
  int steps() const {
    // Counts the reports strictly between 0 and 100. The large-archive test asks for at least ten.
    return int(std::count_if(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }));
  }
};

// Bytes that do not compress, the same in every run.
QByteArray noise(qsizetype size, quint32 seed) {
  // A fixed seed gives the same bytes each time. Filling 32-bit words leaves 128 KiB as 32768
  // random words that deflate cannot shrink.
  QRandomGenerator random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

// Returns the entry's bytes. It returns an empty array when the zip cannot be opened, the entry is
// absent, or fewer bytes than the stated size are read.
QByteArray unzipped(const QString& zipPath, const char* entry) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
  if (!z) return {};
  QByteArray data;
  zip_stat_t st;
  if (zip_stat(z, entry, 0, &st) == 0) {
    data.resize(qsizetype(st.size));
    zip_file_t* f = zip_fopen(z, entry, 0);
    if (!f || zip_fread(f, data.data(), st.size) != zip_int64_t(st.size)) data.clear();
    if (f) zip_fclose(f);
  }
  zip_discard(z);
  return data;
}

class BackupRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    // One supply row with the H501 code, so a restored archive can be told apart from an emptied
    // one by counting rows.
    t.exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202601')");
    t.archive().close();  // as the main window does before the dialog
    backup = BackupSettings::forBackup(t.context().paths);
    restore = BackupSettings::forRestore(t.context().paths);
    archiveFile = t.context().paths.archiveFile();
  }
  // Opens the archive only for the count and closes it again, so runBackup and runRestore always
  // find it closed.
  int packages() {
    EXPECT_TRUE(t.archive().open().ok);
    const int n = t.count("PACCHETTI");
    t.archive().close();
    return n;
  }
  QString dati() { return QDir::cleanPath(t.context().paths.dati()); }
  // Oldest first, by the time in their names ("...-<time>-02.db" comes after "...-<time>.db").
  QStringList replacedCopies() {
    // chopped(3) drops ".db" before comparing. "...093000" is then a prefix of "...093000-02" and
    // sorts first. With ".db" kept, '-' sorts before '.', and the -02 copy would come first.
    QStringList names = QDir(dati()).entryList({"archivio-sostituito-*.db"}, QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.chopped(3) < b.chopped(3); });
    return names;
  }
  TestArchive t;
  BackupSettings backup;
  BackupSettings restore;
  QString archiveFile;
};

}  // namespace

TEST_F(BackupRestore, DefaultTargetNamesTheDateInTheBackupFolder) {
  const QDate day(2026, 12, 13);
  // 13 December 2026 becomes 131226, day then month then two-digit year. Without the date the name
  // is plain PELORIN.ZIP.
  EXPECT_EQ(pelorin::backupTarget(backup, day, true), t.programFolder() + "/Salvataggi/PELORIN_131226.ZIP");
  EXPECT_EQ(pelorin::backupTarget(backup, day, false), t.programFolder() + "/Salvataggi/PELORIN.ZIP");
  EXPECT_EQ(restore.extension, "zip");
}

TEST_F(BackupRestore, BackupZipsTheArchiveAtTheTopWithTheMessagesAsGiven) {
  const QString target = pelorin::backupTarget(backup, QDate(2026, 12, 13), true);
  // The backup folder does not exist yet, so the first box is the question to create it, answered
  // yes here.
  t.messages.answer(true);  // create the missing folder
  Logged logged;
  ASSERT_TRUE(pelorin::runBackup(backup, target, t.messages, logged.report()));
  ASSERT_EQ(t.messages.boxes().size(), 2);
  EXPECT_EQ(t.messages.boxes()[0].text,
            "Attenzione la directory " + t.programFolder() + "/Salvataggi/ non esiste. Creare la directory?");
  EXPECT_EQ(t.messages.boxes()[0].caption, "Attenzione");
  EXPECT_EQ(t.messages.boxes()[0].icon, pelorin::Messages::Icon::Warning);
  EXPECT_EQ(t.messages.boxes()[1].kind, RecordingMessages::Kind::Information);
  EXPECT_EQ(t.messages.boxes()[1].icon, pelorin::Messages::Icon::Information);
  EXPECT_EQ(t.messages.boxes()[1].caption, "Salvataggio Archivio");
  EXPECT_EQ(t.messages.boxes()[1].text,
            "Salvataggio archivio eseguito con successo.\rTotale files archiviati: 1\r\r"
            "Archivio di salvataggio scaricato in:\r" +
                target);
  EXPECT_EQ(logged.lines,
            QStringList({"Inserimento file...archivio.db", "Archivio di salvataggio salvato in:", target,
                         "Salvataggio terminato con successo."}));
  EXPECT_EQ(logged.percents.last(), 100);

  QList<zip_uint16_t> methods;
  // The archive sits at the top of the zip under its own name only, compressed with deflate, and
  // the folder holds no other file afterwards.
  EXPECT_EQ(zipNames(target, &methods), QStringList{"archivio.db"});
  EXPECT_EQ(methods, QList<zip_uint16_t>{ZIP_CM_DEFLATE});
  EXPECT_EQ(QDir(t.programFolder() + "/Salvataggi").entryList(QDir::Files),
            QStringList{"PELORIN_131226.ZIP"});
}

TEST_F(BackupRestore, TheProgressFollowsTheFilesGoingIn) {
  BackupSettings several = backup;
  // Four 4 KiB files matched by the pattern. The report must reach 50 after two of them, so the
  // percentage follows the files added.
  several.files = QStringList{"*.dat"};
  for (const char* name : {"A.dat", "B.dat", "C.dat", "D.dat"})
    writeFile(backup.archiveFolder + name, QByteArray(4096, 'x'));
  QDir(t.programFolder()).mkpath("Salvataggi");
  Logged logged;
  ASSERT_TRUE(pelorin::runBackup(several, backup.backupFolder + "PELORIN.ZIP", t.messages, logged.report()));
  EXPECT_EQ(logged.lines.mid(0, 4), QStringList({"Inserimento file...A.dat", "Inserimento file...B.dat",
                                                 "Inserimento file...C.dat", "Inserimento file...D.dat"}));
  ASSERT_FALSE(logged.percents.isEmpty());
  EXPECT_EQ(logged.percents.first(), 0);
  EXPECT_EQ(logged.percents.last(), 100);
  EXPECT_TRUE(std::is_sorted(logged.percents.begin(), logged.percents.end()));
  EXPECT_TRUE(logged.percents.contains(50)) << logged.percents.size();
}

TEST_F(BackupRestore, RefusedTargetsWriteNothing) {
  // A blank target.
  EXPECT_FALSE(pelorin::runBackup(backup, "   ", t.messages));
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.lastText(), "Attenzione la directory di destinazione non non è valida.");
  EXPECT_EQ(t.messages.boxes()[0].caption, "Errore");

  // A folder two levels deep: only the last one would be made, so making it fails.
  t.messages.clear();
  const QString deep = t.programFolder() + "/uno/due/";
  t.messages.answer(true);
  // Only the last missing folder is ever created. With uno also missing the creation fails, and
  // the check below shows uno was not left behind.
  EXPECT_FALSE(pelorin::runBackup(backup, deep + "PELORIN.ZIP", t.messages));
  ASSERT_EQ(t.messages.boxes().size(), 2);
  EXPECT_EQ(t.messages.lastText(),
            "Errore durante la creazione della directory " + deep +
                "\rLa cartella che deve contenerla non esiste: scegliere una cartella esistente o crearla "
                "prima.");
  EXPECT_FALSE(QDir(t.programFolder() + "/uno").exists());

  // An existing file and the answer No.
  t.messages.clear();
  QDir(t.programFolder()).mkpath("Salvataggi");
  const QString target = backup.backupFolder + "PELORIN.ZIP";
  writeFile(target, "vecchio");
  // Answering No to overwrite leaves the old file's bytes as they were.
  t.messages.answer(false);
  EXPECT_FALSE(pelorin::runBackup(backup, target, t.messages));
  EXPECT_EQ(t.messages.lastText(), "Attenzione il file " + target + " già esiste. Sovrascrivere il file?");
  EXPECT_EQ(t.messages.boxes().last().caption, "Attenzione");
  EXPECT_EQ(t.messages.boxes().last().icon, pelorin::Messages::Icon::Warning);
  EXPECT_EQ(readAll(target), "vecchio");

  // The archive itself as the target.
  t.messages.clear();
  const QByteArray archive = readAll(archiveFile);
  // Even with overwrite answered yes, the archive cannot be its own backup, and its bytes stay the
  // same.
  t.messages.answer(true);
  EXPECT_FALSE(pelorin::runBackup(backup, archiveFile, t.messages));
  EXPECT_EQ(t.messages.boxes().last().kind, RecordingMessages::Kind::Error);
  EXPECT_EQ(readAll(archiveFile), archive);
}

TEST_F(BackupRestore, AFailingDiskKeepsTheEarlierBackup) {
  QDir(t.programFolder()).mkpath("Salvataggi");
  const QString target = backup.backupFolder + "PELORIN_131226.ZIP";
  writeFile(target, "il salvataggio di ieri");
  t.messages.answer(true);  // overwrite

  bool written = true;
  {
    // The block keeps the limit to the backup run only, so the reads below are not affected by it.
    const pelorin::test::FileSizeLimit full(512);
    ASSERT_TRUE(full.ok());
    written = pelorin::runBackup(backup, target, t.messages);
  }

  EXPECT_FALSE(written);
  EXPECT_EQ(t.messages.boxes().last().kind, RecordingMessages::Kind::Error);
  EXPECT_EQ(readAll(target), "il salvataggio di ieri");
  // Hidden files are listed too, so no partial or temporary zip may remain beside the earlier one.
  EXPECT_EQ(QDir(backup.backupFolder).entryList(QDir::Files | QDir::Hidden),
            QStringList{"PELORIN_131226.ZIP"});
}

TEST_F(BackupRestore, RestorePutsBackTheSavedArchiveFromAnyFolderOfTheZipAndKeepsTheReplacedOne) {
  const QString saved = t.programFolder() + "/salvato.zip";
  // The archive lies under a Dati folder next to an unrelated file. Restore must find it there and
  // extract nothing else.
  makeZip(saved, {{"Dati/archivio.db", readAll(archiveFile)}, {"leggimi.txt", "altro"}});
  ASSERT_TRUE(t.archive().open().ok);
  t.exec("DELETE FROM PACCHETTI");
  t.archive().close();
  ASSERT_EQ(packages(), 0);
  const QByteArray replaced = readAll(archiveFile);

  Logged logged;
  // The archive emptied just above goes back to the saved one with its single supply.
  ASSERT_TRUE(pelorin::runRestore(restore, saved, t.messages, logged.report()));
  EXPECT_EQ(packages(), 1);
  // Only the archive came out of the zip, no work folder is left, and the archive
  // replaced stays beside it as it was.
  const QStringList kept = replacedCopies();
  ASSERT_EQ(kept.size(), 1);
  // The kept copy is named with a 14-digit time stamp, like archivio-sostituito-20261215093000.db.
  EXPECT_TRUE(QRegularExpression("^archivio-sostituito-[0-9]{14}\\.db$").match(kept[0]).hasMatch())
      << kept[0].toStdString();
  EXPECT_EQ(readAll(dati() + "/" + kept[0]), replaced);
  // Only the restored archive and the kept copy remain, so no work folder or note is left in dati.
  EXPECT_EQ(QDir(dati()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({kept[0], "archivio.db"}));
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.lastText(),
            "Riristino archivio eseguito con successo.\rTotale files ripristinati: 1\r"
            "L'archivio sostituito è stato conservato come " +
                dati() + "/" + kept[0] + ".");
  EXPECT_EQ(t.messages.boxes()[0].caption, "Ripristino Archivio");
  EXPECT_EQ(t.messages.boxes()[0].icon, pelorin::Messages::Icon::Information);
  EXPECT_EQ(logged.lines, QStringList({"Dati/archivio.db", "Archivio ripristinato :" + saved,
                                       "Archivio sostituito conservato come " + dati() + "/" + kept[0],
                                       "Ripristino avvenuto con successo."}));
}

// What a power cut could take: the folder made after asking is on the disk before the
// zip goes into it, the zip's bytes before it takes its name, and the name before
// success is said.
TEST_F(BackupRestore, ABackupIsOnTheDiskBeforeItsSuccessIsSaid) {
  const QString target = pelorin::backupTarget(backup, QDate(2026, 12, 13), true);
  t.messages.answer(true);  // create the missing folder
  // DiskSteps records each file sync, folder sync, rename and link in the program folder, and
  // noteBoxes adds each message box to the same list, so their relative order can be checked.
  DiskSteps steps(t.programFolder());
  steps.noteBoxes(t.messages);
  ASSERT_TRUE(pelorin::runBackup(backup, target, t.messages));
  // The created folder's parent is synced before the zip goes in. The .tmp zip is synced before it
  // is renamed, and the Salvataggi folder is synced before success is shown.
  EXPECT_EQ(steps.lines(),
            QStringList({"box Attenzione la directory " + t.programFolder() +
                             "/Salvataggi/ non esiste. Creare la directory?",
                         "folder ~", "file ~/Salvataggi/PELORIN_131226.ZIP.tmp",
                         "rename ~/Salvataggi/PELORIN_131226.ZIP.tmp -> "
                         "~/Salvataggi/PELORIN_131226.ZIP",
                         "folder ~/Salvataggi", "box Salvataggio archivio eseguito con successo."}));
}

// The restored archive and its name are on the disk before success is said, and a
// journal left by the replaced archive goes with it, once the note that names it is on
// the disk: played into the restored file it would mix the two.
TEST_F(BackupRestore, ARestoreIsOnTheDiskBeforeItsSuccessAndTheOldJournalGoesWithTheReplacedArchive) {
  const QString saved = t.programFolder() + "/salvato.zip";
  makeZip(saved, {{"archivio.db", readAll(archiveFile)}});
  // A journal left by the archive being replaced, which must not stay beside the restored one.
  writeFile(archiveFile + "-journal", "giornale dell'archivio sostituito");
  DiskSteps steps(t.programFolder());
  steps.noteBoxes(t.messages);
  ASSERT_TRUE(pelorin::runRestore(restore, saved, t.messages));
  const QStringList kept = replacedCopies();
  ASSERT_EQ(kept.size(), 1);
  const QString copy = "~/dati/" + kept[0];
  QStringList lines = steps.lines();
  // The work folder's name varies between runs, so it is reduced to a fixed pattern before
  // comparing.
  lines.replaceInStrings(QRegularExpression("\\.ripristino-[^/]+/"), ".ripristino-*/");
  // The note names the kept name before it is made, and the journal before it moves.
  const QStringList note{"file ~/dati/archivio.db.spostati.nuovo",
                         "rename ~/dati/archivio.db.spostati.nuovo -> ~/dati/archivio.db.spostati",
                         "folder ~/dati"};
  // The note is written, renamed into place and its folder synced before the kept copy is linked,
  // and again before the journal moves. The restored file is written in a work folder and renamed
  // over archivio.db, and dati is synced before the success box.
  EXPECT_EQ(lines, note + QStringList({"link ~/dati/archivio.db -> " + copy, "folder ~/dati"}) + note +
                       QStringList({"rename ~/dati/archivio.db-journal -> " + copy + "-journal",
                                    "file ~/dati/.ripristino-*/archivio.db",
                                    "rename ~/dati/.ripristino-*/archivio.db -> ~/dati/archivio.db",
                                    "folder ~/dati", "box Riristino archivio eseguito con successo."}))
      << lines.join("\n").toStdString();
  // Neither the old journal nor the note remains next to the restored archive.
  EXPECT_FALSE(QFile::exists(archiveFile + "-journal"));
  EXPECT_FALSE(QFile::exists(archiveFile + ".spostati"));
  EXPECT_EQ(readAll(dati() + "/" + kept[0] + "-journal"), "giornale dell'archivio sostituito");
  EXPECT_EQ(packages(), 1);
}

// Each restore keeps the archive it replaced; only the newest few stay.
TEST_F(BackupRestore, ReplacedArchivesAreKeptUpToTheirBoundNewestFirst) {
  const QString saved = t.programFolder() + "/salvato.zip";
  makeZip(saved, {{"archivio.db", readAll(archiveFile)}});
  QList<QByteArray> replaced;
  // Two restores more than the bound, so the two oldest kept copies must be pruned.
  for (int i = 0; i < pelorin::kReplacedArchivesKept + 2; ++i) {
    ASSERT_TRUE(t.archive().open().ok);
    // Each round adds a distinct supply, H501_202600, H501_202601 and so on. Every replaced
    // archive then differs, and held can be matched to replaced.
    t.exec("INSERT INTO PACCHETTI (STUN) VALUES (?)",
           {QStringLiteral("H501_2026%1").arg(i, 2, 10, QLatin1Char('0'))});
    t.archive().close();
    replaced << readAll(archiveFile);
    t.messages.clear();
    ASSERT_TRUE(pelorin::runRestore(restore, saved, t.messages));
    EXPECT_EQ(packages(), 1);
  }
  const QStringList kept = replacedCopies();
  ASSERT_EQ(kept.size(), pelorin::kReplacedArchivesKept);
  QList<QByteArray> held;
  for (const QString& name : kept) held << readAll(dati() + "/" + name);
  // replacedCopies sorts oldest first, so the kept copies must be the replaced archives from the
  // third one on, in the same order.
  EXPECT_TRUE(held == replaced.mid(2)) << "the oldest two go: " << kept.join(" ").toStdString();
  // The newest is the one the last message names.
  EXPECT_TRUE(t.messages.lastText().endsWith(kept.last() + ".")) << t.messages.lastText().toStdString();
}

// A clock set back (a wrong year put right) gives the copy this restore keeps an older
// stamp than the copies kept while the clock was ahead: the prune lets one of those go,
// never the copy the message names.
TEST_F(BackupRestore, AClockSetBackNeverCostsTheCopyTheMessageNames) {
  const QString saved = t.programFolder() + "/salvato.zip";
  makeZip(saved, {{"archivio.db", readAll(archiveFile)}});
  // Five copies stamped in 2027 and 2028, including a -02 twin, stand for copies kept while the
  // clock was ahead.
  const QStringList ahead = {"archivio-sostituito-20271215093000.db",
                             "archivio-sostituito-20271215093000-02.db",
                             "archivio-sostituito-20271216080000.db", "archivio-sostituito-20280101000000.db",
                             "archivio-sostituito-20280102000000.db"};
  for (const QString& name : ahead) writeFile(dati() + "/" + name, name.toUtf8());
  writeFile(dati() + "/" + ahead[0] + "-journal", "giornale della copia");
  const QDateTime backThen(QDate(2026, 12, 15), QTime(9, 30, 0));
  // The last argument supplies the current time to runRestore, so the copy it keeps gets the 2026
  // stamp.
  ASSERT_TRUE(pelorin::runRestore(restore, saved, t.messages, {}, [&] { return backThen; }));
  const QString named = dati() + "/archivio-sostituito-20261215093000.db";
  EXPECT_TRUE(t.messages.lastText().endsWith("conservato come " + named + "."))
      << t.messages.lastText().toStdString();
  EXPECT_TRUE(QFile::exists(named));
  // The oldest by its stamp went, with its journal.
  EXPECT_EQ(replacedCopies(),
            QStringList({"archivio-sostituito-20261215093000.db", ahead[1], ahead[2], ahead[3], ahead[4]}));
  EXPECT_FALSE(QFile::exists(dati() + "/" + ahead[0] + "-journal"));
}

// Where there is no archive yet, the restored one takes its place with nothing kept,
// and a journal left without an archive is not played into it.
TEST_F(BackupRestore, WithoutAnArchiveTheRestoredOneTakesThePlaceAndAnOrphanJournalGoes) {
  const QString saved = t.programFolder() + "/salvato.zip";
  const QByteArray restored = readAll(archiveFile);
  makeZip(saved, {{"archivio.db", restored}});
  // With no archive present, restore has nothing to keep, and the message has no kept-copy
  // sentence.
  ASSERT_TRUE(QFile::remove(archiveFile));
  writeFile(archiveFile + "-journal", "giornale senza archivio");
  ASSERT_TRUE(pelorin::runRestore(restore, saved, t.messages));
  EXPECT_EQ(t.messages.lastText(), "Riristino archivio eseguito con successo.\rTotale files ripristinati: 1");
  EXPECT_EQ(QDir(dati()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"archivio.db"});
  // The orphan journal is gone and the restored archive's bytes are exactly the zipped ones.
  EXPECT_EQ(readAll(archiveFile), restored);
}

// A backup whose supplies belong to another municipality replaces the archive only
// when the clerk says so; the question names both and answers No by default.
TEST_F(BackupRestore, AnotherMunicipalitysBackupIsRestoredOnlyAfterAskingNamingBoth) {
  ASSERT_TRUE(t.archive().open().ok);
  // The municipality table gives the codes their names, so the question can show F205 MILANO or
  // D612 FIRENZE.
  t.exec(
      "INSERT INTO COMUNI (CODICE, NOME, PROV, CAP) VALUES ('H501', 'ROMA', 'RM', '00100'), "
      "('F205', 'MILANO', 'MI', '20100'), ('D612', 'FIRENZE', 'FI', '50100')");
  t.archive().close();
  const QByteArray ours = readAll(archiveFile);
  // The same archive as another installation would have saved it.
  const auto backupOf = [&](const QStringList& statements) {
    EXPECT_TRUE(t.archive().open().ok);
    for (const QString& sql : statements) t.exec(sql);
    t.archive().close();
    const QByteArray theirs = readAll(archiveFile);
    writeFile(archiveFile, ours);
    const QString saved = t.programFolder() + "/salvato.zip";
    makeZip(saved, {{"archivio.db", theirs}});
    return saved;
  };
  const QString milan = QString::fromUtf8(
      "Il salvataggio contiene i dati di un altro comune: F205 MILANO.\r"
      "Questo programma è impostato per il comune H501 ROMA.\r"
      "Continuando, i dati dell'archivio corrente saranno sostituiti con quelli di F205 MILANO.\r"
      "Continuare con il ripristino?");
  const struct {
    const char* what;
    QStringList statements;
    QString belfiore;
    QString question;  // empty: none asked
  } cases[] = {
      {"supplies of Milan",
       {"UPDATE PACCHETTI SET STUN = 'F205_202601', DOC_CODICE_AMM = 'F205'"},
       "H501",
       milan},
      {"code in lower case, supply name only", {"UPDATE PACCHETTI SET STUN = 'f205_202601'"}, "h501", milan},
      {"rural files of Florence",
       {"DELETE FROM PACCHETTI", "INSERT INTO TER (NOME_FILE) VALUES ('D612_0001')"},
       "H501",
       QString::fromUtf8(
           "Il salvataggio contiene i dati di un altro comune: D612 FIRENZE.\r"
           "Questo programma è impostato per il comune H501 ROMA.\r"
           "Continuando, i dati dell'archivio corrente saranno sostituiti con quelli di D612 FIRENZE.\r"
           "Continuare con il ripristino?")},
      {"our own supplies", {"UPDATE PACCHETTI SET DOC_CODICE_AMM = 'H501'"}, "H501", QString()},
      {"no supplies at all", {"DELETE FROM PACCHETTI"}, "H501", QString()},
      {"desk without a municipality", {"UPDATE PACCHETTI SET STUN = 'F205_202601'"}, "", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString saved = backupOf(c.statements);
    restore.belfiore = c.belfiore;
    for (const bool yes : {false, true}) {
      // Without a question there is no answer to give, so only the yes path is run.
      if (c.question.isEmpty() && !yes) continue;
      SCOPED_TRACE(yes ? "yes" : "no");
      t.messages.clear();
      if (!c.question.isEmpty()) t.messages.answer(yes);
      EXPECT_EQ(pelorin::runRestore(restore, saved, t.messages), yes);
      ASSERT_FALSE(t.messages.empty());
      if (!c.question.isEmpty()) {
        const RecordingMessages::Box& asked = t.messages.boxes()[0];
        EXPECT_EQ(asked.kind, RecordingMessages::Kind::Question);
        EXPECT_EQ(asked.text, c.question);
        EXPECT_EQ(asked.caption, "Ripristino archivio di Backup");
        // The question defaults to No, so a hasty Enter keeps the current archive.
        EXPECT_EQ(asked.byDefault, pelorin::Messages::Default::No);
        EXPECT_EQ(asked.icon, pelorin::Messages::Icon::Warning);
      }
      if (!yes) {
        // No: the archive stays as it was, and nothing is left beside it.
        EXPECT_EQ(t.messages.boxes().size(), 1);
        EXPECT_EQ(readAll(archiveFile), ours);
        EXPECT_EQ(QDir(dati()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"archivio.db"});
      } else {
        EXPECT_TRUE(t.messages.lastText().startsWith("Riristino archivio eseguito con successo."));
        EXPECT_NE(readAll(archiveFile), ours);
        // Puts our archive back so the next round starts from the same bytes.
        writeFile(archiveFile, ours);
      }
    }
    // Kept copies are removed between cases. Otherwise the check that dati holds only archivio.db
    // would fail for the next case's No.
    for (const QString& copy : replacedCopies()) QFile::remove(dati() + "/" + copy);
  }
}

TEST_F(BackupRestore, RestoreRefusesUnsafeEntriesAndDamagedArchivesLeavingTheArchiveAlone) {
  const QByteArray good = readAll(archiveFile);
  QByteArray spoilt = good;
  // Every seventh byte after the first 4096 is overwritten. The file still looks like a database,
  // but its contents do not check out.
  for (int i = 4096; i < spoilt.size(); i += 7) spoilt[i] = '\xA5';
  const QString empty = t.programFolder() + "/vuoto.db";
  {
    // A separate connection name builds a valid database holding only table X. The block ends so
    // the connection's last copy is gone before removeDatabase.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "vuoto");
    db.setDatabaseName(empty);
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec("CREATE TABLE X (A)");
    db.close();
  }
  QSqlDatabase::removeDatabase("vuoto");

  // An absolute name points into a sibling of the program folder in the test's own root.
  const QString sibling = t.folder("sibling");
  const QString saved = t.programFolder() + "/salvato.zip";
  // A backup that is itself damaged: said so, with the archive untouched and the way
  // on, which is another backup (not a repair of the sound archive).
  const auto damaged = [&saved](const QString& why) {
    return QString::fromUtf8(
               "Ripristino non eseguito: il salvataggio %1 è danneggiato (%2).\r"
               "L'archivio corrente non è stato modificato.\r"
               "Scegliere un altro salvataggio.")
        .arg(saved, why);
  };
  const struct {
    const char* what;
    QList<Entry> entries;
    QString text;  // empty: any error
  } cases[] = {
      {"parent folder", {{"../archivio.db", good}}, {}},
      {"absolute path", {{(sibling + "/archivio.db").toUtf8(), good}}, {}},
      {"link", {{"archivio.db", "/etc/passwd", true}}, {}},
      {"no archive", {{"altro.db", good}}, {}},
      {"damaged archive",
       {{"Dati/archivio.db", spoilt}},
       damaged(QString::fromUtf8("il file Dati/archivio.db è danneggiato"))},
      {"not a database",
       {{"archivio.db", "testo qualsiasi"}},
       damaged(QString::fromUtf8("il file archivio.db non è un archivio di dati"))},
      {"foreign database",
       {{"archivio.db", readAll(empty)}},
       damaged("nel file archivio.db mancano le tabelle " + pelorin::archiveTableNames().join(", "))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeZip(saved, c.entries);
    t.messages.clear();
    // Every case is refused with a single error box, the archive's bytes unchanged, and nothing
    // left beside it in dati.
    EXPECT_FALSE(pelorin::runRestore(restore, saved, t.messages));
    ASSERT_EQ(t.messages.boxes().size(), 1);
    EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
    if (!c.text.isEmpty()) {
      EXPECT_EQ(t.messages.lastText(), c.text);
    }
    // A damaged backup must not send the clerk to repair the archive, which is sound.
    EXPECT_FALSE(t.messages.lastText().contains("Riparazione archivi"))
        << t.messages.lastText().toStdString();
    EXPECT_EQ(readAll(archiveFile), good);
    EXPECT_EQ(
        QDir(t.context().paths.dati()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"archivio.db"});
  }
  // No entry reached past the archive folder, near or far.
  EXPECT_TRUE(pelorin::test::holdsNothing(sibling));
  // Across the whole test root, the only archivio.db is the real one.
  EXPECT_EQ(pelorin::test::filesBelow(t.root()).filter("archivio.db"),
            QStringList{"PELORIN/dati/archivio.db"});
}

TEST_F(BackupRestore, RestoreAsksFirstAndNamesAMissingFile) {
  t.messages.answer(false);
  // The first question defaults to No, and answering No stops the restore.
  EXPECT_FALSE(pelorin::askRestore(t.messages));
  EXPECT_EQ(t.messages.lastText(),
            "Attenzione tutti i dati dell'archivio\rcorrente saranno sostituiti con i dati di backup.\r"
            "Continuare con l'operazione di ripristino?");
  EXPECT_EQ(t.messages.boxes()[0].caption, "Ripristino archivio di Backup");
  EXPECT_EQ(t.messages.boxes()[0].byDefault, pelorin::Messages::Default::No);
  EXPECT_EQ(t.messages.boxes()[0].icon, pelorin::Messages::Icon::Warning);

  t.messages.clear();
  EXPECT_FALSE(pelorin::runRestore(restore, "", t.messages));
  // An empty path is reported as a missing file; the name in the message is simply empty.
  EXPECT_EQ(t.messages.lastText(), "Attenzione il file  non esiste.");
  EXPECT_EQ(t.messages.boxes()[0].caption, "Attenzione");
  EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
}

// A large archive: the bar moves in many steps while the window's loop keeps turning,
// and what is saved and put back is the archive byte for byte.
TEST_F(BackupRestore, LargeArchiveShowsProgressWhileTheWindowStaysAlive) {
  ASSERT_TRUE(t.archive().open().ok);
  pelorin::ArchiveTransaction filling(t.db());
  ASSERT_TRUE(filling.begin());
  // 48 rows of 128 KiB that do not compress make an archive above 6 MiB. That gives the zip and
  // the unzip enough work to report many steps.
  for (int i = 0; i < 48; ++i)
    t.exec("INSERT INTO ESITOFAB (ID_ORVEL, FOGLIO, ALLEGATO, TIPO_ALLEGATO) VALUES (?, '1', ?, 'PDF')",
           {i, noise(128 * 1024, quint32(i))});
  // One transaction for all inserts, committed once and checked to be Done.
  ASSERT_EQ(filling.commit(), pelorin::ArchiveWrite::Done);
  t.archive().close();
  const QByteArray archive = readAll(archiveFile);
  ASSERT_GT(archive.size(), 6 * 1024 * 1024);

  QDir(t.programFolder()).mkpath("Salvataggi");
  const QString target = backup.backupFolder + "PELORIN.ZIP";
  Watched saving;
  ASSERT_TRUE(pelorin::runBackup(backup, target, t.messages, saving.report()));
  EXPECT_EQ(saving.percents.first(), 0);
  EXPECT_EQ(saving.percents.last(), 100);
  EXPECT_TRUE(std::is_sorted(saving.percents.begin(), saving.percents.end()));
  // At least ten reports strictly between 0 and 100, with timer ticks while they were arriving.
  EXPECT_GE(saving.steps(), 10) << saving.percents.size();
  EXPECT_GT(saving.ticksMidway, 0);
  // The zipped entry must equal the archive byte for byte.
  EXPECT_EQ(unzipped(target, "archivio.db"), archive);

  // The archive is changed, then put back from the backup.
  ASSERT_TRUE(t.archive().open().ok);
  t.exec("DELETE FROM ESITOFAB");
  t.archive().close();
  // Deleting the rows changes the file, so the byte comparison after the restore proves the backup
  // was put back.
  ASSERT_NE(readAll(archiveFile), archive);
  Watched restoring;
  ASSERT_TRUE(pelorin::runRestore(restore, target, t.messages, restoring.report()));
  EXPECT_EQ(restoring.percents.first(), 0);
  EXPECT_EQ(restoring.percents.last(), 100);
  EXPECT_TRUE(std::is_sorted(restoring.percents.begin(), restoring.percents.end()));
  EXPECT_GE(restoring.steps(), 10) << restoring.percents.size();
  EXPECT_GT(restoring.ticksMidway, 0);
  EXPECT_EQ(readAll(archiveFile), archive);
}
