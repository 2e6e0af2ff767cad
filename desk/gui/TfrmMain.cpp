/*
 * The program's main window: the constructor builds the menu bar and the side bar, both wired to
 * the same slots, and then gives their entries Alt mnemonics. Each slot opens a dialog or runs a
 * step on the DataModule. The settings dialog and the municipality picker come from
 * createLongLivedWindows; the packages window and the rural-buildings dialog are made when first
 * opened and then kept. The other dialogs are built on each use and destroyed when they close.
 * formShow runs once at the first showing, and closeEvent asks before the program ends unless an
 * update has started.
 */
#include "desk/gui/TfrmMain.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/RunFlags.h"
#include "desk/core/context/Wait.h"
#include "desk/core/frame/HelpPages.h"
#include "desk/core/frame/ServiceAddresses.h"
#include "desk/core/frame/SupportMail.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/Mnemonics.h"
#include "desk/gui/ProgramLogo.h"
#include "desk/gui/RunImport.h"
#include "desk/gui/ScreenFit.h"
#include "desk/gui/TdlgAboutBox.h"
#include "desk/gui/TdlgBckRstBox.h"
#include "desk/gui/TdlgCreaXML.h"
#include "desk/gui/TdlgEdRurali.h"
#include "desk/gui/TdlgImpostazioni.h"
#include "desk/gui/TdlgRepairBox.h"
#include "desk/gui/TdlgSelezionaComune.h"
#include "desk/gui/TdlgUpdateBox.h"
#include "desk/gui/WaitCursor.h"
#include "desk/gui/review/TfrmPacchetti.h"

namespace pelorin {

TfrmMain::TfrmMain(DataModule& dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("PELORIN"));
  setWindowIcon(QIcon(programLogo(64)));
  buildMenu();

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->addWidget(buildSideBar());
  layout->addWidget(buildPanel(), 1);
  setCentralWidget(central);
  // markKeys must follow both builders: it reads the menu titles and dereferences the frame named
  // "sideBar", which buildSideBar creates.
  markKeys();
  fitToScreen(this, QSize(1024, 700));
}

void TfrmMain::markKeys() {
  // The menu titles and the side bar answer Alt and a letter together: one set of
  // letters for the window, another for each menu.
  Mnemonics window;
  for (QAction* title : menuBar()->actions()) window.add(title);
  for (QToolButton* b : findChild<QWidget*>(QStringLiteral("sideBar"))->findChildren<QToolButton*>())
    window.add(b);
  Mnemonics::markMenus(menuBar());
  KeyboardAccess::prepare(this);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::createLongLivedWindows() {
  // The picker shares the context's database. The selector lambda reads dlgSelezionaComune_ only
  // when called, and by then it is set.
  dlgImpostazioni_ = new TdlgImpostazioni(dm_.settings(), *dm_.context().messages, this);
  dlgSelezionaComune_ = new TdlgSelezionaComune(this);
  dlgSelezionaComune_->setDatabase(dm_.context().db);
  dlgImpostazioni_->setMunicipalitySelector([this] { return dlgSelezionaComune_->selectMunicipality(); });
  dlgImpostazioni_->setSettingsWriter([this] { dm_.writeSettings(); });
}

void TfrmMain::buildMenu() {
  // Adds a named action. With a null slot the action stays unconnected, so triggering it does
  // nothing.
  const auto entry = [this](QMenu* menu, const QString& text, const char* name, void (TfrmMain::*slot)()) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (slot) connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QMenu* ente = menuBar()->addMenu(QStringLiteral("Ente"));
  entry(ente, QStringLiteral("Impostazioni"), "mnuImpostazioni",
        nullptr);  // no action, as the side bar has it
  entry(ente, QStringLiteral("Fine lavoro"), "mnuFineLavoro", &TfrmMain::btnUscitaClick);

  QMenu* dati = menuBar()->addMenu(QStringLiteral("Dati"));
  entry(dati, QStringLiteral("Gestione dati forniture"), "mnuGestioneDati", &TfrmMain::JvXPBar2Items0Click);
  entry(dati, QStringLiteral("Lettura forniture"), "mnuLetturaForniture", &TfrmMain::JvXPBar2Items1Click);
  // This entry has no slot; the side bar's "File di risposta" is what reaches filediRisposta.
  entry(dati, QStringLiteral("Creazione file risposta"), "mnuCreazioneFileRisposta", nullptr);

  QMenu* util = menuBar()->addMenu(QStringLiteral("Utilità"));
  entry(util, QStringLiteral("Salvataggio dati"), "mnuSalvataggio", &TfrmMain::bSalvataggioClick);
  entry(util, QStringLiteral("Ripristino dati"), "mnuRipristino", &TfrmMain::bRipristinoClick);
  entry(util, QStringLiteral("Riparazione archivi"), "mnuRiparazione", &TfrmMain::bRiparaClick);
  entry(util, QStringLiteral("Contatta QRV"), "mnuContatta", &TfrmMain::bUtilEmailClick);
  entry(util, QStringLiteral("Aggiornamento automatico"), "mnuAggiornamento", &TfrmMain::bUtilAggClick);

  QMenu* help = menuBar()->addMenu(QStringLiteral("?"));
  entry(help, QStringLiteral("Guida"), "Guida1", &TfrmMain::Guida1Click);
  entry(help, QStringLiteral("Normativa"), "Normativa1", &TfrmMain::Normativa1Click);
  help->addSeparator();
  entry(help, QStringLiteral("Vai al sito QRV"), "VaialsitoQRV1", &TfrmMain::VaialsitoQRV1Click);
  entry(help, QStringLiteral("Informazioni sul software"), "Informazioni1", &TfrmMain::btnInfoClick);
}

QWidget* TfrmMain::buildSideBar() {
  // Three groups, all open, one above the other.
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("sideBar"));
  // The bar keeps its fixed width of 210 while the central panel takes all extra space through its
  // stretch factor of 1.
  bar->setFixedWidth(210);
  bar->setStyleSheet(QStringLiteral(
      "#sideBar { background: rgb(214, 223, 247); }"
      "QGroupBox { background: white; border: 1px solid rgb(160, 175, 220); border-radius: 4px;"
      " margin-top: 1.6em; font-weight: bold; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 2px 4px; color: rgb(33, 66, 160); }"
      "QToolButton { font-weight: normal; text-align: left; }"));
  auto* groups = new QVBoxLayout(bar);
  groups->setContentsMargins(8, 4, 8, 8);
  // Each group box goes below the previous one in calling order; the inner layout is returned so
  // buttons can be added to that box.
  const auto group = [bar, groups](const QString& title) {
    auto* box = new QGroupBox(title, bar);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(0);
    groups->addWidget(box);
    return v;
  };
  // The button is created as a child of the window, but adding it to the box's layout reparents it
  // into the box. That is how markKeys finds it under "sideBar", since findChildren searches
  // recursively.
  const auto button = [this](QVBoxLayout* v, const QString& text, const char* name,
                             QStyle::StandardPixmap icon, void (TfrmMain::*slot)()) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Unlike the menu helper, this connects unconditionally, so every side-bar button needs a real
    // slot.
    connect(b, &QToolButton::clicked, this, slot);
    v->addWidget(b);
  };
  QVBoxLayout* ente = group(QStringLiteral("Ente"));
  button(ente, QStringLiteral("Impostazioni"), "btnConfigurazione", QStyle::SP_FileDialogDetailedView,
         &TfrmMain::btnConfigurazioneClick);
  button(ente, QStringLiteral("Fine lavoro"), "btnUscita", QStyle::SP_DialogCloseButton,
         &TfrmMain::btnUscitaClick);

  QVBoxLayout* dati = group(QStringLiteral("Dati"));
  button(dati, QStringLiteral("Gestione dati"), "JvXPBar2Items0", QStyle::SP_DirOpenIcon,
         &TfrmMain::JvXPBar2Items0Click);
  button(dati, QStringLiteral("Lettura dati"), "JvXPBar2Items1", QStyle::SP_ArrowDown,
         &TfrmMain::JvXPBar2Items1Click);
  button(dati, QStringLiteral("File di risposta"), "JvXPBar2Items2", QStyle::SP_FileIcon,
         &TfrmMain::filediRisposta);
  button(dati, QStringLiteral("Edifici Rurali"), "JvXPBar2Items3", QStyle::SP_DirHomeIcon,
         &TfrmMain::JvXPBar2Items3Click);

  QVBoxLayout* util = group(QStringLiteral("Utilità"));
  button(util, QStringLiteral("Salvataggio dati"), "bSalvataggio", QStyle::SP_DialogSaveButton,
         &TfrmMain::bSalvataggioClick);
  button(util, QStringLiteral("Ripristino dati"), "bRipristino", QStyle::SP_BrowserReload,
         &TfrmMain::bRipristinoClick);
  button(util, QStringLiteral("Contatta QRV"), "bUtilEmail", QStyle::SP_MessageBoxInformation,
         &TfrmMain::bUtilEmailClick);
  button(util, QStringLiteral("Aggiornamento"), "bUtilAgg", QStyle::SP_ArrowUp, &TfrmMain::bUtilAggClick);
  // The trailing stretch keeps the three groups packed at the top of the bar.
  groups->addStretch();
  return bar;
}

QWidget* TfrmMain::buildPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("panelLogo"));
  auto* v = new QVBoxLayout(panel);
  // Stretches above and below the content keep the logo and banner vertically centred.
  v->addStretch();

  auto* head = new QHBoxLayout;
  auto* logo = new QLabel(panel);
  logo->setPixmap(programLogo(96));
  auto* name = new QLabel(QStringLiteral("PELORIN"), panel);
  QFont big = name->font();
  big.setPointSize(40);
  big.setBold(true);
  name->setFont(big);
  name->setStyleSheet(QStringLiteral("color: rgb(64, 0, 128);"));
  head->addStretch();
  head->addWidget(logo);
  head->addSpacing(16);
  head->addWidget(name);
  head->addStretch();
  v->addLayout(head);
  v->addSpacing(24);

  auto* banner = new QLabel(panel);
  banner->setObjectName(QStringLiteral("banner"));
  // fromUtf8 is needed because the text holds typographic apostrophes outside ASCII.
  banner->setText(
      QString::fromUtf8("FORNITURE  PREDISPOSTE DAI COMUNI\n"
                        "PER  L’INVIO  DELLE  SEGNALAZIONI\n"
                        "DELLE INCOERENZE  RISCONTRATE  AI\n"
                        "SENSI DELL’ART.34 QUINQUIES,LEGGE\n"
                        "80/2006.\n"
                        "*********************************"));
  QFont courier(QStringLiteral("Courier New"));
  // The monospace hint picks a fixed-width fallback when Courier New is missing, so the banner's
  // spaced columns stay aligned.
  courier.setStyleHint(QFont::Monospace);
  courier.setBold(true);
  courier.setPointSize(14);
  banner->setFont(courier);
  banner->setStyleSheet(QStringLiteral("color: red;"));
  banner->setAlignment(Qt::AlignLeft);
  // The text is left-aligned inside the label; the stretches on both sides centre the label as one
  // block.
  auto* centred = new QHBoxLayout;
  centred->addStretch();
  centred->addWidget(banner);
  centred->addStretch();
  v->addLayout(centred);
  v->addStretch();
  return panel;
}

void TfrmMain::formShow() {
  // shown_ makes any later call return at once, so the steps below run a single time.
  if (shown_) return;
  shown_ = true;
  // splash_ is a QPointer, so it reads null if the splash has already been destroyed. deleteLater
  // frees it once control returns to the event loop.
  if (splash_) {
    splash_->close();
    splash_->deleteLater();
    splash_ = nullptr;
  }
  waitSeconds(startPause_);
  // Cleared before the dialog opens, so that settings written at "Salva" say it too.
  const bool firstRun = dm_.settings().primaEsecuzione;
  dm_.settings().primaEsecuzione = false;
  // The settings open only at the first run, and always after the pause.
  if (firstRun) btnConfigurazioneClick();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // When an update has started, the short-circuit closes the window without asking; otherwise it
  // closes only if the answer is yes, and No is the default.
  if (updateStarted() ||
      dm_.context().messages->question(QStringLiteral("Si vuole terminare il programma ?"),
                                       QStringLiteral("Fine programma"), Messages::Default::No,
                                       Messages::Icon::Information)) {
    event->accept();
    return;
  }
  // An ignored event keeps the window and the program running.
  event->ignore();
}

void TfrmMain::btnConfigurazioneClick() {
  // Before createLongLivedWindows this pointer is null and the click does nothing.
  if (dlgImpostazioni_) dlgImpostazioni_->exec();
}

void TfrmMain::btnUscitaClick() { close(); }

void TfrmMain::JvXPBar2Items0Click() {
  // Made at its first opening, then kept: start-up does not wait for the supplies' lists.
  if (!frmPacchetti_) {
    // The wait cursor covers only the construction; exec below runs with the ordinary cursor.
    const WaitCursor busy;  // the lists read as it is made
    frmPacchetti_ = new TfrmPacchetti(dm_.context(), this);
  }
  frmPacchetti_->exec();
}

void TfrmMain::JvXPBar2Items1Click() { runImport(dm_.context(), this); }

void TfrmMain::filediRisposta() {
  // std::optional lets the dialog be built inside the wait-cursor scope and still outlive it, so
  // exec runs with the cursor restored. A new dialog is built on each use.
  std::optional<TdlgCreaXML> dialog;
  {
    const WaitCursor busy;  // the transmissions read as it is made
    dialog.emplace(dm_.context(), this);
  }
  dialog->exec();
}

void TfrmMain::JvXPBar2Items3Click() {
  // Made at the first click and kept; unlike the packages window, it is built without a wait
  // cursor.
  if (!dlgEdRurali_) dlgEdRurali_ = new TdlgEdRurali(dm_.context(), this);
  dlgEdRurali_->exec();
}

void TfrmMain::bSalvataggioClick() { showBackupRestore(dm_, TdlgBckRstBox::Backup, this); }

void TfrmMain::bRipristinoClick() { showBackupRestore(dm_, TdlgBckRstBox::Restore, this); }

void TfrmMain::bRiparaClick() { showTableRepair(dm_, this); }

void TfrmMain::bUtilEmailClick() {
  sendSupportMail(dm_.context(), ServiceAddresses::ofInstallation(dm_.context().paths));
}

void TfrmMain::bUtilAggClick() {
  const DeskContext& ctx = dm_.context();
  // The dialog lives on the stack, so its destructor clears any wait cursor left on when this slot
  // returns.
  TdlgUpdateBox dialog(ServiceAddresses::ofInstallation(ctx.paths).updateServer,
                       ctx.paths.file(QStringLiteral("aggiornamenti")), *ctx.messages, this);
  dialog.check().setLogFile(ProgramLog::fileIn(ctx.paths.programFolder));
  dialog.exec();
}

void TfrmMain::Guida1Click() { openHelp(dm_.context(), kHelpGeneral); }

void TfrmMain::Normativa1Click() { openHelp(dm_.context(), kHelpNormativa); }

void TfrmMain::VaialsitoQRV1Click() {
  openWebPage(dm_.context(), ServiceAddresses::ofInstallation(dm_.context().paths).webPage);
}

void TfrmMain::btnInfoClick() {
  TdlgAboutBox about(this, true, dm_.archive().description());
  about.exec();
}

}  // namespace pelorin
