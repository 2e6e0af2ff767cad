// Values confirmed with "Salva" reach PELORIN.INI at once, whole or not at all: a
// desk that ends abnormally right after keeps them.

#include <gtest/gtest.h>
#include <cerrno>
#include <optional>

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "desk/core/context/SystemErrorText.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskSettings.h"
#include "desk/core/frame/IniFile.h"
#include "desk/gui/TdlgImpostazioni.h"
#include "desk/gui/TfrmMain.h"
#include "support/DeskProcess.h"
#include "support/DiskSteps.h"
#include "support/FileSizeLimit.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

// The office's file: a comment and a section of its own, kept as they stand.
const QByteArray kOfficeIni =
    "[ENTE]\r\nDENOMINAZIONE=\"COMUNE DI \"\r\n; scritto dal tecnico\r\n[ESEG]\r\nPRIMAESECUZIONE=TRUE\r\n"
    "[STAMPANTE]\r\nMODELLO=Laser 2\r\n";

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The program folder's entries beside the settings file that name it.
QStringList iniSiblings(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("PELORIN.INI*")}, QDir::Files | QDir::Hidden);
}

// The desk started over the office's file, its settings window open.
struct SettingsWindow {
  explicit SettingsWindow(test::TestArchive& t) : dm(t.programFolder(), t.messages, t.shell) {}

  bool open() {
    if (!dm.start()) return false;
    desk.emplace(dm);
    desk->createLongLivedWindows();
    dialog = desk->findChild<TdlgImpostazioni*>();
    if (!dialog) return false;
    dialog->show();
    return true;
  }
  void fill(const char* name, const QString& text) {
    dialog->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
  }
  // The office's details, as a clerk types them.
  void fillOffice() {
    fill("edDenominazione", QStringLiteral("COMUNE DI ROMA"));
    fill("edIndirizzo", QStringLiteral("VIA DEL CAMPIDOGLIO, 1"));
    fill("edCAP", QStringLiteral("00186"));
    fill("edCitta", QStringLiteral("ROMA"));
    fill("edProvincia", QStringLiteral("RM"));
    fill("edBelfiore", QStringLiteral("H501"));
  }

  DataModule dm;
  std::optional<TfrmMain> desk;
  TdlgImpostazioni* dialog = nullptr;
};

TEST(SettingsAtSalva, ConfirmedValuesOutliveADeskKilledRightAfterSalva) {
  test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString iniPath = t.context().paths.iniFile();
  writeFile(iniPath, kOfficeIni);

  // The first run opens the settings; the clerk fills them and presses "Salva".
  test::DeskProcess desk(
      QStringLiteral(DESK_WINDOW_CHILD),
      {t.programFolder(), QStringLiteral("edDenominazione=COMUNE DI ROMA"),
       QStringLiteral("edIndirizzo=VIA DEL CAMPIDOGLIO, 1"), QStringLiteral("edCAP=00186"),
       QStringLiteral("edCitta=ROMA"), QStringLiteral("edProvincia=RM"), QStringLiteral("edBelfiore=H501")});
  ASSERT_TRUE(desk.says("salvato")) << desk.output().toStdString();
  desk.kill();
  EXPECT_EQ(desk.output().toStdString(), "salvato\n");

  IniFile ini;
  ASSERT_TRUE(ini.load(iniPath).ok);
  DeskSettings read;
  EXPECT_TRUE(loadSettings(ini, read).isEmpty());
  EXPECT_EQ(read.ente.denominazione, "COMUNE DI ROMA");
  EXPECT_EQ(read.ente.indirizzo, "VIA DEL CAMPIDOGLIO, 1");
  EXPECT_EQ(read.ente.cap, "00186");
  EXPECT_EQ(read.ente.citta, "ROMA");
  EXPECT_EQ(read.ente.provincia, "RM");
  EXPECT_EQ(read.ente.belfiore, "H501");
  EXPECT_FALSE(read.primaEsecuzione) << "the next start would open the settings again";
  const QByteArray bytes = test::readAll(iniPath);
  EXPECT_TRUE(bytes.contains("\r\n; scritto dal tecnico\r\n")) << bytes.toStdString();
  EXPECT_TRUE(bytes.endsWith("[STAMPANTE]\r\nMODELLO=Laser 2\r\n")) << bytes.toStdString();
  EXPECT_EQ(iniSiblings(t.programFolder()), QStringList{QStringLiteral("PELORIN.INI")});
}

// A file that cannot be written at "Salva" stays as it was, and the clerk is told.
TEST(SettingsAtSalva, ASalvaThatCannotWriteKeepsTheFileWholeAndSaysSo) {
  test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString iniPath = t.context().paths.iniFile();
  writeFile(iniPath, kOfficeIni);
  SettingsWindow window(t);
  ASSERT_TRUE(window.open());
  window.fillOffice();
  {
    test::FileSizeLimit disk(16);
    ASSERT_TRUE(disk.ok());
    window.dialog->salva();
  }
  EXPECT_EQ(test::readAll(iniPath), kOfficeIni);
  EXPECT_EQ(iniSiblings(t.programFolder()), QStringList{QStringLiteral("PELORIN.INI")});
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, test::RecordingMessages::Kind::Error);
  EXPECT_EQ(t.messages.lastText().toStdString(),
            QStringLiteral("Impossibile salvare il file %1: %2.\rIl file precedente con lo stesso nome è "
                           "rimasto com'era.")
                .arg(QDir::toNativeSeparators(iniPath), pelorin::fileWriteErrorText(EFBIG))
                .toStdString());
  EXPECT_EQ(window.dm.settings().ente.denominazione, "COMUNE DI ROMA") << "kept for this run";

  // Pressed again once there is room.
  t.messages.clear();
  window.dialog->show();
  window.fill("edDenominazione", QStringLiteral("COMUNE DI ROMA CAPITALE"));
  window.dialog->salva();
  EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
  EXPECT_TRUE(test::readAll(iniPath).contains("\r\nDENOMINAZIONE=COMUNE DI ROMA CAPITALE\r\n"));
}

// The new file took its name but the disk did not confirm it: the clerk reads that the
// settings are saved, and what to check.
TEST(SettingsAtSalva, ASalvaTheDiskDidNotConfirmSaysTheSettingsAreSaved) {
  test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString iniPath = t.context().paths.iniFile();
  writeFile(iniPath, kOfficeIni);
  SettingsWindow window(t);
  ASSERT_TRUE(window.open());
  window.fillOffice();
  {
    test::DiskSteps steps(t.programFolder());
    steps.failStep(disk::Step::Folder, EIO);
    window.dialog->salva();
  }
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, test::RecordingMessages::Kind::Warning) << "done, not failed";
  EXPECT_TRUE(t.messages.lastText().startsWith(
      "Le impostazioni sono state salvate nel file " + QDir::toNativeSeparators(iniPath) +
      ", ma il disco non ha confermato di averle registrate (errore del disco)"))
      << t.messages.lastText().toStdString();
  EXPECT_TRUE(test::readAll(iniPath).contains("\r\nBELFIORE=H501\r\n"));
  EXPECT_EQ(iniSiblings(t.programFolder()), QStringList{QStringLiteral("PELORIN.INI")});
}

}  // namespace
}  // namespace pelorin
