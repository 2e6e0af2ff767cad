/*
 * Tests supply import end to end on a throwaway archive, each file-backed and, where
 * parameterised, server-backed. The ImportTest fixture writes supply zips into an incoming folder
 * through SupplyBuilder, runs SupplyImport over them and then reads back rows, files, messages and
 * progress. Results come back per item in input order, and failures are checked for full rollback
 * of both rows and unpacked folders. A fake SQL driver, a disk-step recorder and an injected clock
 * let tests see connection errors, the order of syncs against the commit, and the check note kept
 * for DM and SC.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <functional>
#include <optional>

#include "desk/core/archive/ArchiveCheckMark.h"
#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/whole/ArchiveTables.h"
#include "desk/core/import/SupplyImport.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"
#include "support/ImportProgressStub.h"
#include "support/SupplyBuilder.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

using test::filesBelow;
using test::SupplyBuilder;
using test::SupplyFiles;
using test::SupplyShape;
using test::ZipEntry;

// Each failure message starts with kReadError, then a carriage return, then the cause, which the
// tests rebuild from lastError().
const QString kReadError = QStringLiteral("Si è verificato un errore nella lettura dei file");
// kDone closes the messages of every run that had items, whether its supplies were imported,
// failed or not ticked.
const QString kDone = QStringLiteral("Procedura di lettura terminata");

// Column name -> value of the first row the query gives.
QVariantMap firstRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery query(db);
  query.prepare(sql);
  for (const QVariant& v : values) query.addBindValue(v);
  QVariantMap row;
  // A failed query or one with no rows gives an empty map, so expectRow stops on its emptiness
  // check and not on a missing column.
  if (!query.exec() || !query.next()) return row;
  const QSqlRecord record = query.record();
  // The server gives its names in lower case.
  for (int i = 0; i < record.count(); ++i) row.insert(record.fieldName(i).toUpper(), query.value(i));
  return row;
}

// The supplies' identifiers in the order of their keys, blank-separated.
QString stuns(const QSqlDatabase& db) {
  QSqlQuery query(db);
  QStringList found;
  // "?" can never equal a list of identifiers, so a failed query shows up as a plain mismatch.
  if (!query.exec(QStringLiteral("SELECT STUN FROM PACCHETTI ORDER BY ID_PACCHETTO")))
    return QStringLiteral("?");
  while (query.next()) found.append(query.value(0).toString());
  // With two supplies keyed 1 and 2 the result reads "H501_202301 h501_202301".
  return found.join(u' ');
}

// Only the columns named in expected are checked; other columns of the row are ignored.
void expectRow(const QVariantMap& row, const QVariantMap& expected, const char* table) {
  // ASSERT in this void helper ends only the helper, so the calling test goes on to its next
  // check.
  ASSERT_FALSE(row.isEmpty()) << table << ": no row";
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    ASSERT_TRUE(row.contains(it.key())) << table << "." << it.key().toStdString();
    const QVariant& got = row.value(it.key());
    // A null expectation demands a stored null, so an empty text or a zero does not satisfy it.
    if (it.value().isNull())
      EXPECT_TRUE(got.isNull()) << table << "." << it.key().toStdString() << " = "
                                << got.toString().toStdString();
    else if (it.value().typeId() == QMetaType::Double)
      EXPECT_DOUBLE_EQ(got.toDouble(), it.value().toDouble()) << table << "." << it.key().toStdString();
    else
      EXPECT_EQ(got.toString(), it.value().toString()) << table << "." << it.key().toStdString();
  }
}

// The archive kind comes in through the constructor, so one subclass can take the test parameter
// and another can fix the file archive.
class ImportTest : public testing::Test {
 protected:
  explicit ImportTest(ArchiveKind kind) : archive_(kind) {}

  void SetUp() override {
    // A fatal failure in SetUp keeps gtest from running the test body, so no test runs on an
    // archive that failed to open.
    ASSERT_TRUE(archive_.ok()) << archive_.error().toStdString();
    // The census numbers carry a decimal comma; the test runs in an Italian locale.
    ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    // The incoming folder lies inside the test archive's own folders, so it goes away with the
    // archive.
    incoming_ = archive_.folder(QStringLiteral("incoming"));
  }

  // Builds the default supply for stun, lets change edit its entries, then writes it with the
  // census split into censusParts numbered parts; EXPECT records the writer's error text and the
  // returned bool lets the caller ASSERT.
  bool writeSupply(const QString& stun, const std::function<void(SupplyFiles&)>& change = {},
                   int censusParts = 1) {
    SupplyShape shape;
    shape.stun = stun;
    SupplyFiles files = SupplyBuilder(shape).files();
    if (change) change(files);
    QString error;
    const bool written = SupplyBuilder::write(incoming_, stun, files, censusParts, &error);
    EXPECT_TRUE(written) << error.toStdString();
    return written;
  }

  QList<SupplyResult> importAll() {
    SupplyImport supplyImport(archive_.context());
    QList<SupplyItem> items;
    // Every listed zip is ticked, so the results follow the listing's order.
    for (const QString& name : supplyImport.listSupplies(incoming_)) items.append({name, true});
    return supplyImport.importSupplies(incoming_, items, &progress_);
  }

  QString supplyFolder(const QString& stun) { return archive_.context().paths.supplyFolder(stun); }

  test::TestArchive archive_;
  QString incoming_;
  // Records the calls of the import's progress as text lines and counts the rows it reports.
  test::ImportProgressStub progress_;
};

// On both archives: the same rows, keys, counts and texts.
class SupplyImportTest : public ImportTest, public testing::WithParamInterface<ArchiveKind> {
 protected:
  SupplyImportTest() : ImportTest(GetParam()) {}
};

// One instance per archive kind from test::archiveKinds(), each named by test::archiveKindName.
INSTANTIATE_TEST_SUITE_P(Archives, SupplyImportTest, test::archiveKinds(), test::archiveKindName);

// The archive file's own.
class SupplyImportFileTest : public ImportTest {
 protected:
  SupplyImportFileTest() : ImportTest(ArchiveKind::File) {}
};

TEST_P(SupplyImportTest, ARealisticSupplyFillsEveryTableFieldByField) {
  ASSERT_TRUE(writeSupply(QStringLiteral("H501_202301"), {}, 2));  // census in two numbered parts
  ASSERT_EQ(importAll(), QList<SupplyResult>{SupplyResult::Imported});
  EXPECT_EQ(archive_.messages.texts(), QStringList{kDone});
  // One supply gives "start 1", one line naming the zip being worked on, a single advance and a
  // finish.
  EXPECT_EQ(progress_.log,
            (QStringList{QStringLiteral("start 1"), QStringLiteral("Elaborazione di: H501_202301_40_1.zip"),
                         QStringLiteral("advance"), QStringLiteral("finish")}));
  // 2 + 4 + 8 + 4 = 18 are the document, census, polygon and plan-sheet rows counted below;
  // reporting more passes.
  EXPECT_GE(progress_.rows, 2 + 4 + 8 + 4);

  const QSqlDatabase db = archive_.db();
  const QString folder = supplyFolder(QStringLiteral("H501_202301"));
  // The supply's key, which every child row below must carry.
  const QVariant id = firstRow(db, QStringLiteral("SELECT ID_PACCHETTO FROM PACCHETTI"))
                          .value(QStringLiteral("ID_PACCHETTO"));
  expectRow(firstRow(db, QStringLiteral("SELECT * FROM PACCHETTI")),
            {{"STUN", "H501_202301"},
             {"ANNO", 2023},
             {"MESE", 1},
             {"PATH", folder},
             {"DOC_PERIODO_RIF", "01/2023"},
             {"DOC_CODICE_AMM", "H501"},
             {"DOC_DENOMINAZIONE", "ROMA"},
             {"DOC_DATA_ESTRAZIONE", "2023-02-15"},
             {"DOC_NUMDOCUMENTI", 2},
             {"DC_CODICE_AMM", "H501"},
             {"DC_DATA_ESTRAZIONE", "2023-02-15"},
             {"DC_NUMUIU", 4},
             {"PL_CODICE_AMM", "H501"},
             {"PL_DATA_ESTRAZIONE", "2023-02-15"},
             {"PL_NUMUIU_DM", 4},
             {"PL_NUMUIU_SC", 4},
             {"PL_NUMREC_DM", 8},
             {"PL_NUMREC_SC", 4},
             {"PL_NUMFILE_PL", 4}},
            "PACCHETTI");

  EXPECT_EQ(archive_.count(QStringLiteral("ORVEL")), 2);
  expectRow(firstRow(db, QStringLiteral("SELECT * FROM ORVEL ORDER BY ID_ORVEL")),
            {{"ID_PACCHETTO", id},
             {"PROTOCOLLO", "RM0000001"},
             {"DESCRIZIONE", "Fornitura relativa a: 01/2023"},
             {"PATH", folder + "/DOC/RM0000001.dat"},
             {"DA_INVIARE", "N"},
             {"FLAG", "N"},
             {"ESITOCONTROLLO", QVariant()},
             {"TIPOCOERENZA", QVariant()},
             {"DATA_INVIO", QVariant()}},
            "ORVEL");

  EXPECT_EQ(archive_.count(QStringLiteral("UIU")), 4);
  expectRow(firstRow(db, QStringLiteral("SELECT * FROM UIU ORDER BY ID_UIU")),
            {{"ID_PACCHETTO", id},
             {"COD_AMM", "H501"},
             {"SEZIONE_AMM", "B"},
             {"ID_IMMOBILE", 100000},
             {"PROTOCOLLO", "RM0000001"},
             {"DATA_REG", "2023-01-15"},
             {"ZONA", "1"},
             {"CATEGORIA", "A02"},
             {"CLASSE", "3"},
             {"CONSISTENZA", 5.5},
             {"SUPERFICIE", 95},
             {"RENDITA", 1234.56},
             {"PART_SPECIALE", ""},
             {"LOTTO", ""},
             {"EDIFICIO", "A"},
             {"SCALA", "B"},
             {"INT1", "7"},
             {"INT2", ""},
             {"PIANO1", "T"},
             {"PIANO2", "1"},
             {"PIANO3", ""},
             {"PIANO4", ""},
             {"SEZIONE", ""},
             {"FOGLIO", "0012"},
             {"NUMERO", "00345"},
             {"DENOMINATORE", "0000"},
             {"SUBALTERNO", "0001"},
             {"EDIFICIALITA", ""},
             {"FLAG_GRAFFATI", "N"},
             {"TOPONIMO", "VIA"},
             {"INDIRIZZO", QStringLiteral("DELL’ARCO DI SAN NICOLÒ")},
             {"CIV1", "12"},
             {"CIV2", ""},
             {"CIV3", ""},
             {"FLAG_ULT_IND", "N"}},
            "UIU");
  // Besides the first census row with section B, two of the four rows store an empty section.
  EXPECT_EQ(firstRow(db, QStringLiteral("SELECT count(*) AS N FROM UIU WHERE SEZIONE_AMM = ''")).value("N"),
            2);

  EXPECT_EQ(archive_.count(QStringLiteral("DM")), 8);
  expectRow(firstRow(db, QStringLiteral("SELECT * FROM DM ORDER BY ID_DM")),
            {{"ID_PACCHETTO", id},
             {"COD_AMM", "H501"},
             {"SEZIONE_AMM", "A"},
             {"ID_IMMOBILE", 100000},
             {"PROTOCOLLO", "RM0000001"},
             {"DATA_REG", "2023-01-15"},
             {"PROG_POLIGONO", 1},
             {"SUPERFICIE", 20},
             {"AMBIENTE", "CAMERA"},
             {"ALTEZZA", 270},
             {"ALTEZZA_MAX", 300}},
            "DM");

  EXPECT_EQ(archive_.count(QStringLiteral("SC")), 4);
  expectRow(firstRow(db, QStringLiteral("SELECT * FROM SC ORDER BY ID_SC")),
            {{"ID_PACCHETTO", id},
             {"CODICE_AMM", "H501"},
             {"SEZIONE_AMM", "A"},
             {"ID_IMMOBILE", 100000},
             {"PROTOCOLLO", "RM0000001"},
             {"DATA_REG", "2023-01-15"},
             {"NOME_FILE_PLAN", "P100000"},
             {"NUM_SCHEDA", 1},
             {"FORMATO", "A4"},
             {"SCALA", 200}},
            "SC");

  // filesBelow gives paths relative to the supply folder, which is why the expected names have no
  // prefix.
  const QStringList files = filesBelow(folder);
  for (const char* expected :
       {"DOC/H501_202301_DOC.LIS", "DOC/RM0000001.dat", "DOC/RM0000002.dat", "DC/H501_202301_DC.LIS",
        "DC/H501_202301_DC.DAT", "PL/H501_202301_DM.DAT", "PL/H501_202301_SC.DAT", "PL/H501_202301_DM_PL.LIS",
        "PL/H501_202301_PL.zip", "PL/TIFF/P100000.001", "PL/TIFF/P100101.001"})
    EXPECT_TRUE(files.contains(QString::fromLatin1(expected))) << expected;
  // A plan that opens as a 64 by 48 TIFF shows the unpacked plan file is a readable image.
  const QImage plan(folder + QStringLiteral("/PL/TIFF/P100000.001"), "TIFF");
  EXPECT_EQ(plan.size(), QSize(64, 48));
}

// The rows committed point to the supply's files: after a power cut they must find
// them whole. So the files and the folders' new names are on the disk before the commit.
TEST_P(SupplyImportTest, TheSupplysFilesAreOnTheDiskBeforeItsRowsAreCommitted) {
  const QString stun = QStringLiteral("H501_202301");
  ASSERT_TRUE(writeSupply(stun));
  // Disk steps under the program folder are logged as text lines, and message boxes are logged as
  // "box" lines in the same log.
  test::DiskSteps steps(archive_.programFolder());
  steps.noteBoxes(archive_.messages);
  QStringList filesAtSync;
  QStringList emptyAtSync;
  QString committedAtSync;
  // A second connection sees only committed rows, so its count at the sync is what would survive a
  // power cut.
  const QSqlDatabase onlooker = archive_.secondConnection();
  // Runs after each logged step, but it takes its snapshot only at the file-system sync.
  steps.afterStep = [&](disk::Step step, const QString&) {
    if (step != disk::Step::FileSystem) return;
    filesAtSync = filesBelow(supplyFolder(stun));
    for (const QString& file : filesAtSync) {
      // Zero-size files at the sync are collected so that any file not yet fully written would
      // show.
      if (QFileInfo(supplyFolder(stun) + u'/' + file).size() == 0) emptyAtSync << file;
    }
    // What another connection sees is what a power cut now would leave.
    QSqlQuery count(onlooker);
    count.exec(QStringLiteral("SELECT count(*) FROM PACCHETTI"));
    // "unreadable" can never equal "0", so a failed count fails the check below.
    committedAtSync = count.next() ? count.value(0).toString() : QStringLiteral("unreadable");
  };
  SupplyImport supplyImport(archive_.context());
  // The commit is written into the same log, so its place among the disk steps is checked.
  supplyImport.setBeforeCommit([&] { steps.note(QStringLiteral("commit")); });
  ASSERT_EQ(supplyImport.importSupplies(incoming_, {{supplyImport.listSupplies(incoming_).value(0), true}},
                                        &progress_),
            QList<SupplyResult>{SupplyResult::Imported});

  // FORNITURE, made new, by its name first; the move into place is one rename, made
  // durable by the sync after it; on the file the commit, by the sync of dati/ after its
  // journal went.
  QStringList lines = steps.lines();
  // On the file archive the log reads: folder ~, the rename, filesystem ~/FORNITURE, commit,
  // folder ~/dati, box kDone, six lines; the server archive has no "folder ~/dati", so five.
  ASSERT_EQ(lines.size(), archive_.onServer() ? 5 : 6) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.takeFirst(), QStringLiteral("folder ~"));
  // The supply is unpacked under a hidden name ending in ".part-" and word characters, then moved
  // to its final name.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^rename ~/FORNITURE/\\.H501_202301\\.part-\\w+ -> "
                                                "~/FORNITURE/H501_202301$"))
                  .match(lines.takeFirst())
                  .hasMatch());
  QStringList expected{QStringLiteral("filesystem ~/FORNITURE"), QStringLiteral("commit"),
                       QStringLiteral("folder ~/dati"), QStringLiteral("box ") + kDone};
  if (archive_.onServer()) expected.removeOne(QStringLiteral("folder ~/dati"));
  EXPECT_EQ(lines, expected);
  // "0" at the sync means the supply's row was committed only after its files were synced.
  EXPECT_EQ(committedAtSync, QStringLiteral("0"));
  // Every file is in place at the sync, whole; only the mark of an unfinished import is empty.
  filesAtSync.removeOne(QStringLiteral(".lettura-non-terminata"));
  QStringList now = filesBelow(supplyFolder(stun));
  // Equal lists show that no file was added or removed between the sync and the end of the import.
  EXPECT_EQ(filesAtSync, now);
  EXPECT_EQ(emptyAtSync, QStringList{QStringLiteral(".lettura-non-terminata")});
  EXPECT_EQ(archive_.count(QStringLiteral("PACCHETTI")), 1);
}

TEST_P(SupplyImportTest, ASecondImportOfTheSameSupplyChangesNothing) {
  ASSERT_TRUE(writeSupply(QStringLiteral("H501_202301")));
  ASSERT_EQ(importAll(), QList<SupplyResult>{SupplyResult::Imported});
  const QString list =
      supplyFolder(QStringLiteral("H501_202301")) + QStringLiteral("/DOC/H501_202301_DOC.LIS");
  // The list file is overwritten so that any later unpacking of the same supply would show.
  QFile edited(list);
  ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
  edited.write("edited after the import");
  edited.close();
  // Cleared so the check below sees only the second run's messages.
  archive_.messages.clear();

  ASSERT_EQ(importAll(), QList<SupplyResult>{SupplyResult::AlreadyAcquired});
  EXPECT_EQ(archive_.messages.texts(),
            (QStringList{QStringLiteral("Fornitura:H501_202301 già acquisita in precedenza"), kDone}));
  EXPECT_EQ(archive_.count(QStringLiteral("PACCHETTI")), 1);
  EXPECT_EQ(archive_.count(QStringLiteral("ORVEL")), 2);
  EXPECT_EQ(archive_.count(QStringLiteral("UIU")), 4);
  EXPECT_EQ(archive_.count(QStringLiteral("DM")), 8);
  EXPECT_EQ(archive_.count(QStringLiteral("SC")), 4);
  QFile kept(list);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "edited after the import") << "nothing unpacked again";

  // The same identifier in another letter case is another supply.
  for (const QString& name : QDir(incoming_).entryList(QDir::Files))
    ASSERT_TRUE(QFile::rename(QDir(incoming_).filePath(name), QDir(incoming_).filePath(name.toLower())));
  // After every zip in incoming is renamed to lower case, the import yields a second PACCHETTI row
  // keyed after the first, and ORVEL doubles to 4.
  archive_.messages.clear();
  ASSERT_EQ(importAll(), QList<SupplyResult>{SupplyResult::Imported});
  EXPECT_EQ(archive_.messages.texts(), QStringList{kDone});
  EXPECT_EQ(stuns(archive_.db()), QStringLiteral("H501_202301 h501_202301"));
  EXPECT_EQ(archive_.count(QStringLiteral("ORVEL")), 4);
}

TEST_P(SupplyImportTest, ABrokenSupplyRollsBackCompletelyAndTheNextOneImports) {
  const QString broken = QStringLiteral("H501_202301");
  // Each case names itself for the trace, gives text that lastError must contain, and edits the
  // built files. The NUL cases build their QByteArray with an explicit size, because the
  // char-pointer form stops at the first NUL.
  const struct {
    const char* name;
    const char* reason;
    std::function<void(SupplyFiles&)> breakIt;
  } cases[] = {
      {"census count not a number", "Numero di unità non valido",
       [&](SupplyFiles& f) { f.find(broken + "_DC.LIS")->data = "H501|15022023|x\r\n"; }},
      {"document count with a trailing blank", "Numero di documenti non valido",
       [&](SupplyFiles& f) {
         QByteArray& list = f.find(broken + "_DOC.LIS")->data;
         // Start of the list's second line, just past the first '\n'.
         const qsizetype secondLine = list.indexOf('\n') + 1;
         // Overwrites eight characters at a fixed column of that line with a count of 2 padded so
         // that it ends in a blank.
         list.replace(secondLine + 57, 8, "      2 ");
       }},
      {"an empty extra line after the census data", "Data non valida nel campo DATA_REG",
       [&](SupplyFiles& f) { f.find(broken + "_DC.DAT")->data += "\r\n"; }},
      {"a missing plan-sheet file", "_SC.DAT non trovato",
       [&](SupplyFiles& f) {
         // Taking the entry out of the metric package leaves the import with no plan-sheet file to
         // read.
         f.metric.removeIf([&](const ZipEntry& e) { return e.name == broken + "_SC.DAT"; });
       }},
      {"a bad registration date in the polygons", "_DM.DAT",
       [&](SupplyFiles& f) { f.find(broken + "_DM.DAT")->data.replace("15012023", "31022023"); }},
      {"an entry leading out of the documents folder", "Voce non ammessa",
       [&](SupplyFiles& f) {
         // An entry name that climbs two folders above where the documents unpack.
         f.documents.append(ZipEntry{"../../evil.txt", "x"});
       }},
      {"a link in the census package", "evil-link",
       [&](SupplyFiles& f) {
         // A link entry whose target is an absolute path outside the supply.
         f.census.append(ZipEntry{"evil-link", "/etc/passwd", ZipEntry::Kind::Link});
       }},
      {"an entry leading out of the plans folder", "evil.tif",
       [&](SupplyFiles& f) {
         // The same climb written with backslashes, three levels up.
         f.plans.append(ZipEntry{"..\\..\\..\\evil.tif", "x"});
         f.repackPlans(broken);
       }},
      {"a protocol number that is a path", "Numero di protocollo non valido",
       [&](SupplyFiles& f) { f.find(broken + "_DOC.LIS")->data.replace("RM0000002", "../../etc"); }},
      {"a NUL byte in a census text", "Carattere nullo non ammesso nel campo INDIRIZZO",
       [&](SupplyFiles& f) { f.find(broken + "_DC.DAT")->data.replace("|VIA|", QByteArray("|VIA|\0", 6)); }},
      {"a NUL byte in the document list's name", "Carattere nullo non ammesso nel campo DOC_DENOMINAZIONE",
       [&](SupplyFiles& f) { f.find(broken + "_DOC.LIS")->data.replace("ROMA", QByteArray("RO\0A", 4)); }},
      {"a plan name that is a path", "Nome di planimetria non valido",
       [&](SupplyFiles& f) { f.find(broken + "_SC.DAT")->data.replace("P100101", "../../x"); }},
  };
  // A fresh archive per case keeps rows, files and messages from passing from one case to the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestArchive archive(GetParam());
    ASSERT_TRUE(archive.ok()) << archive.error().toStdString();
    // The incoming folder and a sibling that nothing may reach share the test's root
    // with the program folder; the shared temporary folder is none of the test's business.
    incoming_ = archive.folder(QStringLiteral("incoming"));
    const QString sibling = archive.folder(QStringLiteral("sibling"));
    ASSERT_TRUE(writeSupply(broken, c.breakIt));
    ASSERT_TRUE(writeSupply(QStringLiteral("H501_202302")));

    SupplyImport supplyImport(archive.context());
    QList<SupplyItem> items;
    for (const QString& name : supplyImport.listSupplies(incoming_)) items.append({name, true});
    // The expected results put the broken supply first in the listing and the good one second.
    ASSERT_EQ(items.size(), 2);
    // A null progress runs the import with no progress reporting.
    EXPECT_EQ(supplyImport.importSupplies(incoming_, items, nullptr),
              (QList<SupplyResult>{SupplyResult::Failed, SupplyResult::Imported}));
    // After the second supply imports, lastError still holds the cause of the failed one.
    EXPECT_EQ(archive.messages.texts(), (QStringList{kReadError + u'\r' + supplyImport.lastError(), kDone}));
    EXPECT_TRUE(supplyImport.lastError().contains(QString::fromUtf8(c.reason)))
        << supplyImport.lastError().toStdString();

    EXPECT_EQ(stuns(archive.db()), QStringLiteral("H501_202302"));
    const QVariant kept = archive.value(QStringLiteral("SELECT ID_PACCHETTO FROM PACCHETTI"));
    for (const char* table : {"ORVEL", "UIU", "DM", "SC"}) {
      // Without "IS NULL", rows with no key would slip past "<>", which gives NULL for them; 0
      // means every child row belongs to the surviving supply.
      const QString sql =
          QStringLiteral("SELECT count(*) FROM %1 WHERE ID_PACCHETTO <> ? OR ID_PACCHETTO IS NULL")
              .arg(table);
      EXPECT_EQ(archive.value(sql, {kept}).toInt(), 0) << table;
    }
    // The surviving supply's 4 census rows, no more.
    EXPECT_EQ(archive.count(QStringLiteral("UIU")), 4);
    EXPECT_FALSE(QFileInfo::exists(archive.context().paths.supplyFolder(broken)))
        << "half-unpacked folder left";
    EXPECT_TRUE(QFileInfo::exists(archive.context().paths.supplyFolder(QStringLiteral("H501_202302")) +
                                  QStringLiteral("/PL/TIFF/P100000.001")));
    // No file anywhere under the test root may carry "evil" in its path, which catches any entry
    // unpacked outside its folder.
    for (const QString& file : filesBelow(archive.root()))
      EXPECT_FALSE(file.contains(QStringLiteral("evil"))) << file.toStdString();
    // The sibling folder next to incoming must stay empty in every case.
    EXPECT_TRUE(test::holdsNothing(sibling));
  }
}

// A row the archive refuses is told by the archive's cause alone: the supply's list file
// it was read from (unpacked beside FORNITURE, removed with the failed supply) is named
// only where the file itself is at fault (the broken supplies above).
TEST_P(SupplyImportTest, ARowTheArchiveRefusesNamesNoListFile) {
  ASSERT_TRUE(writeSupply(QStringLiteral("H501_202301")));
  // A trigger that refuses every row, as each archive writes one.
  const bool server = archive_.onServer();
  if (server) {
    // The server needs a plpgsql function to raise from; SQLite raises inside the trigger body
    // through RAISE(ABORT).
    ASSERT_TRUE(
        archive_.exec(QStringLiteral("CREATE FUNCTION rifiuta() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$BEGIN RAISE EXCEPTION 'riga rifiutata'; END$$")));
  }
  const QString create = server ? QStringLiteral(
                                      "CREATE TRIGGER rifiuta BEFORE INSERT ON %1 FOR EACH ROW "
                                      "EXECUTE FUNCTION rifiuta()")
                                : QStringLiteral(
                                      "CREATE TRIGGER rifiuta BEFORE INSERT ON %1 BEGIN "
                                      "SELECT RAISE(ABORT, 'riga rifiutata'); END");
  const QString drop =
      server ? QStringLiteral("DROP TRIGGER rifiuta ON %1") : QStringLiteral("DROP TRIGGER rifiuta");
  // Each table in turn gets the trigger, so a refusal on any child table is checked for rollback.
  for (const char* table : {"ORVEL", "UIU", "DM", "SC"}) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(archive_.exec(create.arg(QString::fromLatin1(table))));
    SupplyImport supplyImport(archive_.context());
    EXPECT_EQ(
        supplyImport.importSupplies(incoming_, {{QStringLiteral("H501_202301_40_1.zip"), true}}, nullptr),
        QList<SupplyResult>{SupplyResult::Failed});
    // The trigger's own words, on either archive.
    EXPECT_EQ(supplyImport.lastError().toStdString(), "riga rifiutata");
    // Zero supply rows show that a refusal on a child table also undoes the PACCHETTI row written
    // earlier.
    EXPECT_EQ(archive_.count(QStringLiteral("PACCHETTI")), 0);
    EXPECT_FALSE(QFileInfo::exists(supplyFolder(QStringLiteral("H501_202301"))));
    // Dropped before the next pass, so only one table refuses at a time.
    ASSERT_TRUE(archive_.exec(drop.arg(QString::fromLatin1(table))));
  }
}

// A connection whose driver is not SQLite's: every statement runs and finds nothing.
class OtherResult : public QSqlResult {
 public:
  explicit OtherResult(const QSqlDriver* driver) : QSqlResult(driver) {}

 protected:
  QVariant data(int) override { return {}; }
  bool isNull(int) override { return true; }
  bool reset(const QString&) override { return true; }
  // Every fetch reports no row, so any SELECT through this driver comes back empty while still
  // succeeding.
  bool fetch(int) override { return false; }
  bool fetchFirst() override { return false; }
  bool fetchLast() override { return false; }
  int size() override { return 0; }
  int numRowsAffected() override { return 0; }
};

class OtherDriver : public QSqlDriver {
 public:
  // Claiming only transactions makes begin, commit and rollback reach the methods below, which all
  // succeed.
  bool hasFeature(DriverFeature feature) const override { return feature == Transactions; }
  bool open(const QString&, const QString&, const QString&, const QString&, int, const QString&) override {
    // Opens with no file or server behind it.
    setOpen(true);
    return true;
  }
  void close() override { setOpen(false); }
  QSqlResult* createResult() const override { return new OtherResult(this); }
  bool beginTransaction() override { return true; }
  bool commitTransaction() override { return true; }
  bool rollbackTransaction() override { return true; }
};

// The rows go through SQLite's own connection; without one the archive cannot be
// reached, and the clerk is not sent to repair a file that may well be sound.
TEST_F(SupplyImportFileTest, AnArchiveWithoutSqlitesConnectionIsToldAsNotReached) {
  ASSERT_TRUE(writeSupply(QStringLiteral("H501_202301")));
  // The real connection is kept so it can be put back before the fake one is removed.
  const QSqlDatabase kept = archive_.context().db;
  {
    // The connection lives in an inner scope so that it is gone before removeDatabase, which Qt
    // warns about when the connection is still in use.
    QSqlDatabase other = QSqlDatabase::addDatabase(new OtherDriver, QStringLiteral("other-driver"));
    ASSERT_TRUE(other.open());
    archive_.context().db = other;
    SupplyImport supplyImport(archive_.context());
    EXPECT_EQ(
        supplyImport.importSupplies(incoming_, {{QStringLiteral("H501_202301_40_1.zip"), true}}, nullptr),
        QList<SupplyResult>{SupplyResult::Failed});
    archive_.context().db = kept;
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other-driver"));
  EXPECT_EQ(
      archive_.messages.texts(),
      (QStringList{kReadError + QStringLiteral("\rErrore dell'archivio: impossibile collegare l'archivio dei "
                                               "dati.\rVerificare che la cartella dei dati esista e sia "
                                               "accessibile."),
                   kDone}));
  // Nothing is left under FORNITURE after the failed import.
  EXPECT_EQ(filesBelow(archive_.context().paths.forniture()), QStringList{});
}

TEST_P(SupplyImportTest, AProtocolListedTwiceIsOneDocumentOfItsSupplyOnly) {
  // The second listing (in another letter case) edits the row of the first.
  ASSERT_TRUE(writeSupply(QStringLiteral("H501_202301"), [](SupplyFiles& f) {
    // The second protocol becomes the first one in lower case, so the list names one document
    // twice.
    f.find(QStringLiteral("H501_202301_DOC.LIS"))->data.replace("RM0000002", "rm0000001");
  }));
  ASSERT_TRUE(writeSupply(QStringLiteral("H501_202302")));
  ASSERT_EQ(importAll(), (QList<SupplyResult>{SupplyResult::Imported, SupplyResult::Imported}));
  const QSqlDatabase db = archive_.db();
  QSqlQuery query(db);
  ASSERT_TRUE(
      query.exec(QStringLiteral("SELECT P.STUN, O.PROTOCOLLO, O.PATH FROM ORVEL O JOIN PACCHETTI P USING "
                                "(ID_PACCHETTO) ORDER BY O.ID_ORVEL")));
  QStringList rows;
  while (query.next())
    rows.append(query.value(0).toString() + ' ' + query.value(1).toString() + ' ' +
                QFileInfo(query.value(2).toString()).fileName());
  // The first supply keeps one row holding the later, lower-case listing, while the second
  // supply's RM0000001 stays a row of its own: protocols match across letter case within a supply
  // only.
  EXPECT_EQ(rows, (QStringList{QStringLiteral("H501_202301 rm0000001 rm0000001.dat"),
                               QStringLiteral("H501_202302 RM0000001 RM0000001.dat"),
                               QStringLiteral("H501_202302 RM0000002 RM0000002.dat")}));
}

TEST_P(SupplyImportTest, FieldsMissingAtTheEndOfALineAreEmptyTextsAndZeros) {
  // A census line cut after DATA_REG, a polygon line and a plan-sheet line cut after
  // theirs, a document list whose first line stops before the name and one protocol
  // line too short to reach its column: what is missing is stored as an empty text
  // (the same as an empty field) or 0, never as "no value".
  ASSERT_TRUE(writeSupply(QStringLiteral("H501_202301"), [](SupplyFiles& f) {
    // Census and polygon lines for building 7 that stop right after the registration date.
    f.find(QStringLiteral("H501_202301_DC.DAT"))->data += "H501|A|7|RM0000001|15012023\r\n";
    f.find(QStringLiteral("H501_202301_DM.DAT"))->data += "H501|A|7|RM0000001|15012023\r\n";
    f.find(QStringLiteral("H501_202301_SC.DAT"))->data += "H501|A|7|RM0000001|15012023|P7\r\n";
    QByteArray& list = f.find(QStringLiteral("H501_202301_DOC.LIS"))->data;
    // Removing the name leaves DOC_DENOMINAZIONE with nothing to read.
    list.replace(list.indexOf("ROMA"), 4, "");
    // Blanks and a 3: a protocol line too short to reach its column, which gives the one ORVEL row
    // with an empty PROTOCOLLO.
    list += "       3\r\n";
  }));
  ASSERT_EQ(importAll(), QList<SupplyResult>{SupplyResult::Imported});
  const QStringList texts{
      "ZONA",      "CATEGORIA", "CLASSE",       "PART_SPECIALE", "LOTTO",        "EDIFICIO",      "SCALA",
      "INT1",      "INT2",      "PIANO1",       "PIANO2",        "PIANO3",       "PIANO4",        "SEZIONE",
      "FOGLIO",    "NUMERO",    "DENOMINATORE", "SUBALTERNO",    "EDIFICIALITA", "FLAG_GRAFFATI", "TOPONIMO",
      "INDIRIZZO", "CIV1",      "CIV2",         "CIV3",          "FLAG_ULT_IND"};
  // "= ''" yields 1 only for an empty text; a NULL would yield NULL, which toInt turns into 0, so
  // the check fails.
  for (const QString& column : texts)
    EXPECT_EQ(
        archive_.value(QStringLiteral("SELECT %1 = '' FROM UIU WHERE ID_IMMOBILE = 7").arg(column)).toInt(),
        1)
        << column.toStdString();
  for (const QString& column :
       {QStringLiteral("CONSISTENZA"), QStringLiteral("SUPERFICIE"), QStringLiteral("RENDITA")})
    EXPECT_EQ(
        archive_.value(QStringLiteral("SELECT %1 = 0 FROM UIU WHERE ID_IMMOBILE = 7").arg(column)).toInt(), 1)
        << column.toStdString();
  EXPECT_EQ(archive_
                .value(QStringLiteral("SELECT AMBIENTE = '' AND PROG_POLIGONO = 0 AND ALTEZZA_MAX = 0 "
                                      "FROM DM WHERE ID_IMMOBILE = 7"))
                .toInt(),
            1);
  EXPECT_EQ(archive_
                .value(QStringLiteral("SELECT FORMATO = '' AND NUM_SCHEDA = 0 AND SCALA = 0 "
                                      "FROM SC WHERE ID_IMMOBILE = 7"))
                .toInt(),
            1);
  EXPECT_EQ(archive_.value(QStringLiteral("SELECT DOC_DENOMINAZIONE = '' FROM PACCHETTI")).toInt(), 1);
  EXPECT_EQ(archive_.value(QStringLiteral("SELECT count(*) FROM ORVEL WHERE PROTOCOLLO = ''")).toInt(), 1);
}

TEST_F(SupplyImportFileTest, ListingTakesTheMunicipalitysZipsOnly) {
  // These are refused: another municipality's code, a five-digit year-month, 41 in place of 40, an
  // extra numbered part, and a character before the code.
  for (const char* name :
       {"H501_202301_40_1.zip", "h501_202302_40_1.ZIP", "H501_202303_40.zip", "F205_202301_40_1.zip",
        "H501_20230_40_1.zip", "H501_202301_41_1.zip", "H501_202304_40_1_1.zip", "XH501_202301_40_1.zip"}) {
    QFile file(QDir(incoming_).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  SupplyImport supplyImport(archive_.context());
  // The code is accepted in lower case, and both the "_40" and "_40_1" forms are listed.
  EXPECT_EQ(supplyImport.listSupplies(incoming_),
            (QStringList{QStringLiteral("H501_202303_40.zip"), QStringLiteral("H501_202301_40_1.zip"),
                         QStringLiteral("h501_202302_40_1.zip")}));

  // The code is a literal, never a pattern.
  archive_.ente.belfiore = QStringLiteral("H5?1");
  // As patterns, "H5?1" and "*" would match the H501 zips; an empty listing shows they are
  // compared as literal text.
  EXPECT_TRUE(supplyImport.listSupplies(incoming_).isEmpty());
  archive_.ente.belfiore = QStringLiteral("*");
  EXPECT_TRUE(supplyImport.listSupplies(incoming_).isEmpty());

  archive_.ente.belfiore = QStringLiteral("H50");
  // A three-character code is not ready, and asking about it posts the settings message once.
  EXPECT_FALSE(supplyImport.belfioreReady());
  EXPECT_EQ(archive_.messages.texts(),
            QStringList{QStringLiteral("Codice Ente non ancora impostato nella scheda impostazioni")});
  archive_.ente.belfiore = QStringLiteral("H501");
  EXPECT_TRUE(supplyImport.belfioreReady());
}

TEST_P(SupplyImportTest, EmptyUntickedAndUnnamedItems) {
  SupplyImport supplyImport(archive_.context());
  // With no items the result is empty and the only message is the nothing-to-import notice,
  // without kDone.
  EXPECT_TRUE(supplyImport.importSupplies(incoming_, {}, &progress_).isEmpty());
  EXPECT_EQ(archive_.messages.texts(), QStringList{QStringLiteral("Non vi sono elementi da importare")});

  ASSERT_TRUE(writeSupply(QStringLiteral("H501_202301")));
  archive_.messages.clear();
  // An unticked item stores nothing, yet the run still ends with kDone.
  EXPECT_EQ(
      supplyImport.importSupplies(incoming_, {{QStringLiteral("H501_202301_40_1.zip"), false}}, &progress_),
      QList<SupplyResult>{SupplyResult::NotTicked});
  EXPECT_EQ(archive_.messages.texts(), QStringList{kDone});
  EXPECT_EQ(archive_.count(QStringLiteral("PACCHETTI")), 0);

  // An identifier that is not year and month, or whose packages are missing, fails.
  archive_.messages.clear();
  // One identifier whose year-month is not numeric, and one supply whose packages were never
  // written.
  EXPECT_EQ(supplyImport.importSupplies(incoming_,
                                        {{QStringLiteral("H501_2023AB_40_1.zip"), true},
                                         {QStringLiteral("H501_202309_40.zip"), true}},
                                        nullptr),
            (QList<SupplyResult>{SupplyResult::Failed, SupplyResult::Failed}));
  const QStringList texts = archive_.messages.texts();
  ASSERT_EQ(texts.size(), 3);
  // The message names the identifier stem taken from the zip name, not the zip name itself.
  EXPECT_EQ(texts[0], kReadError + QStringLiteral("\rIdentificativo di fornitura non valido: H501_2023AB"));
  EXPECT_EQ(texts[1], kReadError + u'\r' + supplyImport.lastError());
  // The supply with no packages fails on its missing document list, and lastError names that file.
  EXPECT_TRUE(supplyImport.lastError().contains(QStringLiteral("H501_202309_DOC.LIS")))
      << texts[1].toStdString();
  EXPECT_EQ(texts[2], kDone);
  EXPECT_EQ(archive_.count(QStringLiteral("PACCHETTI")), 0);
  // No folder is left behind for the supply that failed.
  EXPECT_FALSE(QFileInfo::exists(supplyFolder(QStringLiteral("H501_202309"))));
}

// The check note beside the archive and the import, as the desk runs it: DM and SC opened
// with repair (checked in full unless the note vouches for them), then the supply.
class ImportCheckNoteTest : public SupplyImportFileTest {
 protected:
  void SetUp() override {
    SupplyImportFileTest::SetUp();
    // The tables take their time from now_, so the tests move the note's check times by moving
    // now_.
    archive_.context().tables->setClock([this] { return now_; });
  }

  // `afterOpening` runs once DM and SC are open, before the supply is read.
  void importAsTheDesk(const QString& stun, const std::function<void()>& afterOpening = {}) {
    ASSERT_TRUE(writeSupply(stun));
    SupplyImport supplyImport(archive_.context());
    // DM and SC are opened with repair before any supply is read, as the desk does; this is when a
    // full check and its note entry can happen.
    ASSERT_TRUE(supplyImport.openTables());
    if (afterOpening) afterOpening();
    ASSERT_EQ(supplyImport.importSupplies(incoming_, {{stun + QStringLiteral("_40_1.zip"), true}}, nullptr),
              QList<SupplyResult>{SupplyResult::Imported})
        << supplyImport.lastError().toStdString();
  }

  // Since when the note vouches for `table` with the archive file as it is now.
  std::optional<QDateTime> vouchedSince(const QString& table) {
    const QString file = archive_.context().paths.archiveFile();
    // Without a readable state of the archive file, nothing can be vouched for.
    const auto state = archiveFileState(file);
    if (!state) return std::nullopt;
    // The note is read afresh from the archive file each time, at now_.
    return ArchiveCheckMark(file).vouchesFor(table, *state, now_);
  }

  const QStringList tables_{QStringLiteral("DM"), QStringLiteral("SC")};
  // A fixed starting time in UTC; the tests move forward from it in days.
  QDateTime now_ = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
};

TEST_F(ImportCheckNoteTest, AfterACommittedImportTheNoteVouchesForDmAndScUntilTheWeeklyFullCheck) {
  // The first import checks DM and SC in full at this time.
  const QDateTime firstCheck = now_;
  importAsTheDesk(QStringLiteral("H501_202301"));
  for (const QString& table : tables_) EXPECT_EQ(vouchedSince(table), firstCheck) << table.toStdString();

  // The next import, a day later, checks neither again: the note still stands on the
  // first check.
  now_ = firstCheck.addDays(1);
  importAsTheDesk(QStringLiteral("H501_202302"));
  EXPECT_EQ(archive_.count(QStringLiteral("PACCHETTI")), 2);
  for (const QString& table : tables_) EXPECT_EQ(vouchedSince(table), firstCheck) << table.toStdString();

  // A week after that check the note vouches no more: the next import checks both in
  // full, and the note stands on that check.
  now_ = firstCheck.addDays(ArchiveCheckMark::kFullCheckDays);
  // At exactly kFullCheckDays after the first check the note vouches no more, even before the next
  // import.
  for (const QString& table : tables_) EXPECT_EQ(vouchedSince(table), std::nullopt) << table.toStdString();
  importAsTheDesk(QStringLiteral("H501_202303"));
  // The full check at opening puts the note's time at the new now_.
  for (const QString& table : tables_) EXPECT_EQ(vouchedSince(table), now_) << table.toStdString();
}

// Damage met anywhere once DM and SC were found sound may lie in them: the note drops,
// and an import committed after it does not vouch for them again.
TEST_F(ImportCheckNoteTest, DamageMetBeforeOrAfterTheImportLeavesNoNoteForDmAndSc) {
  // Only an active watch counts reports, and the checks below depend on that count rising.
  ASSERT_TRUE(ArchiveDamageWatch::active());
  // Transmissions over many pages, one of them spoilt: the import itself never reads them.
  for (int i = 0; i < 600; ++i)
    ASSERT_TRUE(archive_.exec(QStringLiteral("INSERT INTO TRASM (DESCRIZIONE) VALUES (?)"),
                              {QString(200, QLatin1Char('x'))}));
  // dbstat lists the table's pages; OFFSET 10 picks the eleventh leaf by page number.
  const int leaf =
      archive_
          .value(QStringLiteral("SELECT pageno FROM dbstat WHERE name='TRASM' AND pagetype='leaf' "
                                "ORDER BY pageno LIMIT 1 OFFSET 10"))
          .toInt();
  ASSERT_GT(leaf, 0);
  // Closed so the write goes to the file with no connection open on it; the reopened connection
  // reads the page as written.
  archive_.archive().close();
  {
    QFile file(archive_.context().paths.archiveFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Page numbers count from 1 and the seek assumes 4096-byte pages: leaf 12 starts at byte 11 ×
    // 4096 = 45056.
    ASSERT_TRUE(file.seek(qint64(leaf - 1) * 4096));
    file.write(QByteArray(4096, '\xA5'));
  }
  ASSERT_TRUE(archive_.archive().open());
  // Reads every row so the spoiled page is read and reported to the watch; the query's outcome is
  // ignored.
  const auto meetDamage = [this] {
    QSqlQuery q(archive_.db());
    q.exec(QStringLiteral("SELECT * FROM TRASM"));
    while (q.next()) {
    }
  };

  // First pass: the damage is met after DM and SC are opened and before the supply is read. Second
  // pass: it is met once the import has committed.
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "damage met before the import" : "damage met after the import");
    // The count before the pass, so each pass must add reports of its own.
    const quint64 reports = ArchiveDamageWatch::reports();
    importAsTheDesk(before ? QStringLiteral("H501_202301") : QStringLiteral("H501_202302"),
                    before ? std::function<void()>(meetDamage) : std::function<void()>());
    if (!before) meetDamage();
    EXPECT_GT(ArchiveDamageWatch::reports(), reports);
    // In both passes the note no longer vouches for DM or SC.
    for (const QString& table : tables_) EXPECT_EQ(vouchedSince(table), std::nullopt) << table.toStdString();
  }
}

}  // namespace
}  // namespace pelorin
