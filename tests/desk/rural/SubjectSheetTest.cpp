/*
 * Tests the subject sheet against a test archive. The fixture seeds one municipality, then each
 * test adds a subject, its rights (TIT) and parcels (TER), and checks what collect() gathers and
 * what print() writes, reports and opens. The parameterized fixture runs the same cases on both
 * archive kinds. The file-only cases cover a missing template and a disk that refuses the sheet. A
 * last test checks the RTF escaping of rtfText and the marker filling of RtfTemplate.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <optional>

#include "desk/core/context/SystemErrorText.h"
#include "desk/core/rural/RtfTemplate.h"
#include "desk/core/rural/SubjectSheet.h"
#include "support/DiskSteps.h"
#include "support/FileSizeLimit.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

using test::TestArchive;

// Braces that are not escaped open and close groups: they must pair up.
bool groupsBalanced(const QByteArray& rtf) {
  int depth = 0;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    // A backslash escapes the character after it, so skipping that character keeps \{ and \} from
    // counting as groups.
    if (rtf[i] == '\\') {
      ++i;
      continue;
    }
    if (rtf[i] == '{') ++depth;
    // A closing brace with no opener fails at once: "}{" returns false on its first character even
    // though the depth would end at zero.
    if (rtf[i] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

// On the file (SubjectSheetTest), or on both archives (SubjectSheetOnBoth).
template <class Base>
class SubjectSheetOf : public Base {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    // The template is put where SubjectSheet looks for it before every test, so each test starts
    // from a readable template.
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(RURAL_SHEET_TEMPLATE), SubjectSheet::templatePath(t.context().paths)));
    // The server's archive is made with the register of municipalities: this one alone.
    t.exec(QStringLiteral("DELETE FROM COMUNI WHERE CODICE = 'H501'"));
    t.exec(QStringLiteral(
        "INSERT INTO COMUNI (CODICE, NOME, PROV, CAP) VALUES ('H501', 'ROMA', 'RM', '00100')"));
  }
  qint64 subject(int codSog, const QString& denominazione, const QVariant& natoil, const QString& luogo) {
    t.exec(QStringLiteral(
               "INSERT INTO SOG (NOME_FILE, COD_SOG, TIPO_SOG, DENOMINAZIONE, SESSO, NATOIL, LUOGONASC, CF, "
               "SUPPL) VALUES ('H501_A', ?, 'P', ?, 'M', ?, ?, 'RSSMRA50C05H501X', 'nota')"),
           {codSog, denominazione, natoil, luogo});
    // The new subject's key is taken as the highest ID_SOG, and the tests pass it to collect() and
    // print().
    return t.value(QStringLiteral("SELECT max(ID_SOG) FROM SOG")).toLongLong();
  }
  void right(int codSog, int codTer, int num, int den, const QString& regime, const QString& diritto) {
    t.exec(
        QStringLiteral(
            "INSERT INTO TIT (NOME_FILE, COD_SOG, TIPO_SOG, COD_TER, TIPO_TER, COD_DIRITTO, DIRITTO, "
            "TITOLO_NC, QUOTA_NUM, QUOTA_DEN, REGIME, SOGG_RIF) VALUES ('H501_A', ?, 'P', ?, 'T', '10', ?, "
            "?, ?, ?, ?, 0)"),
        {codSog, codTer, diritto, QStringLiteral("TIT-%1").arg(codTer), num, den, regime});
  }
  void parcel(int codTer, int foglio, const QString& numero) {
    t.exec(
        QStringLiteral(
            "INSERT INTO TER (NOME_FILE, COD_TER, TIPO_TER, PROGRESSIVO, TR, FOGLIO, NUMERO, DENOMINATORE, "
            "SUBALTERNO, EDIFICIALITA, CLASSE, ETTARI, ARE, CENTIARE) "
            "VALUES ('H501_A', ?, 'T', 1, 0, ?, ?, 0, '', '', '2', 1, 20, 30)"),
        {codTer, foglio, numero});
  }

  // t is declared before sheet because members are built in declaration order and sheet is built
  // from t.context().
  TestArchive t{test::archiveOf<Base>()};
  SubjectSheet sheet{t.context()};
};
using SubjectSheetTest = SubjectSheetOf<::testing::Test>;
using SubjectSheetOnBoth = SubjectSheetOf<::testing::TestWithParam<ArchiveKind>>;

TEST_P(SubjectSheetOnBoth, TheSheetHoldsTheSubjectAndItsParcelsInCodeOrderAsEscapedText) {
  // The name holds RTF braces, backslashes and a control word, plus non-ASCII characters, so the
  // output must escape all of them.
  const QString name = QString::fromUtf8("ROSSI {\\b MARIO}\\par à €");
  // The place is given as lower-case "h501" and is still expected to resolve to ROMA.
  const qint64 id = subject(7, name, QStringLiteral("1950-03-05"), QStringLiteral("h501"));
  right(7, 40, 1, 2, QStringLiteral("C"), QString::fromUtf8("Proprietà"));
  right(7, 12, 1, 3, QStringLiteral("c"), QStringLiteral("Abitazione"));
  // Only the first right on parcel 40 is expected on the sheet; this second one ("Nuda") must not
  // appear.
  right(7, 40, 2, 3, QStringLiteral("P"), QStringLiteral("Nuda"));   // a second right on parcel 40
  right(8, 99, 1, 1, QStringLiteral("S"), QStringLiteral("Altro"));  // another subject's
  parcel(40, 5, QStringLiteral("00123"));
  parcel(12, 6, QStringLiteral("00007"));
  parcel(99, 7, QStringLiteral("00999"));
  parcel(40, 8, QStringLiteral("00124"));

  SubjectSheetData data;
  QString error;
  ASSERT_EQ(sheet.collect(id, data, error), SubjectSheet::Collected::Ready) << error.toStdString();
  // ENTE and PROV come from the municipality row, LUOGONASC is the place's name found from its
  // code, and NATOIL turns the ISO date 1950-03-05 into 05/03/1950.
  const RtfValues expected{{"ENTE", "COMUNE DI ROMA"}, {"PROV", "RM"},           {"COD_SOG", "7"},
                           {"TIPO_SOG", "P"},          {"DENOMINAZIONE", name},  {"CF", "RSSMRA50C05H501X"},
                           {"LUOGONASC", "ROMA"},      {"NATOIL", "05/03/1950"}, {"SUPPL", "nota"}};
  EXPECT_EQ(data.variables, expected);
  // There are three rows because code 40 has two TER rows (sheets 5 and 8), each carrying the same
  // first right, and code 12 adds one; code 99 belongs to subject 8.
  ASSERT_EQ(data.rows.size(), 3);
  const struct {
    const char *codTer, *foglio, *quota, *regime, *diritto;
  } rows[] = {{"12", "6", "1/3", "", "Abitazione"},
              {"40", "5", "1/2", "comunione", "Proprietà"},
              {"40", "8", "1/2", "comunione", "Proprietà"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data.rows[i].value("COD_TER"), QString::fromLatin1(rows[i].codTer));
    EXPECT_EQ(data.rows[i].value("FOGLIO"), QString::fromLatin1(rows[i].foglio));
    EXPECT_EQ(data.rows[i].value("QUOTA"), QString::fromLatin1(rows[i].quota));
    EXPECT_EQ(data.rows[i].value("REGIME"), QString::fromLatin1(rows[i].regime));
    EXPECT_EQ(data.rows[i].value("DIRITTO"), QString::fromUtf8(rows[i].diritto));
    EXPECT_EQ(data.rows[i].value("TITOLO_NC"), QStringLiteral("TIT-") + QString::fromLatin1(rows[i].codTer));
  }

  const QString path = sheet.print(id);
  EXPECT_EQ(path, SubjectSheet::outputPath(t.context().paths));
  EXPECT_EQ(t.shell.opened, QStringList{path});
  EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray rtf = f.readAll();
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  EXPECT_TRUE(groupsBalanced(rtf));
  EXPECT_FALSE(rtf.contains("{{"));
  // Braces and backslashes gain a backslash, and à and € become their code page 1252 bytes written
  // as \'e0 and \'80.
  EXPECT_TRUE(rtf.contains("ROSSI \\{\\\\b MARIO\\}\\\\par \\'e0 \\'80"));
  EXPECT_TRUE(rtf.contains("COMUNE DI ROMA (RM)"));
  EXPECT_TRUE(rtf.contains("05/03/1950"));
  EXPECT_TRUE(rtf.contains("Propriet\\'e0"));
  // One \row closes the heading and one closes each of the three parcel rows.
  EXPECT_EQ(rtf.count("\\row"), 4);  // the heading and three parcels
  const qsizetype at12 = rtf.indexOf("00007"), at40 = rtf.indexOf("00123"), at40b = rtf.indexOf("00124");
  // The parcels follow code order: 00007 (code 12) comes before 00123 and 00124 (code 40).
  EXPECT_TRUE(at12 > 0 && at12 < at40 && at40 < at40b);
  EXPECT_FALSE(rtf.contains("00999"));
  EXPECT_FALSE(rtf.contains("Nuda"));
}

TEST_P(SubjectSheetOnBoth, ASubjectWithoutRightsGetsTheMessageAndNoSheet) {
  // This subject has no birth date, and Z999 is not in the municipalities table.
  const qint64 id = subject(7, QStringLiteral("ROSSI MARIO"), QVariant(), QStringLiteral("Z999"));
  // The only right belongs to subject 8, so subject 7 has no parcels.
  right(8, 12, 1, 1, QStringLiteral("C"), QStringLiteral("Abitazione"));
  parcel(12, 6, QStringLiteral("00007"));
  EXPECT_TRUE(sheet.print(id).isEmpty());
  EXPECT_EQ(t.messages.texts(),
            QStringList{QString::fromUtf8("Non vi sono unità catastali per questo soggetto")});
  EXPECT_TRUE(t.shell.opened.isEmpty());
  EXPECT_FALSE(QFile::exists(SubjectSheet::outputPath(t.context().paths)));

  // No subject at all: nothing happens.
  t.messages.clear();
  // An id with no subject returns empty and shows no message, unlike a subject without rights.
  EXPECT_TRUE(sheet.print(id + 100).isEmpty());
  EXPECT_TRUE(t.messages.empty());

  // With a right: no birth date and an unknown place give empty values.
  right(7, 12, 1, 1, QStringLiteral("X"), QStringLiteral("Abitazione"));
  SubjectSheetData data;
  QString error;
  ASSERT_EQ(sheet.collect(id, data, error), SubjectSheet::Collected::Ready);
  EXPECT_EQ(data.variables.value("NATOIL"), QString());
  EXPECT_EQ(data.variables.value("LUOGONASC"), QString());
  // An unknown regime such as "X" gives an empty text.
  EXPECT_EQ(data.rows.value(0).value("REGIME"), QString());
}

// Instantiates the parameterized cases once per archive kind, naming each run by archiveKindName.
INSTANTIATE_TEST_SUITE_P(Archives, SubjectSheetOnBoth, test::archiveKinds(), test::archiveKindName);

TEST_F(SubjectSheetTest, AMissingTemplateIsReportedAndNothingOpened) {
  const qint64 id = subject(7, QStringLiteral("ROSSI MARIO"), QVariant(), QStringLiteral("H501"));
  right(7, 12, 1, 1, QStringLiteral("C"), QStringLiteral("Abitazione"));
  // The template is removed only after the data is in place, so the error can only come from
  // reading the template.
  ASSERT_TRUE(QFile::remove(SubjectSheet::templatePath(t.context().paths)));
  EXPECT_TRUE(sheet.print(id).isEmpty());
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, test::RecordingMessages::Kind::Error);
  EXPECT_TRUE(t.shell.opened.isEmpty());
}

// A sheet the disk refuses is never opened cut short: the earlier sheet stays whole, and
// the clerk reads the file and the cause in the one wording of a file not saved, a full
// disk's advice included (the sheet's place is the program's: no other disk to choose).
TEST_F(SubjectSheetTest, ASheetTheDiskRefusesIsToldAndTheEarlierOneStays) {
  const qint64 id = subject(7, QStringLiteral("ROSSI MARIO"), QVariant(), QStringLiteral("H501"));
  right(7, 12, 1, 1, QStringLiteral("C"), QStringLiteral("Abitazione"));
  parcel(12, 6, QStringLiteral("00007"));
  const QString output = SubjectSheet::outputPath(t.context().paths);
  const struct {
    const char* what;
    int cause;
    // With no step to fail, a file size limit is set instead, so the write itself is refused.
    std::optional<disk::Step> step;  // none: a file that may not grow as large
  } cases[] = {
      {"a file that may not grow", EFBIG, std::nullopt},
      {"a full disk at the sync", ENOSPC, disk::Step::File},
      {"its rename", EIO, disk::Step::Rename},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      QFile earlier(output);
      ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
      earlier.write("la scheda di ieri");
    }
    // The listing, hidden files included, is taken before printing, so leftover temporary files
    // show up as a difference afterwards.
    const QStringList before = QDir(t.programFolder()).entryList(QDir::Files | QDir::Hidden);
    t.messages.clear();
    {
      // DiskSteps and the size limit live only inside this block, so the checks below run on a
      // working disk.
      test::DiskSteps steps(t.programFolder());
      std::optional<test::FileSizeLimit> limit;
      if (c.step) {
        // Arms that disk step to fail with the case's errno, with "scheda_sog" passed to
        // DiskSteps.
        steps.failStep(*c.step, c.cause, QStringLiteral("scheda_sog"));
      } else {
        // ok() confirms the limit of 8 took hold; otherwise the case would test nothing.
        ASSERT_TRUE(limit.emplace(8).ok());
      }
      EXPECT_TRUE(sheet.print(id).isEmpty());
    }
    // The message joins the native path and fileWriteErrorText of the cause, and \r separates its
    // two sentences.
    EXPECT_EQ(t.messages.texts(),
              QStringList{QStringLiteral("Impossibile salvare il file %1: %2.\rIl file precedente con lo "
                                         "stesso nome è rimasto com'era.")
                              .arg(QDir::toNativeSeparators(output), fileWriteErrorText(c.cause))});
    EXPECT_TRUE(t.shell.opened.isEmpty());
    QFile kept(output);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("la scheda di ieri"));
    EXPECT_EQ(QDir(t.programFolder()).entryList(QDir::Files | QDir::Hidden), before);
  }
}

TEST(RtfTemplate, ValuesStayTextAndMarkersAreFilled) {
  const struct {
    const char* value;  // UTF-8
    const char* rtf;
  } cases[] = {
      {"a\\b{c}d", "a\\\\b\\{c\\}d"},
      {"Città €", "Citt\\'e0 \\'80"},
      {"riga 1\r\nriga 2\nriga 3", "riga 1\\line riga 2\\line riga 3"},
      {"x\ty\x01z", "x\\tab yz"},
      {"Ω", "\\u937?"},
      {"\xF0\x9F\x8F\xA0", "\\u-10180?\\u-8224?"},
  };
  for (const auto& c : cases) EXPECT_EQ(rtfText(QString::fromUtf8(c.value)), QByteArray(c.rtf)) << c.value;

  // {{NONE}} has no value and comes out empty. {{\field x}} and the lower-case {{a}} stay as text
  // and are not treated as markers.
  const RtfTemplate tpl = RtfTemplate::fromBytes(
      "{\\rtf1 {{A}} {{NONE}} {{\\field x}} {{a}}\n{{#R}}[{{B}}/{{A}}]{{/R}}\n{{#R}}<{{B}}>{{/R}}}");
  // Each {{#R}} block repeats once per row. A row's own values come first, and row 1, which has no
  // A, falls back to the top-level A=1. Row values are escaped too, so "}" becomes "\}".
  EXPECT_EQ(tpl.fill({{"A", "1"}, {"B", "v"}}, QStringLiteral("R"), {{{"B", "x"}}, {{"B", "}"}, {"A", "2"}}}),
            QByteArray("{\\rtf1 1  {{\\field x}} {{a}}\n[x/1][\\}/2]\n<x><\\}>}"));
  // With no rows, both blocks vanish and only the newlines around them remain.
  EXPECT_EQ(tpl.fill({{"A", "1"}}, QStringLiteral("R"), {}),
            QByteArray("{\\rtf1 1  {{\\field x}} {{a}}\n\n}"));
}

}  // namespace
}  // namespace pelorin
