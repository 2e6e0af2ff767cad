/*
 * Builds a small archive once per DeskWindows, then makes any desk window by name on top of it.
 * The constructor adds a supply, two documents, two units of the first document, one municipality
 * row, the first document's reference list, backup and restore settings and a plan image. make
 * hands each window the pieces it needs, and the members keep alive what the windows are given.
 * names() lists every name make knows.
 */
#include "DeskWindows.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QWidget>

#include "desk/gui/TdlgAboutBox.h"
#include "desk/gui/TdlgBckRstBox.h"
#include "desk/gui/TdlgCreaXML.h"
#include "desk/gui/TdlgEdRurali.h"
#include "desk/gui/TdlgImpostazioni.h"
#include "desk/gui/TdlgLettura.h"
#include "desk/gui/TdlgRepairBox.h"
#include "desk/gui/TdlgSelezionaComune.h"
#include "desk/gui/TdlgUpdateBox.h"
#include "desk/gui/TfrmMain.h"
#include "desk/gui/review/TdlgEsito.h"
#include "desk/gui/review/TdlgIncFab.h"
#include "desk/gui/review/TdlgIncUIU.h"
#include "desk/gui/review/TdlgRif.h"
#include "desk/gui/review/TdlgUIU.h"
#include "desk/gui/review/TfrmImage.h"
#include "desk/gui/review/TfrmPacchetti.h"
#include "support/ReviewFixture.h"

namespace pelorin::test {

DeskWindows::DeskWindows() {
  // When the archive failed to open, nothing is added and the ids stay 0; callers check t.ok()
  // before using them.
  if (!t.ok()) return;
  supply = addSupply(t, "H501_202312", 2023, 12);
  document = addDocument(t, supply, "A00000001");
  addDocument(t, supply, "B00000002");
  // Only the first unit's id is kept; the unit detail dialog opens it.
  unit =
      addUnit(t, supply, "A00000001", 1, {{"FOGLIO", "0012"}, {"NUMERO", "00345"}, {"SUBALTERNO", "0003"}});
  addUnit(t, supply, "A00000001", 2, {{"FOGLIO", "0012"}, {"NUMERO", "00346"}});
  // The one municipality the picker's list shows.
  t.exec("insert into COMUNI (NOME, CODICE, PROV, CAP) values ('ROMA', 'H501', 'RM', '00118')");
  references_.fill(t.db(), QStringLiteral("A00000001"));
  backup_ = BackupSettings::forBackup(t.context().paths);
  restore_ = BackupSettings::forRestore(t.context().paths);
  plan_ = QDir(t.root()).filePath(QStringLiteral("plan.png"));
  // The image is 1600x1200, larger than the 1024x768 screen the access tests run on; it is for the
  // plan viewer.
  QImage plan(1600, 1200, QImage::Format_Grayscale8);
  plan.fill(Qt::white);
  plan.save(plan_);
}

DeskWindows::~DeskWindows() = default;

QStringList DeskWindows::names() {
  return {QStringLiteral("main"),
          QStringLiteral("packages"),
          QStringLiteral("import"),
          QStringLiteral("unit detail"),
          QStringLiteral("plan viewer"),
          QStringLiteral("outcome"),
          QStringLiteral("building incoherence"),
          QStringLiteral("unit incoherence"),
          QStringLiteral("references"),
          QStringLiteral("transmissions"),
          QStringLiteral("rural buildings"),
          QStringLiteral("backup"),
          QStringLiteral("restore"),
          QStringLiteral("repair"),
          QStringLiteral("settings"),
          QStringLiteral("municipality picker"),
          QStringLiteral("update"),
          QStringLiteral("about")};
}

std::unique_ptr<QWidget> DeskWindows::make(const QString& name) {
  DeskContext& ctx = t.context();
  if (name == QLatin1String("main")) {
    // The data module is kept in dm_ so it outlives this call; a second "main" replaces it.
    dm_ = std::make_unique<DataModule>(t.programFolder(), t.messages, t.shell);
    return std::make_unique<TfrmMain>(*dm_);
  }
  if (name == QLatin1String("packages")) return std::make_unique<TfrmPacchetti>(ctx);
  if (name == QLatin1String("import")) return std::make_unique<TdlgLettura>(ctx);
  if (name == QLatin1String("unit detail")) return std::make_unique<TdlgUIU>(ctx, nullptr, unit, QString());
  if (name == QLatin1String("plan viewer")) return std::make_unique<TfrmImage>(ctx, nullptr, plan_);
  if (name == QLatin1String("outcome")) {
    // Each call starts a fresh session. If it cannot begin on the first document, make returns
    // null, which the tests' set-up rejects.
    session_.emplace(t.db());
    if (!session_->begin(document)) return nullptr;
    return std::make_unique<TdlgEsito>(ctx, nullptr, *session_);
  }
  // Both incoherence dialogs share row_, a default row, and references_, which the constructor
  // filled.
  if (name == QLatin1String("building incoherence"))
    return std::make_unique<TdlgIncFab>(ctx, nullptr, row_, references_);
  if (name == QLatin1String("unit incoherence"))
    return std::make_unique<TdlgIncUIU>(ctx, nullptr, row_, references_);
  if (name == QLatin1String("references")) return std::make_unique<TdlgRif>(ctx, nullptr, references_);
  if (name == QLatin1String("transmissions")) return std::make_unique<TdlgCreaXML>(ctx);
  if (name == QLatin1String("rural buildings")) return std::make_unique<TdlgEdRurali>(ctx);
  if (name == QLatin1String("backup") || name == QLatin1String("restore")) {
    const bool backup = name == QLatin1String("backup");
    // One dialog class serves both, chosen by its mode and by the settings the constructor made
    // for that direction.
    return std::make_unique<TdlgBckRstBox>(backup ? TdlgBckRstBox::Backup : TdlgBckRstBox::Restore,
                                           backup ? backup_ : restore_, t.messages, t.programFolder(),
                                           nullptr, QDate(2026, 12, 13));
  }
  if (name == QLatin1String("repair")) {
    auto box = std::make_unique<TdlgRepairBox>(t.archive());
    // The tables are filled before the dialog is returned, so it is checked with its lists
    // populated.
    box->fillTables();
    return box;
  }
  if (name == QLatin1String("settings")) return std::make_unique<TdlgImpostazioni>(settings_, t.messages);
  if (name == QLatin1String("municipality picker")) {
    auto picker = std::make_unique<TdlgSelezionaComune>();
    // The database is set before refresh, so the list is refreshed from the archive.
    picker->setDatabase(t.db());
    picker->refresh();
    return picker;
  }
  // The update box is given the loopback address and a folder under the archive root.
  if (name == QLatin1String("update"))
    return std::make_unique<TdlgUpdateBox>(QStringLiteral("http://127.0.0.1:9"),
                                           QDir(t.root()).filePath(QStringLiteral("agg")), t.messages);
  if (name == QLatin1String("about")) return std::make_unique<TdlgAboutBox>(nullptr, true);
  // Any name not in names() gives null.
  return nullptr;
}

}  // namespace pelorin::test
