/*
 * Tests the settings dialog directly, over a DeskSettings and a RecordingMessages held by the
 * fixture, and calls salva and annulla as the buttons would. Each shown() call builds a new dialog
 * over the current values. The checks cover validation of the trimmed required fields in one
 * combined message, upper-casing of shown and typed text, and the removal of pasted line breaks
 * before the INI is written. They also cover Enter moving the focus, and the municipality picker
 * filling five boxes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <optional>

#include "desk/gui/TdlgImpostazioni.h"
#include "desk/gui/TdlgSelezionaComune.h"
#include "support/TestArchive.h"

using pelorin::DeskSettings;
using pelorin::TdlgImpostazioni;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

namespace {

// Uses EXPECT rather than ASSERT so it can return a value; a missing box is reported by its name.
QLineEdit* box(TdlgImpostazioni& d, const char* name) {
  auto* b = d.findChild<QLineEdit*>(QString::fromLatin1(name));
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// Values that pass every check, so a test can spoil a single box.
void fillValid(TdlgImpostazioni& d) {
  box(d, "edDenominazione")->setText("COMUNE DI ROMA");
  box(d, "edIndirizzo")->setText("VIA DEL CAMPIDOGLIO, 1");
  box(d, "edCAP")->setText("00186");
  box(d, "edCitta")->setText("ROMA");
  box(d, "edProvincia")->setText("RM");
  box(d, "edBelfiore")->setText("H501");
}

// Heading of the problems message; each problem follows as its own line ending in \r.
const QString kHeading = QString::fromUtf8("Sono stati riscontrati i seguenti problemi:\r");

}  // namespace

// The stored settings `s`, the messages `m`, and the dialog over them once shown.
class SettingsDialog : public ::testing::Test {
 protected:
  SettingsDialog() { pelorin::test::ensureApplication(); }

  // emplace destroys any earlier dialog and builds a new one over the current s and m, so each
  // call starts from the stored values.
  TdlgImpostazioni& shown() {
    dialog_.emplace(s, m);
    dialog_->show();
    return *dialog_;
  }

  DeskSettings s;
  RecordingMessages m;

 private:
  std::optional<TdlgImpostazioni> dialog_;
};

TEST_F(SettingsDialog, SaveWithEveryBoxEmptyListsAllSixProblemsAndStoresNothing) {
  s.ente.belfiore = "H501";
  TdlgImpostazioni& d = shown();
  // Clears every line edit, optional ones included; only the six required checks are reported.
  for (QLineEdit* b : d.findChildren<QLineEdit*>()) b->clear();
  d.salva();
  ASSERT_EQ(m.boxes().size(), 1);
  EXPECT_EQ(m.boxes()[0].text.toStdString(),
            (kHeading + QString::fromUtf8("Denominazione Ente - campo obbligatorio\r"
                                          "Indirizzo - campo obbligatorio\r"
                                          "CAP - campo obbligatorio\r"
                                          "Città - campo obbligatorio\r"
                                          "Provincia - campo obbligatorio\r"
                                          "Codice Catastale Ente - valore errato o mancante\r"))
                .toStdString());
  EXPECT_EQ(m.boxes()[0].kind, RecordingMessages::Kind::Information);
  // A refused save leaves the stored value alone and keeps the dialog open.
  EXPECT_EQ(s.ente.belfiore, "H501");
  EXPECT_TRUE(d.isVisible());
  EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(SettingsDialog, EachCheckWorksOnTheTrimmedText) {
  struct Case {
    const char* box;
    const char* text;
    const char* line;  // nullptr: the save succeeds
  };
  const Case cases[] = {
      {"edBelfiore", "H50", "Codice Catastale Ente - valore errato o mancante\r"},
      {"edBelfiore", " H50", "Codice Catastale Ente - valore errato o mancante\r"},
      {"edBelfiore", "H50 ", "Codice Catastale Ente - valore errato o mancante\r"},
      {"edDenominazione", "   ", "Denominazione Ente - campo obbligatorio\r"},
      {"edProvincia", " ", "Provincia - campo obbligatorio\r"},
      {"edCitta", "", "Città - campo obbligatorio\r"},
      {"edEmail", "", nullptr},
      {"edCodiceFiscale", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + "='" + c.text + "'");
    // Fresh settings and messages for each case; shown() rebuilds the dialog over them.
    s = DeskSettings{};
    m = RecordingMessages{};
    TdlgImpostazioni& d = shown();
    fillValid(d);
    box(d, c.box)->setText(c.text);
    d.salva();
    if (c.line) {
      ASSERT_EQ(m.texts(), QStringList{kHeading + QString::fromUtf8(c.line)});
      // Stays empty because the fresh settings held no code and the save was refused.
      EXPECT_EQ(s.ente.belfiore, "");
    } else {
      EXPECT_TRUE(m.empty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
      // H501 comes from fillValid, so this proves the save stored it.
      EXPECT_EQ(s.ente.belfiore, "H501");
    }
  }
}

TEST_F(SettingsDialog, ShowsAndStoresCapitalsUntrimmedAndForgetsCancelledEdits) {
  s.ente.denominazione = "comune di roma";
  s.ente.indirizzo = "via roma, 1";
  s.ente.cap = "00100";
  s.ente.citta = QString::fromUtf8("città");
  s.ente.provincia = "rm";
  s.ente.belfiore = "h501";
  s.ente.email = "protocollo@comune.roma.it";
  TdlgImpostazioni& d = shown();
  // Lower-case stored values are shown in capitals.
  EXPECT_EQ(box(d, "edDenominazione")->text(), "COMUNE DI ROMA");
  EXPECT_EQ(box(d, "edCitta")->text(), QString::fromUtf8("CITTÀ"));
  EXPECT_EQ(box(d, "edProvincia")->maxLength(), 2);
  EXPECT_EQ(box(d, "edEmail")->maxLength(), 80);

  // Typing goes in as capitals.
  box(d, "edTel")->setFocus();
  QLineEdit* tel = box(d, "edTel");
  tel->clear();
  // A typed lower-case a arrives as A.
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(tel, &a);
  EXPECT_EQ(tel->text(), "A");

  // "Annulla": nothing stored, the next showing starts from the stored values.
  box(d, "edIndirizzo")->setText("ALTRO");
  d.annulla();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(s.ente.indirizzo, "via roma, 1");
  d.show();
  // Showing again reloads the stored value in capitals and drops the cancelled ALTRO.
  EXPECT_EQ(box(d, "edIndirizzo")->text(), "VIA ROMA, 1");

  box(d, "edIndirizzo")->setText("VIA NUOVA 2 ");
  d.salva();
  EXPECT_TRUE(m.empty());
  // Stored untrimmed: the trailing blank is kept, although the checks work on the trimmed text.
  EXPECT_EQ(s.ente.indirizzo, "VIA NUOVA 2 ");
  // The email is stored in capitals, as its box showed it.
  EXPECT_EQ(s.ente.email, "PROTOCOLLO@COMUNE.ROMA.IT");
  EXPECT_EQ(s.ente.belfiore, "H501");
}

TEST_F(SettingsDialog, PastedLineBreaksDoNotSplitTheSettingsFile) {
  TdlgImpostazioni& d = shown();
  fillValid(d);
  QLineEdit* address = box(d, "edIndirizzo");
  address->clear();
  // CR LF turns into two blanks and the tab into one, so the value stays on a single INI line; the
  // text is upper-cased as well.
  QApplication::clipboard()->setText("via roma\r\n1\tint. 2");
  address->paste();
  EXPECT_EQ(address->text(), "VIA ROMA  1 INT. 2");
  d.salva();
  ASSERT_EQ(d.result(), QDialog::Accepted);

  pelorin::IniFile ini;
  // Serialising into a fresh IniFile shows the address line followed directly by the CAP line.
  pelorin::saveSettings(ini, s);
  EXPECT_NE(ini.bytes().indexOf("\r\nINDIRIZZO=VIA ROMA  1 INT. 2\r\nCAP=00186\r\n"), -1)
      << ini.bytes().toStdString();
}

TEST_F(SettingsDialog, EnterMovesToTheNextBox) {
  TdlgImpostazioni& d = shown();
  QApplication::setActiveWindow(&d);
  QLineEdit* first = box(d, "edDenominazione");
  first->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), first);
  // Return moves the focus instead of saving, so no message appears and the dialog stays open.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(first, &enter);
  EXPECT_EQ(QApplication::focusWidget(), box(d, "edIndirizzo"));
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(m.empty());
}

TEST_F(SettingsDialog, ChosenMunicipalityFillsFiveBoxesOnly) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_TRUE(
      t.exec("INSERT INTO COMUNI (CODICE, NOME, PROV, CAP) VALUES "
             "('A074', 'Agliè', 'TO', '10011'), ('H501', 'Roma', 'RMX', '001181'), ('A952', 'Bolzano', 'BZ', "
             "'39100')"));
  pelorin::TdlgSelezionaComune picker;
  picker.setDatabase(t.db());

  s.ente.indirizzo = "VIA ROMA 1";
  s.ente.tel = "0612345";
  TdlgImpostazioni& d = shown();
  d.setMunicipalitySelector([&] { return picker.selectMunicipality(); });

  // Left with "Annulla": nothing changes.
  QTimer::singleShot(0, &picker, [&] { picker.findChild<QPushButton*>("bAnnulla")->click(); });
  d.seleziona();
  // Still the value the fresh settings show, untouched by the cancelled pick.
  EXPECT_EQ(box(d, "edDenominazione")->text(), "COMUNE DI ");

  // The picker lists by name; typing finds a name; "Seleziona" fills the boxes.
  QTimer::singleShot(0, &picker, [&] {
    EXPECT_EQ(picker.grid()->model()->index(0, 0).data().toString(), QString::fromUtf8("Agliè"));
    // moveTo reaches Roma from the lower-case ro.
    EXPECT_TRUE(picker.moveTo("ro"));
    picker.findChild<QPushButton*>("bSeleziona")->click();
  });
  d.seleziona();
  EXPECT_EQ(box(d, "edDenominazione")->text(), "COMUNE DI ROMA");
  EXPECT_EQ(box(d, "edCAP")->text(), "00118");
  EXPECT_EQ(box(d, "edCitta")->text(), "ROMA");
  EXPECT_EQ(box(d, "edProvincia")->text(), "RM");
  EXPECT_EQ(box(d, "edBelfiore")->text(), "H501");
  // Address and telephone are not among the five boxes that the pick fills.
  EXPECT_EQ(box(d, "edIndirizzo")->text(), "VIA ROMA 1");
  EXPECT_EQ(box(d, "edTel")->text(), "0612345");
  EXPECT_EQ(s.ente.belfiore, "");  // nothing stored before "Salva"

  // The next showing of the picker starts on the row it was left on.
  QTimer::singleShot(0, &picker, [&] {
    // currentPick reports the row left by the earlier Seleziona.
    EXPECT_EQ(picker.currentPick()->codice, "H501");
    picker.reject();
  });
  // A rejected picker yields no value.
  EXPECT_FALSE(picker.selectMunicipality().has_value());
}
