/*
 * Shows one urban unit's details read-only: document, classification, location, identifiers and
 * address fields from one record, plus its polygon and plan sheet lists. The constructor opens
 * detail_ for the given id before building any part, since every part reads from it, and the
 * destructor closes it. Plan sheets are shown through a sort proxy, so a view row must be mapped
 * back to its source row before detail_ is asked for a sheet's name or number. Showing a plan
 * first prepares a copy of the file from the supply folder and opens the image viewer only when
 * that succeeded.
 */
#include "desk/gui/review/TdlgUIU.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/core/review/PlanFiles.h"
#include "desk/gui/ButtonRow.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/ListWidgets.h"
#include "desk/gui/ScreenFit.h"
#include "desk/gui/WaitCursor.h"
#include "desk/gui/review/TfrmImage.h"

namespace pelorin {

namespace {

// Every value box is read-only. A width of 0 sets no fixed width, so the box follows its layout
// cell.
QLineEdit* valueBox(const QString& text, QWidget* parent, int width = 0) {
  auto* e = new QLineEdit(text, parent);
  e->setReadOnly(true);
  if (width) e->setFixedWidth(width);
  return e;
}

// A check box that shows a flag and cannot be changed.
QCheckBox* flagBox(const QString& text, bool set, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setChecked(set);
  // Ignoring mouse events and taking no focus stops the flag from being toggled by click or
  // keyboard. It is never disabled, so it is not drawn greyed out.
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

// Every list gets the same look: whole-row single selection, no in-place editing, no row numbers
// and 22-pixel rows.
QTableView* makeList(QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->setVisible(false);
  view->verticalHeader()->setDefaultSectionSize(22);
  view->horizontalHeader()->setStretchLastSection(true);
  return view;
}

}  // namespace

TdlgUIU::TdlgUIU(DeskContext& ctx, QWidget* parent, qint64 idUiu, const QString& supplyFolder)
    : QDialog(parent), ctx_(ctx), supplyFolder_(supplyFolder), detail_(ctx.db) {
  setWindowTitle(QStringLiteral("Dettaglio Unità Immobiliare Urbana"));
  {
    // The block holds the busy cursor only while the unit is loaded, and loading has to come
    // before the parts below, which all read detail_.
    const WaitCursor busy;
    detail_.open(idUiu);
  }

  // The parts are built top to bottom, so Tab goes through them in the order they are seen.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(documentPart());
  layout->addLayout(censusPart());
  auto* lists = new QHBoxLayout;
  // Both lists get stretch 1 and split the width equally. The lists row is the only layout given
  // vertical stretch, so extra height goes to the lists and not to the form parts above.
  lists->addWidget(polygonsPart(), 1);
  lists->addWidget(planSheetsPart(), 1);
  layout->addLayout(lists, 1);
  layout->addLayout(closeButton());
  KeyboardAccess::prepare(this);
  fitToScreen(this, QSize(900, 680));
}

// A column that is missing from the record, or null, gives an invalid or null QVariant and so an
// empty string.
QString TdlgUIU::field(const char* name) const {
  return detail_.unit().value(QLatin1String(name)).toString();
}

QLayout* TdlgUIU::documentPart() {
  auto* head = new QFormLayout;
  head->addRow(QStringLiteral("Protocollo documento ORVEL:"), valueBox(field("PROTOCOLLO"), this, 120));
  // DATA_REG passes its raw value to formatDate instead of going through field(), which would give
  // only its plain string form.
  head->addRow(QStringLiteral("Data resistraz. documento ORVEL:"),
               valueBox(formatDate(detail_.unit().value(QStringLiteral("DATA_REG"))), this, 120));
  return head;
}

QLayout* TdlgUIU::censusPart() {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  left->addWidget(classificationBox());
  left->addWidget(locationBox());
  right->addWidget(identifiersBox());
  right->addWidget(addressBox());
  return columns;
}

QGroupBox* TdlgUIU::classificationBox() {
  const QSqlRecord& u = detail_.unit();
  auto* cls = new QGroupBox(QStringLiteral("Dati relativi al classamento della U.I.U."), this);
  auto* clsForm = new QGridLayout(cls);
  clsForm->addWidget(new QLabel(QStringLiteral("Zona:"), cls), 0, 0);
  clsForm->addWidget(valueBox(field("ZONA"), cls, 60), 0, 1);
  clsForm->addWidget(new QLabel(QStringLiteral("Categoria:"), cls), 0, 2);
  clsForm->addWidget(valueBox(field("CATEGORIA"), cls, 60), 0, 3);
  clsForm->addWidget(new QLabel(QStringLiteral("Classe:"), cls), 0, 4);
  clsForm->addWidget(valueBox(field("CLASSE"), cls, 60), 0, 5);
  clsForm->addWidget(new QLabel(QStringLiteral("Consistenza:"), cls), 1, 0);
  // CONSISTENZA and RENDITA also pass raw values to their formatters. The label beside consistency
  // is chosen from the category, and the rendita box spans three columns.
  clsForm->addWidget(valueBox(formatConsistency(u.value(QStringLiteral("CONSISTENZA"))), cls, 90), 1, 1);
  clsForm->addWidget(new QLabel(consistencyUnit(field("CATEGORIA")), cls), 1, 2, 1, 2);
  clsForm->addWidget(new QLabel(QStringLiteral("Superficie:"), cls), 2, 0);
  clsForm->addWidget(valueBox(field("SUPERFICIE"), cls, 90), 2, 1);
  clsForm->addWidget(new QLabel(QStringLiteral("Rendita:"), cls), 2, 2);
  clsForm->addWidget(valueBox(formatEuro(u.value(QStringLiteral("RENDITA")), 3), cls, 130), 2, 3, 1, 3);
  clsForm->addWidget(new QLabel(QStringLiteral("Partita speciale:"), cls), 3, 0);
  // The special part text spans every column after its label.
  clsForm->addWidget(valueBox(specialPartText(field("PART_SPECIALE")), cls), 3, 1, 1, 5);
  return cls;
}

QGroupBox* TdlgUIU::locationBox() {
  auto* ubi = new QGroupBox(QStringLiteral("Dati relativi all'ubicazione dell'immobile"), this);
  auto* ubiForm = new QGridLayout(ubi);
  const QList<QPair<QString, const char*>> ubiFields{{QStringLiteral("Lotto:"), "LOTTO"},
                                                     {QStringLiteral("Edificio:"), "EDIFICIO"},
                                                     {QStringLiteral("Scala:"), "SCALA"},
                                                     {QStringLiteral("Interno 1:"), "INT1"},
                                                     {QStringLiteral("Interno 2:"), "INT2"}};
  // The grid takes three fields per row, each using a label column and a value column. For
  // example, i = 4 (Interno 2) lands at row 1, label column 2 and value column 3. Five fields fill
  // rows 0 and 1, which leaves row 2 for the floors.
  for (int i = 0; i < ubiFields.size(); ++i) {
    ubiForm->addWidget(new QLabel(ubiFields[i].first, ubi), i / 3, (i % 3) * 2);
    ubiForm->addWidget(valueBox(field(ubiFields[i].second), ubi, 60), i / 3, (i % 3) * 2 + 1);
  }
  auto* piani = new QHBoxLayout;
  // The four floor boxes sit side by side in one cell that spans the five columns after the label,
  // and the stretch keeps them packed to the left.
  for (const char* f : {"PIANO1", "PIANO2", "PIANO3", "PIANO4"})
    piani->addWidget(valueBox(field(f), ubi, 50));
  piani->addStretch();
  ubiForm->addWidget(new QLabel(QStringLiteral("Piani:"), ubi), 2, 0);
  ubiForm->addLayout(piani, 2, 1, 1, 5);
  return ubi;
}

QGroupBox* TdlgUIU::identifiersBox() {
  auto* ids = new QGroupBox(QStringLiteral("Identificativi catastali"), this);
  auto* idsForm = new QGridLayout(ids);
  const QList<QPair<QString, const char*>> idFields{
      {QStringLiteral("Sez:"), "SEZIONE"},    {QStringLiteral("Fgl:"), "FOGLIO"},
      {QStringLiteral("Part:"), "NUMERO"},    {QStringLiteral("Denom:"), "DENOMINATORE"},
      {QStringLiteral("Sub."), "SUBALTERNO"}, {QStringLiteral("Edificialità:"), "EDIFICIALITA"}};
  // The same three-per-row placement applies. The six identifiers fill rows 0 and 1 exactly, e.g.
  // i = 5 (EDIFICIALITA) goes to row 1, columns 4 and 5, so the flag below takes row 2 across all
  // six columns.
  for (int i = 0; i < idFields.size(); ++i) {
    idsForm->addWidget(new QLabel(idFields[i].first, ids), i / 3, (i % 3) * 2);
    idsForm->addWidget(valueBox(field(idFields[i].second), ids, 60), i / 3, (i % 3) * 2 + 1);
  }
  // The flag is ticked only by an exact S. Empty or any other value shows it clear.
  auto* graffati = flagBox(QStringLiteral("Presenza di altri identificativi"),
                           field("FLAG_GRAFFATI") == QLatin1String("S"), ids);
  idsForm->addWidget(graffati, 2, 0, 1, 6);
  return ids;
}

QGroupBox* TdlgUIU::addressBox() {
  auto* addr = new QGroupBox(QStringLiteral("Indirizzo dell'unità immobiliare"), this);
  auto* addrForm = new QGridLayout(addr);
  addrForm->addWidget(new QLabel(QStringLiteral("Toponimo:"), addr), 0, 0);
  addrForm->addWidget(valueBox(field("TOPONIMO"), addr), 0, 1, 1, 3);
  addrForm->addWidget(new QLabel(QStringLiteral("Indirizzo:"), addr), 1, 0);
  addrForm->addWidget(valueBox(field("INDIRIZZO"), addr), 1, 1, 1, 3);
  addrForm->addWidget(new QLabel(QStringLiteral("Numeri:"), addr), 2, 0);
  addrForm->addWidget(valueBox(field("CIV1"), addr, 60), 2, 1);
  addrForm->addWidget(valueBox(field("CIV2"), addr, 60), 2, 2);
  addrForm->addWidget(valueBox(field("CIV3"), addr, 60), 2, 3);
  auto* altri = flagBox(QStringLiteral("Presenza di altri indirizzi"),
                        field("FLAG_ULT_IND") == QLatin1String("S"), addr);
  addrForm->addWidget(altri, 3, 0, 1, 4);
  return addr;
}

QGroupBox* TdlgUIU::polygonsPart() {
  auto* dm = new QGroupBox(QStringLiteral("Dati metrici (Poligoni)"), this);
  auto* dmLayout = new QVBoxLayout(dm);
  polygonsView_ = makeList(dm);
  // The view shows the polygons model directly, with no proxy, so its rows stay in the model's own
  // order.
  polygonsView_->setModel(detail_.polygons());
  showColumns(polygonsView_, {{QStringLiteral("PROG_POLIGONO"), QStringLiteral("N.")},
                              {QStringLiteral("AMBIENTE"), QStringLiteral("Ambiente")},
                              {QStringLiteral("SUPERFICIE"), QStringLiteral("Sup.")},
                              {QStringLiteral("ALTEZZA"), QStringLiteral("Altezza")},
                              {QStringLiteral("ALTEZZA_MAX"), QStringLiteral("Alt.max")}});
  // Column positions are looked up by name in the model's record, so the widths stay on the named
  // columns whatever order the query returns them in.
  for (const char* f : {"PROG_POLIGONO", "SUPERFICIE", "ALTEZZA", "ALTEZZA_MAX"})
    polygonsView_->setColumnWidth(detail_.polygons()->record().indexOf(QLatin1String(f)), 62);
  polygonsView_->setColumnWidth(detail_.polygons()->record().indexOf(QStringLiteral("AMBIENTE")), 120);
  dmLayout->addWidget(polygonsView_);
  return dm;
}

QGroupBox* TdlgUIU::planSheetsPart() {
  auto* sc = new QGroupBox(QStringLiteral("Planimetrie"), this);
  auto* scLayout = new QVBoxLayout(sc);
  sheetsView_ = makeList(sc);
  // The proxy sorts the sheets without reordering detail_.sheets(). Rows picked in the view are
  // therefore proxy rows and need mapToSource before use.
  sheetsSorted_ = new QSortFilterProxyModel(this);
  sheetsSorted_->setSourceModel(detail_.sheets());
  sheetsView_->setModel(sheetsSorted_);
  showColumns(sheetsView_, {{QStringLiteral("NOME_FILE_PLAN"), QStringLiteral("File...")},
                            {QStringLiteral("NUM_SCHEDA"), QStringLiteral("Scheda")},
                            {QStringLiteral("SCALA"), QStringLiteral("Scala")},
                            {QStringLiteral("FORMATO"), QStringLiteral("Fmt")}});
  // The sort column is found by name in the source record. An unfiltered proxy keeps the source's
  // column numbers, so the same index is right for the view.
  sheetsView_->sortByColumn(detail_.sheets()->record().indexOf(QStringLiteral("NOME_FILE_PLAN")),
                            Qt::AscendingOrder);
  // Selecting the first sorted row lets Visualizza work without a click. With no sheets nothing is
  // selected, and showPlan returns at once.
  if (sheetsSorted_->rowCount() > 0) sheetsView_->selectRow(0);
  // A double-click and the Visualizza button both go to showPlan, which acts on the view's current
  // index.
  connect(sheetsView_, &QTableView::doubleClicked, this, &TdlgUIU::showPlan);
  scLayout->addWidget(sheetsView_);
  auto* visualizza = new QPushButton(QStringLiteral("Visualizza ..."), sc);
  connect(visualizza, &QPushButton::clicked, this, &TdlgUIU::showPlan);
  auto* scButtons = new QHBoxLayout;
  scButtons->addStretch();
  scButtons->addWidget(visualizza);
  scLayout->addLayout(scButtons);
  return sc;
}

QLayout* TdlgUIU::closeButton() {
  auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  return buttonRow({close});
}

// This runs before the child views are destroyed, since Qt deletes child widgets only later, in
// the base QObject destructor.
TdlgUIU::~TdlgUIU() { detail_.close(); }

PlanCopy TdlgUIU::preparePlan() {
  QModelIndex current = sheetsView_->currentIndex();
  // With no current row the first sorted row is used. showPlan calls this only when the proxy has
  // rows, so index(0, 0) is valid there.
  if (!current.isValid()) current = sheetsSorted_->index(0, 0);
  // sheetName and sheetNumber take source rows, so the proxy row is mapped back first. For
  // example, if sorting puts source row 3 first, view row 0 maps to row 3.
  const int row = sheetsSorted_->mapToSource(current).row();
  return preparePlanCopy(ctx_.paths, supplyFolder_, detail_.sheetName(row), detail_.sheetNumber(row));
}

void TdlgUIU::showPlan() {
  // With no sheets there is nothing to show, so no copy is tried and no message is given.
  if (sheetsSorted_->rowCount() == 0) return;
  const PlanCopy copy = preparePlan();
  if (copy.failed()) {
    // No viewer on a plan that could not be read or copied: the clerk reads why instead.
    if (ctx_.messages) ctx_.messages->error(copy.failure);
    return;
  }
  // The viewer opens the prepared copy's path rather than the file in the supply folder. It runs
  // modally and maximised, and exec returns only when the viewer is closed.
  TfrmImage viewer(ctx_, this, copy.path);
  viewer.setWindowState(viewer.windowState() | Qt::WindowMaximized);
  viewer.exec();
}

}  // namespace pelorin
