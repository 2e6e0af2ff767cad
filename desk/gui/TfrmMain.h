#pragma once
// The main window: side bar and menu with every entry of the program, the first-run
// settings, and the question before the program ends.

#include <QMainWindow>
#include <QPointer>

#include "desk/core/frame/DataModule.h"

class QAction;
class QToolButton;

namespace pelorin {

class TdlgImpostazioni;
class TdlgSelezionaComune;
class TfrmPacchetti;
class TdlgEdRurali;

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The dialogs that live for the whole run, made once the data module has started,
  // in this order. None may count on an open archive. The packages window and the
  // rural-buildings dialog are made when first opened, then kept.
  void createLongLivedWindows();

  // The splash to free when the window is first shown, and the pause after it.
  void setSplash(QWidget* splash) { splash_ = splash; }
  void setStartPause(unsigned seconds) { startPause_ = seconds; }

  // Runs once, before the window is first drawn: frees the splash, pauses, opens
  // the settings at the first run and clears the first-run flag.
  void formShow();

  TdlgEdRurali* dlgEdRurali() const { return dlgEdRurali_; }  // null until first opened

 public slots:
  // One slot per entry of the side bar and the menu.
  void btnConfigurazioneClick();  // "Impostazioni"
  void btnUscitaClick();          // "Fine lavoro"
  void JvXPBar2Items0Click();     // "Gestione dati" / "Gestione dati forniture"
  void JvXPBar2Items1Click();     // "Lettura dati" / "Lettura forniture"
  void filediRisposta();          // "File di risposta"
  void JvXPBar2Items3Click();     // "Edifici Rurali"
  void bSalvataggioClick();       // "Salvataggio dati"
  void bRipristinoClick();        // "Ripristino dati"
  void bRiparaClick();            // "Riparazione archivi"
  void bUtilEmailClick();         // "Contatta QRV"
  void bUtilAggClick();           // "Aggiornamento" / "Aggiornamento automatico"
  void Guida1Click();             // "Guida"
  void Normativa1Click();         // "Normativa"
  void VaialsitoQRV1Click();      // "Vai al sito QRV"
  void btnInfoClick();            // "Informazioni sul software"

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenu();
  QWidget* buildSideBar();
  QWidget* buildPanel();
  void markKeys();

  DataModule& dm_;
  QPointer<QWidget> splash_;
  unsigned startPause_ = 2;
  bool shown_ = false;
  TdlgImpostazioni* dlgImpostazioni_ = nullptr;  // children of the window
  TdlgSelezionaComune* dlgSelezionaComune_ = nullptr;
  TfrmPacchetti* frmPacchetti_ = nullptr;
  TdlgEdRurali* dlgEdRurali_ = nullptr;
};

}  // namespace pelorin
