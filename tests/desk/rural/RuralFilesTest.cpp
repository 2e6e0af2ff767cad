/*
 * Reads rural-buildings files with RuralFiles into a TestArchive and compares what is stored in
 * TER, TIT and SOG with what each line should give. writeFile turns UTF-8 lines into Windows-1252
 * text in the program folder, and rows fetches a table's stored values without its key.
 * RuralFilesOf holds the archive and a reader bound to its context, run on one archive or
 * parameterized over both kinds. The checks cover field parsing and skipped lines, texts of rights
 * and subjects, the order of name refusals, reading a file once per table, failures that keep
 * nothing, and the warning when the disk does not confirm a commit.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cerrno>
#include <optional>
#include "common/Cp1252.h"
#include "desk/core/context/ProgramLog.h"

#include "desk/core/rural/RuralFiles.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"
#include "support/ReadingProgram.h"
#include "support/RefusingTrigger.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

using test::TestArchive;

// Writes `lines` (given in UTF-8) as a Windows-1252 text with CR LF line ends.
QString writeFile(const QString& folder, const QString& name, const QStringList& lines,
                  const QByteArray& lineEnd = "\r\n") {
  QByteArray bytes;
  for (const QString& l : lines) {
    const QByteArray utf8 = l.toUtf8();
    // Each line is turned from UTF-8 into Windows-1252, so "à" becomes a single byte. The line end
    // follows every line, the last one included.
    bytes += QByteArray::fromStdString(
        common::utf8ToCp1252(std::string_view(utf8.constData(), size_t(utf8.size()))));
    bytes += lineEnd;
  }
  const QString path = QDir(folder).filePath(name);
  QFile f(path);
  // A failed write only marks the test failed. The path is still returned, so the read reports
  // what it finds.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    ADD_FAILURE() << "cannot write " << path.toStdString();
  return path;
}

// All rows of a table (without its key), in the order they were stored.
QList<QVariantList> rows(TestArchive& t, const QString& table) {
  QList<QVariantList> result;
  QSqlQuery q(t.db());
  // ORDER BY 1 sorts on the first column, the key, which the loop then skips by starting at column
  // 1.
  EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)));
  while (q.next()) {
    QVariantList row;
    for (int i = 1; i < q.record().count(); ++i) row << q.value(i);
    result << row;
  }
  return result;
}

// On the file (RuralFilesTest), or on both archives (RuralFilesOnBoth).
template <class Base>
class RuralFilesOf : public Base {
 protected:
  // Stops the test before any read if the archive did not open.
  void SetUp() override { ASSERT_TRUE(t.ok()) << t.error().toStdString(); }
  QString folder() const { return t.programFolder(); }
  RuralReadResult read(RuralKind kind, const QString& path) { return files.readFile(kind, path); }

  // t must come before files, because members are built in declaration order and files takes t's
  // context.
  TestArchive t{test::archiveOf<Base>()};
  RuralFiles files{t.context()};
};
using RuralFilesTest = RuralFilesOf<::testing::Test>;
using RuralFilesOnBoth = RuralFilesOf<::testing::TestWithParam<ArchiveKind>>;

TEST_P(RuralFilesOnBoth, ParcelsAreStoredFieldByFieldAndForeignLinesSkipped) {
  // In the first line, text fields keep trailing spaces ("T ", "0002 ") while " 7" reads as 7. The
  // F205 line of another municipality and the empty line are skipped. The first stored column is
  // the file name without its extension.
  const QString path =
      writeFile(folder(), QStringLiteral("H501_2009.TER"),
                {
                    QStringLiteral("H501|x|12|T |3|1|44|00123| 7|0002 |E|Seminativo à|1|20|30"),
                    QStringLiteral("F205|x|99|T|1|1|1|1|1|1|E|C|1|1|1"),      // another municipality
                    QString(),                                                // empty line
                    QStringLiteral("h501|x| 12|T|12 |-5|2147483648|N|x1|S"),  // too few fields
                });
  EXPECT_EQ(read(RuralKind::Ter, path), RuralReadResult::Read);
  EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
  const QList<QVariantList> r = rows(t, QStringLiteral("TER"));
  ASSERT_EQ(r.size(), 2);
  const QVariantList first{QStringLiteral("H501_2009"),
                           12,
                           QStringLiteral("T "),
                           3,
                           1,
                           44,
                           QStringLiteral("00123"),
                           7,
                           QStringLiteral("0002 "),
                           QStringLiteral("E"),
                           QString::fromUtf8("Seminativo à"),
                           1,
                           20,
                           30};
  EXPECT_EQ(r[0], first);
  // The "h501" line is stored, so the municipality matches in any case. " 12" reads as 12, but "12
  // ", "2147483648" and "x1" each give 0, and fields missing from the line give empty text or 0.
  const QVariantList second{
      QStringLiteral("H501_2009"), 12,          QStringLiteral("T"), 0, -5, 0, QStringLiteral("N"), 0,
      QStringLiteral("S"),         QString(""), QString(""),         0, 0,  0};
  EXPECT_EQ(r[1], second);
}

TEST_P(RuralFilesOnBoth, RightsTakeTheTextOfTheirTrimmedCaseSensitiveCode) {
  const struct {
    const char* code;
    const char* text;
  } cases[] = {
      {"10", "Proprietà"},
      {" 10 ", "Proprietà"},
      {"1t", "Proprietà per l`area"},
      {"1S", "Assenza di titolo"},
      {"72", "Cousufruttuario generale con diritto di accrescimento"},
      {"990", "Presenza di titolo non codificato"},
      {"991", "Assenza di titolo"},
      {"", "Assenza di titolo"},
  };
  // Each case puts its code in the seventh field of an otherwise identical TIT line.
  QStringList lines;
  for (const auto& c : cases)
    lines << QStringLiteral("H501|x|7|P|12|T|%1|TIT 1|1|2|C|0").arg(QString::fromUtf8(c.code));
  ASSERT_EQ(read(RuralKind::Tit, writeFile(folder(), QStringLiteral("H501_A.TIT"), lines)),
            RuralReadResult::Read);
  const QList<QVariantList> r = rows(t, QStringLiteral("TIT"));
  ASSERT_EQ(r.size(), qsizetype(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].code);
    // Column 5 keeps the code as read, spaces included. Column 6 holds the text of the trimmed
    // code, so " 10 " gets the text of "10", and even an empty code gets a text.
    EXPECT_EQ(r[i][5].toString(), QString::fromUtf8(cases[i].code));  // stored as read
    EXPECT_EQ(r[i][6].toString(), QString::fromUtf8(cases[i].text));
  }
  const QVariantList fields{QStringLiteral("H501_A"),
                            7,
                            QStringLiteral("P"),
                            12,
                            QStringLiteral("T"),
                            QStringLiteral("10"),
                            QString::fromUtf8("Proprietà"),
                            QStringLiteral("TIT 1"),
                            1,
                            2,
                            QStringLiteral("C"),
                            0};
  EXPECT_EQ(r[0], fields);
}

TEST_P(RuralFilesOnBoth, SubjectsArePersonsOnlyForTypeP) {
  const QString path =
      writeFile(folder(), QStringLiteral("H501_A.SOG"),
                {
                    QStringLiteral("H501|x|1|P|ROSSI|MARIO|1|05031950|H501|RSSMRA50C05H501X|nota"),
                    QStringLiteral("H501|x|2|P|BIANCHI|ANNA|2|31022001|F205|BNCNNA|"),
                    QStringLiteral("H501|x|3|P|VERDI|LUCA|M|30121899|H501|VRDLCU|"),
                    QStringLiteral("H501|x|4|P|NERI|GINO|1|31121899|H501|NRIGNI|"),
                    QStringLiteral("H501|x|5|p|SOCIETA' AGRICOLA|H501|01234567890|srl"),
                    QStringLiteral("H501|x|6|G|COMUNE DI ROMA |H501|02438750586|ente"),
                });
  ASSERT_EQ(read(RuralKind::Sog, path), RuralReadResult::Read);
  const QList<QVariantList> r = rows(t, QStringLiteral("SOG"));
  ASSERT_EQ(r.size(), 6);
  const QString f = QStringLiteral("H501_A");
  const QVariant none;
  // Nullness is compared first and text only when a value is expected, so a null sex or date is
  // told apart from an empty string.
  auto expectRow = [](const QVariantList& got, const QVariantList& want) {
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].isNull(), want[i].isNull());
      if (!want[i].isNull()) {
        EXPECT_EQ(got[i].toString(), want[i].toString());
      }
    }
  };
  // For type P, surname and name are joined with a space, sex "1" gives "M", and ddmmyyyy becomes
  // an ISO date. Sex "2" and "M" both give "F". 31022001 is no real date and 30121899 is too
  // early, so both store no date, while 31121899 is kept.
  expectRow(r[0], {f, 1, "P", "ROSSI MARIO", "M", "1950-03-05", "H501", "RSSMRA50C05H501X", "nota"});
  expectRow(r[1], {f, 2, "P", "BIANCHI ANNA", "F", none, "F205", "BNCNNA", ""});
  expectRow(r[2], {f, 3, "P", "VERDI LUCA", "F", none, "H501", "VRDLCU", ""});
  expectRow(r[3], {f, 4, "P", "NERI GINO", "M", "1899-12-31", "H501", "NRIGNI", ""});
  // Lowercase "p" is no person. Like "G", its line is read as a body: one name kept with its
  // trailing space, and no sex or date.
  expectRow(r[4], {f, 5, "p", "SOCIETA' AGRICOLA", none, none, "H501", "01234567890", "srl"});
  expectRow(r[5], {f, 6, "G", "COMUNE DI ROMA ", none, none, "H501", "02438750586", "ente"});
}

TEST_P(RuralFilesOnBoth, TheRestOfALineKeepsAThousandCharactersAfterEachField) {
  // After field 1 the rest is "x|5|", 994 x, "|7": the "77" loses its second digit.
  const QString tipo(994, QLatin1Char('x'));
  const QString path =
      writeFile(folder(), QStringLiteral("H501_L.TER"), {QStringLiteral("H501|x|5|%1|77|6|7").arg(tipo)});
  ASSERT_EQ(read(RuralKind::Ter, path), RuralReadResult::Read);
  // All 994 x fit in the first 1000 characters after field 1.
  EXPECT_EQ(t.value(QStringLiteral("SELECT TIPO_TER FROM TER")).toString(), tipo);
  EXPECT_EQ(t.value(QStringLiteral("SELECT PROGRESSIVO FROM TER")).toInt(), 7);
  // Only the first "7" of "77" falls within the limit, and the "6" and final "7" beyond it are
  // lost, so TR reads as 0.
  EXPECT_EQ(t.value(QStringLiteral("SELECT TR FROM TER")).toInt(), 0);
}

TEST_P(RuralFilesOnBoth, LinesEndingInALoneLineFeedAreStillOneRowEach) {
  const QString path = writeFile(folder(), QStringLiteral("H501_N.TER"),
                                 {QStringLiteral("H501|x|1"), QStringLiteral("H501|x|2")}, "\n");
  // A lone line feed also ends a line, so the two lines give two rows.
  ASSERT_EQ(read(RuralKind::Ter, path), RuralReadResult::Read);
  EXPECT_EQ(t.count(QStringLiteral("TER")), 2);
}

TEST_P(RuralFilesOnBoth, RefusalsComeInTheirOrderAndReadNothing) {
  const struct {
    const char* name;
    const char* belfiore;
    const char* message;  // empty: read
  } cases[] = {
      {"H501_2009.ter", "H501", "Tipo di file non valido"},
      {"x501_2009.ter", "H501", "Tipo di file non valido"},
      {"H501_2009.TER.bak", "H501", "Tipo di file non valido"},
      {"H501_2009.TIT", "H501", "Tipo di file non valido"},
      {"X501_2009.TER", "H501", "Il codice del'ente non corrisponde"},
      {"H501_2009.TER", "", "Il codice del'ente non corrisponde"},
      {"H50_2009.TER", "H50", "Il codice del'ente non corrisponde"},
      {"h501_2009.TER", "H501", ""},
      {"H501_2010.TER", "h501", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets the municipality code before reading. The count taken before shows that a
    // refusal stores nothing.
    t.ente.belfiore = QString::fromLatin1(c.belfiore);
    t.messages.clear();
    const int before = t.count(QStringLiteral("TER"));
    const QString path = writeFile(folder(), QString::fromLatin1(c.name), {QStringLiteral("H501|x|1")});
    const RuralReadResult result = read(RuralKind::Ter, path);
    // The type check comes first: the extension must be upper-case TER and come last, even when
    // the code is also wrong. Then the name's code is compared with the municipality's in any
    // case. An empty code, and the three-letter "H50" even when it matches, are refused.
    if (*c.message) {
      EXPECT_NE(result, RuralReadResult::Read);
      EXPECT_EQ(t.messages.texts(), QStringList{QString::fromUtf8(c.message)});
      EXPECT_EQ(t.count(QStringLiteral("TER")), before);
    } else {
      EXPECT_EQ(result, RuralReadResult::Read);
      EXPECT_TRUE(t.messages.empty());
      EXPECT_EQ(t.count(QStringLiteral("TER")), before + 1);
    }
  }
}

TEST_P(RuralFilesOnBoth, AFileIsReadOncePerTableWhateverTheCaseOfItsName) {
  const QStringList line{QStringLiteral("H501|x|1|P|2|T|10||1|1|C|0|")};
  ASSERT_EQ(read(RuralKind::Ter, writeFile(folder(), QStringLiteral("H501_2009.TER"), line)),
            RuralReadResult::Read);
  QDir(folder()).mkpath(QStringLiteral("other"));
  // The same name in lower case, in another folder, counts as the file already read, so nothing
  // more is stored.
  const QString again = writeFile(folder() + QStringLiteral("/other"), QStringLiteral("h501_2009.TER"), line);
  EXPECT_EQ(read(RuralKind::Ter, again), RuralReadResult::AlreadyRead);
  EXPECT_EQ(t.messages.texts(), QStringList{QString::fromUtf8("Il file è stato già letto in precedenza")});
  EXPECT_EQ(t.count(QStringLiteral("TER")), 1);
  // The same name in another table is another file.
  EXPECT_EQ(read(RuralKind::Tit, writeFile(folder(), QStringLiteral("H501_2009.TIT"), line)),
            RuralReadResult::Read);
  EXPECT_EQ(t.count(QStringLiteral("TIT")), 1);
}

TEST_P(RuralFilesOnBoth, AFileOfOtherMunicipalitiesOnlyStoresNothingAndCanBeReadAgain) {
  const QString path =
      writeFile(folder(), QStringLiteral("H501_F.SOG"), {QStringLiteral("F205|x|1|P|A|B|1|01011950")});
  // A file with only other municipalities' lines stores nothing and is not recorded as read, so
  // reading it again gives Read rather than AlreadyRead.
  EXPECT_EQ(read(RuralKind::Sog, path), RuralReadResult::Read);
  EXPECT_EQ(read(RuralKind::Sog, path), RuralReadResult::Read);
  EXPECT_TRUE(t.messages.empty());
  EXPECT_EQ(t.count(QStringLiteral("SOG")), 0);
}

// The box keeps its fixed first line and says why below it; the log keeps which file.
TEST_P(RuralFilesOnBoth, AFailureIsToldWithItsReasonAndLeavesNothingOfTheFile) {
  // A row the archive refuses on the hundredth line, with a text written for the clerk:
  // it is told as it stands, as every such refusal is.
  ASSERT_TRUE(test::refuseRows(t, QStringLiteral("BEFORE INSERT"), QStringLiteral("TER"),
                               QStringLiteral("NEW.COD_TER = 100"), QStringLiteral("Terreno non ammesso")));
  // This first file's one row must survive every failing case below.
  ASSERT_EQ(
      read(RuralKind::Ter, writeFile(folder(), QStringLiteral("H501_OK.TER"), {QStringLiteral("H501|x|1")})),
      RuralReadResult::Read);
  QStringList lines;
  // 120 lines with the trigger on the hundredth, so 99 rows go in before the refusal and none of
  // them may stay.
  for (int i = 1; i <= 120; ++i) lines << QStringLiteral("H501|x|%1|T").arg(i);
  const QString refused = writeFile(folder(), QStringLiteral("H501_KO.TER"), lines);
  // A NUL byte in a text of the municipality's third line: no archive takes it.
  const QString nul =
      writeFile(folder(), QStringLiteral("H501_NUL.TER"),
                {QStringLiteral("F205|x|1|T") + QChar(0), QStringLiteral("H501|x|2|T"),
                 QStringLiteral("H501|x|3|T|1|1|1|1|1|1|E|Semi") + QChar(0) + QStringLiteral("nativo")});
  const QString missing = QDir(folder()).filePath(QStringLiteral("H501_NONE.TER"));
  const QString aFolder = QDir(folder()).filePath(QStringLiteral("H501_DIR.TER"));
  ASSERT_TRUE(QDir().mkpath(aFolder));
  // The NUL in the skipped F205 line is not reported. Only the municipality's third line is named.
  const struct {
    const char* name;
    QString path;
    QString reason;
  } cases[] = {
      {"a row the archive refuses", refused, QStringLiteral("Terreno non ammesso")},
      {"a NUL byte in a text", nul,
       QStringLiteral("La riga 3 del file contiene un carattere nullo, che l'archivio non ammette: il file è "
                      "danneggiato, richiederne una nuova copia.")},
      {"a file that is not there", missing,
       QStringLiteral("Impossibile leggere il file %1: file o cartella inesistente").arg(missing)},
      {"a folder chosen as the file", aFolder,
       QStringLiteral("Impossibile leggere il file %1: è una cartella").arg(aFolder)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.messages.clear();
    // Each failure gives Failed and one box: the fixed first line, then the reason. lastError
    // holds the reason alone, and the log holds the path with it.
    EXPECT_EQ(read(RuralKind::Ter, c.path), RuralReadResult::Failed);
    EXPECT_EQ(t.messages.texts(),
              QStringList{QStringLiteral("Si è verificato un errore nella lettura del file\r") + c.reason});
    EXPECT_EQ(files.lastError(), c.reason);
    const QString log = QString::fromUtf8(test::readAll(ProgramLog::fileIn(t.programFolder())));
    EXPECT_TRUE(log.contains(QStringLiteral("Lettura del file %1 non riuscita: %2\n").arg(c.path, c.reason)))
        << log.toStdString();
    // The count stays at 1, so no failing file keeps any row, not even those before the failing
    // line.
    EXPECT_EQ(t.count(QStringLiteral("TER")), 1);
  }
  // The archive is free for the next file.
  EXPECT_EQ(
      read(RuralKind::Ter, writeFile(folder(), QStringLiteral("H501_OK2.TER"), {QStringLiteral("H501|x|2")})),
      RuralReadResult::Read);
  // After all the failures a new file reads normally and adds its row.
  EXPECT_EQ(t.count(QStringLiteral("TER")), 2);
}

INSTANTIATE_TEST_SUITE_P(Archives, RuralFilesOnBoth, test::archiveKinds(), test::archiveKindName);

// A file whose commit SQLite reports failed only because the sync of the data folder
// after it failed is read: its rows stay, and a warning says to read it again should a
// power cut take them back. A commit truly refused (another program reading) keeps
// nothing, and the file can be read once the archive is free.
TEST_F(RuralFilesTest, AReadTheDiskDidNotConfirmIsKeptAndTold) {
  t.waitBriefly();
  const QString path = writeFile(folder(), QStringLiteral("H501_ALTO.TER"),
                                 {QStringLiteral("H501|x|1"), QStringLiteral("H501|x|2")});
  const QString dati = QDir::toNativeSeparators(t.context().paths.dati());
  // With confirmed false, a reading program holds the archive and the commit is refused: no rows
  // and an Information box. With confirmed true, the sync of the dati folder fails with EIO: both
  // rows stay and a Warning names the file and the data folder.
  for (const bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed ? "not confirmed by the disk" : "refused");
    t.messages.clear();
    RuralReadResult result;
    {
      // The disk steps and the reader live only in this block, so the archive is free and the disk
      // is normal again before the checks and the next round.
      test::DiskSteps steps(t.programFolder());
      std::optional<test::ReadingProgram> reader;
      if (confirmed) {
        steps.failStep(disk::Step::Folder, EIO, QStringLiteral("dati"));
      } else {
        ASSERT_TRUE(reader.emplace(t.context().paths.archiveFile()).ok());
      }
      result = read(RuralKind::Ter, path);
    }
    EXPECT_EQ(result, confirmed ? RuralReadResult::Read : RuralReadResult::Failed);
    // Two rows when the sync failed and none when the commit was refused, so that case reads like
    // a file never read.
    EXPECT_EQ(t.count(QStringLiteral("TER")), confirmed ? 2 : 0);
    ASSERT_EQ(t.messages.boxes().size(), 1);
    EXPECT_EQ(t.messages.boxes()[0].kind, confirmed ? test::RecordingMessages::Kind::Warning
                                                    : test::RecordingMessages::Kind::Information);
    EXPECT_EQ(
        t.messages.lastText().toStdString(),
        (confirmed ? QStringLiteral("Il file H501_ALTO.TER è stato letto e registrato nell'archivio, ma il "
                                    "disco non ha confermato la registrazione (errore del disco).\rSe dopo "
                                    "un'interruzione di corrente i dati del file H501_ALTO.TER mancassero, "
                                    "leggerlo di nuovo; se il problema si ripete, far controllare il "
                                    "disco della cartella dei dati ") +
                         dati + u'.'
                   : QStringLiteral("Si è verificato un errore nella lettura del file\rErrore dell'archivio: "
                                    "l'archivio dei dati è in uso da un altro programma.\rRiprovare più "
                                    "tardi."))
            .toStdString());
  }
}

}  // namespace
}  // namespace pelorin
