#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include "desk/core/frame/DeskSettings.h"
#include "desk/core/frame/IniFile.h"
#include "support/DiskLog.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"

using pelorin::DeskSettings;
using pelorin::IniFile;

namespace {

// An office's file as another program version may have left it: Windows-1252
// accents, commas, semicolons and quotes in values, a comment, keys in another
// case, an unknown key and an unknown section.
const QByteArray kOfficeFile =
    "; impostazioni\r\n"
    "[Ente]\r\n"
    "denominazione=COMUNE DI FORL\xCC\r\n"
    "INDIRIZZO = VIA ROMA, 1; PIANO TERRA \r\n"
    "CAP=47121\r\n"
    "CITTA=\"FORL\xCC\"\r\n"
    "PROVINCIA=FC\r\n"
    "RESPCOGNOME=\"D'ANNUNZIO \"\r\n"
    "NOTE=\"non toccare\";x\r\n"
    "BELFIORE=D704\r\n"
    "\r\n"
    "[ESEG]\r\n"
    "PrimaEsecuzione=no\r\n"
    "PROVAUPDATE=7\r\n"
    "\r\n"
    "[ALTRO]\r\n"
    "CHIAVE=\xE8 \x80 \xE0\r\n";

}  // namespace

TEST(SettingsFile, OfficeFileIsReadAndWrittenBackUnchanged) {
  QTemporaryDir dir;
  const QString path = dir.filePath("PELORIN.INI");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kOfficeFile);
  }
  IniFile ini;
  ASSERT_TRUE(ini.load(path).ok);
  DeskSettings s;
  EXPECT_TRUE(pelorin::loadSettings(ini, s).isEmpty());
  EXPECT_EQ(s.ente.denominazione, QString::fromUtf8("COMUNE DI FORLÌ"));
  EXPECT_EQ(s.ente.indirizzo, "VIA ROMA, 1; PIANO TERRA");
  EXPECT_EQ(s.ente.citta, QString::fromUtf8("FORLÌ"));
  EXPECT_EQ(s.ente.respCognome, "D'ANNUNZIO ");
  EXPECT_EQ(s.ente.belfiore, "D704");
  EXPECT_EQ(s.ente.tel, "");
  EXPECT_FALSE(s.primaEsecuzione);
  EXPECT_EQ(s.provaUpdate, 7);

  // Written back with nothing changed: byte for byte, plus the keys it lacked.
  pelorin::saveSettings(ini, s);
  ASSERT_EQ(ini.save(path).result, IniFile::Saved::Result::Done);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray written = f.readAll();
  QByteArray expected = kOfficeFile;
  expected.replace("BELFIORE=D704\r\n",
                   "BELFIORE=D704\r\n"
                   "CODICEFISCALE=\r\n"
                   "TEL=\r\n"
                   "FAX=\r\n"
                   "EMAIL=\r\n"
                   "RESPNOME=\r\n");
  expected.replace("PrimaEsecuzione=no\r\n", "PrimaEsecuzione=FALSE\r\n");
  EXPECT_EQ(written.toStdString(), expected.toStdString());

  // A changed value changes its own line only, in the key's own spelling.
  s.ente.denominazione = QString::fromUtf8("COMUNE DI CITTÀ, \"VECCHIA\"");
  s.ente.indirizzo = " PIAZZA";
  s.primaEsecuzione = true;
  pelorin::saveSettings(ini, s);
  const QByteArray changed = ini.bytes();
  EXPECT_NE(changed.indexOf("denominazione=COMUNE DI CITT\xC0, \"VECCHIA\"\r\n"), -1)
      << changed.toStdString();
  EXPECT_NE(changed.indexOf("INDIRIZZO=\" PIAZZA\"\r\n"), -1);
  EXPECT_NE(changed.indexOf("PrimaEsecuzione=TRUE\r\n"), -1);
  EXPECT_NE(changed.indexOf("NOTE=\"non toccare\";x\r\n"), -1);
  IniFile again;
  again.setBytes(changed);
  DeskSettings back;
  pelorin::loadSettings(again, back);
  EXPECT_EQ(back.ente.denominazione, s.ente.denominazione);
  EXPECT_EQ(back.ente.indirizzo, " PIAZZA");
}

TEST(SettingsFile, MissingFileGivesTheDefaultsAndIsWrittenWhole) {
  QTemporaryDir dir;
  IniFile ini;
  ASSERT_TRUE(ini.load(dir.filePath("PELORIN.INI")).ok);
  DeskSettings s;
  s.primaEsecuzione = false;
  s.ente.belfiore = "X";
  EXPECT_TRUE(pelorin::loadSettings(ini, s).isEmpty());
  EXPECT_EQ(s.ente.denominazione, "COMUNE DI ");
  EXPECT_EQ(s.ente.belfiore, "");
  EXPECT_TRUE(s.primaEsecuzione);
  EXPECT_EQ(s.provaUpdate, 0);

  pelorin::saveSettings(ini, s);
  EXPECT_EQ(ini.bytes().toStdString(),
            "[ENTE]\r\nDENOMINAZIONE=\"COMUNE DI \"\r\nINDIRIZZO=\r\nCAP=\r\nCITTA=\r\nPROVINCIA=\r\n"
            "CODICEFISCALE=\r\nTEL=\r\nFAX=\r\nEMAIL=\r\nRESPCOGNOME=\r\nRESPNOME=\r\nBELFIORE=\r\n"
            "\r\n[ESEG]\r\nPRIMAESECUZIONE=TRUE\r\nPROVAUPDATE=0\r\n");
}

TEST(SettingsFile, ShippedDefaultFileReadsAsTheDefaults) {
  IniFile ini;
  ASSERT_TRUE(ini.load(PELORIN_DEFAULT_INI).ok);
  DeskSettings s;
  EXPECT_TRUE(pelorin::loadSettings(ini, s).isEmpty());
  EXPECT_EQ(s.ente.denominazione, "COMUNE DI ");
  EXPECT_TRUE(s.primaEsecuzione);
  const QByteArray before = ini.bytes();
  pelorin::saveSettings(ini, s);
  EXPECT_EQ(ini.bytes(), before);
}

TEST(SettingsFile, BooleanAndQuotingRules) {
  struct BoolCase {
    const char* text;
    std::optional<bool> value;
  };
  const BoolCase bools[] = {{"TRUE", true}, {"yes", true},          {"y", true},       {"False", false},
                            {"NO", false},  {"n", false},           {"1", true},       {"-3", true},
                            {"0", false},   {"vero", std::nullopt}, {"", std::nullopt}};
  for (const BoolCase& c : bools) EXPECT_EQ(IniFile::toBool(c.text), c.value) << c.text;

  struct QuoteCase {
    const char* value;
    const char* written;
  };
  const QuoteCase quotes[] = {{"COMUNE DI ", "\"COMUNE DI \""},
                              {" A", "\" A\""},
                              {"A B", "A B"},
                              {"\"X\"", "\"\"X\"\""},
                              {"\"X", "\"X"},
                              {"\"", "\"\"\""},
                              {"", ""},
                              {"A;B,C", "A;B,C"}};
  for (const QuoteCase& c : quotes) {
    EXPECT_EQ(IniFile::quoted(c.value), c.written) << c.value;
    EXPECT_EQ(IniFile::unquoted(IniFile::quoted(c.value)), c.value) << c.value;
  }
}

TEST(SettingsFile, ValueThatIsNoNumberKeepsTheDefaultWithAWarning) {
  IniFile ini;
  ini.setBytes("[ESEG]\r\nPRIMAESECUZIONE=forse\r\nPROVAUPDATE=12a\r\n[ENTE]\r\nBELFIORE=H501\r\n");
  DeskSettings s;
  const QStringList warnings = pelorin::loadSettings(ini, s);
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_TRUE(warnings[0].contains("ESEG\\PRIMAESECUZIONE=forse"));
  EXPECT_TRUE(warnings[1].contains("ESEG\\PROVAUPDATE=12a"));
  EXPECT_TRUE(s.primaEsecuzione);
  EXPECT_EQ(s.provaUpdate, 0);
  EXPECT_EQ(s.ente.belfiore, "H501");  // the rest is still read
}

// A file replaced by its new version: the bytes are synced before the rename, and the
// new name is synced after it, before the caller is told it is saved.
TEST(SettingsFile, TheSavedFileAndItsNameAreOnTheDisk) {
  QTemporaryDir dir;
  pelorin::test::DiskSteps steps(dir.path());
  IniFile ini;
  ini.setBytes("[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n");
  ASSERT_EQ(ini.save(dir.filePath("PELORIN.INI")).result, IniFile::Saved::Result::Done);
  EXPECT_EQ(steps.lines(), (QStringList{"file ~/PELORIN.INI.nuovo",
                                        "rename ~/PELORIN.INI.nuovo -> ~/PELORIN.INI", "folder ~"}));
}

// A step the disk fails before the new file takes the name: the clerk reads the cause,
// the earlier file stays whole and nothing is left beside it.
TEST(SettingsFile, AFailedWriteIsToldAndKeepsTheEarlierFileWhole) {
  const struct {
    const char* what;
    pelorin::disk::Step step;
  } cases[] = {
      {"the new file's sync", pelorin::disk::Step::File},
      {"its rename", pelorin::disk::Step::Rename},
  };
  const QByteArray earlier = "[ENTE]\r\nBELFIORE=H501\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("PELORIN.INI");
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(earlier);
    }
    pelorin::test::DiskSteps steps(dir.path());
    steps.failStep(c.step, EIO);
    IniFile ini;
    ini.setBytes("[ENTE]\r\nBELFIORE=D704\r\n");
    const IniFile::Saved saved = ini.save(path);
    EXPECT_EQ(saved.result, IniFile::Saved::Result::Failed);
    EXPECT_FALSE(saved.written());
    EXPECT_EQ(saved.message, "Impossibile salvare il file " + QDir::toNativeSeparators(path) +
                                 ": errore del disco.\rIl file precedente con lo stesso nome è rimasto "
                                 "com'era.");
    EXPECT_EQ(pelorin::test::readAll(path), earlier);
    EXPECT_EQ(pelorin::test::filesBelow(dir.path()), QStringList{"PELORIN.INI"});
  }
}

// The new name's folder sync fails: the file holds the settings just saved, and the
// caller hears they are written but not confirmed, with the clerk's text of what the
// disk did not confirm and what to do. A disk that cannot sync a folder at all is
// excused and the log says so.
TEST(SettingsFile, AFailedFolderSyncSaysTheSettingsAreSavedButNotConfirmed) {
  using Result = IniFile::Saved::Result;
  const struct {
    int error;
    Result result;
    int logLines;
  } cases[] = {{EIO, Result::Unconfirmed, 0}, {EINVAL, Result::Done, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    QTemporaryDir dir;
    const pelorin::test::DiskLog log(dir.filePath("pelorin.log"));
    pelorin::test::DiskSteps steps(dir.path());
    steps.failStep(pelorin::disk::Step::Folder, c.error);
    const QString path = dir.filePath("PELORIN.INI");
    IniFile ini;
    ini.setBytes("[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n");
    const IniFile::Saved saved = ini.save(path);
    EXPECT_EQ(saved.result, c.result);
    EXPECT_TRUE(saved.written());
    if (c.result == Result::Unconfirmed) {
      EXPECT_EQ(saved.message,
                "Le impostazioni sono state salvate nel file " + QDir::toNativeSeparators(path) +
                    ", ma il disco non ha confermato di averle registrate (errore del disco): "
                    "un'interruzione di corrente potrebbe farle perdere.\rAl prossimo avvio controllare "
                    "che le impostazioni dell'Ente siano quelle salvate; se il problema si ripete, "
                    "far controllare il disco della cartella del programma " +
                    QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + ".");
    }
    EXPECT_EQ(pelorin::test::readAll(path), ini.bytes());
    EXPECT_EQ(log.cannotSyncLines(), c.logLines);
  }
}

// A run killed while it saved left its new file beside the name: the next saves take
// its place and leave nothing beside.
TEST(SettingsFile, ASaveAfterAKilledOneLeavesNothingBeside) {
  QTemporaryDir dir;
  const QString path = dir.filePath("PELORIN.INI");
  {
    QFile f(path + ".nuovo");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ENTE]\r\nBELF");
  }
  IniFile ini;
  for (const char* belfiore : {"H501", "D704"}) {
    ini.setValue("ENTE", "BELFIORE", belfiore);
    ASSERT_EQ(ini.save(path).result, IniFile::Saved::Result::Done);
    EXPECT_EQ(pelorin::test::readAll(path), ini.bytes());
    EXPECT_EQ(pelorin::test::filesBelow(dir.path()), QStringList{"PELORIN.INI"});
  }
}

// A name the disk refuses for what it is: its own cause, not a disk error.
TEST(SettingsFile, AFolderUnderTheNameIsToldAsSuch) {
  QTemporaryDir dir;
  const QString path = dir.filePath("PELORIN.INI");
  ASSERT_TRUE(QDir().mkdir(path));
  IniFile ini;
  ini.setBytes("[ENTE]\r\n");
  const IniFile::Saved saved = ini.save(path);
  EXPECT_EQ(saved.result, IniFile::Saved::Result::Failed);
  EXPECT_EQ(saved.message,
            "Impossibile salvare il file " + QDir::toNativeSeparators(path) + ": è una cartella.");
  EXPECT_TRUE(pelorin::test::filesBelow(dir.path()).isEmpty());
}

TEST(SettingsFile, AFileThatCannotBeReadIsNamedWithTheCause) {
  QTemporaryDir dir;
  const QString path = dir.filePath("PELORIN.INI");
  ASSERT_TRUE(QDir().mkdir(path));
  IniFile ini;
  const pelorin::Outcome read = ini.load(path);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.message.toStdString(),
            "Impossibile leggere il file " + path.toStdString() + ": è una cartella");
}
