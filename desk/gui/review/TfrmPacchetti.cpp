/*
 * A three-page window over one PackagesModel: the header's supplies list sets the current supply,
 * the documents and units pages show that supply's tables through FieldPresentation proxies, and
 * the search page fills model_.results(). View rows are handed to the model as they are. Most
 * operations that leave a list or open another window first write the pending edits with
 * postEdits. The side bars, double-clicks and keys all end in the same public operations. Showing
 * the window reloads a changed archive; closing it writes the edits and ends the reading.
 */
#include "desk/gui/review/TfrmPacchetti.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/ReportTemplate.h"
#include "desk/core/review/UnitDetail.h"
#include "desk/gui/ButtonRow.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/ListWidgets.h"
#include "desk/gui/Mnemonics.h"
#include "desk/gui/ScreenFit.h"
#include "desk/gui/WaitCursor.h"
#include "desk/gui/review/PackagesHeader.h"
#include "desk/gui/review/PackagesPieces.h"
#include "desk/gui/review/ReportPreview.h"
#include "desk/gui/review/TdlgEsito.h"
#include "desk/gui/review/TdlgUIU.h"

namespace pelorin {

namespace {

// Field name and heading of each units column; both searches show the same columns with PROTOCOLLO
// in place of ID_IMMOBILE.
const QList<QPair<QString, QString>> kUnitColumns{{QStringLiteral("ID_IMMOBILE"), QStringLiteral("Id.")},
                                                  {QStringLiteral("SEZIONE"), QStringLiteral("Sez.")},
                                                  {QStringLiteral("FOGLIO"), QStringLiteral("Fgl.")},
                                                  {QStringLiteral("NUMERO"), QStringLiteral("Part.")},
                                                  {QStringLiteral("SUBALTERNO"), QStringLiteral("Sub.")},
                                                  {QStringLiteral("TOPONIMO"), QStringLiteral("Top.")},
                                                  {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo")},
                                                  {QStringLiteral("SUPERFICIE"), QStringLiteral("Sup.")},
                                                  {QStringLiteral("RENDITA"), QStringLiteral("Rendita")}};

}  // namespace

// model_ is built from ctx_ in the initialiser list, before the header and the pages that take its
// tables.
TfrmPacchetti::TfrmPacchetti(DeskContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), model_(ctx) {
  setWindowTitle(QStringLiteral("Pacchetti dati"));
  auto* layout = new QVBoxLayout(this);
  // The header is given this window's postEdits to call; it answers false when the write is
  // refused.
  header_ = new PackagesHeader(
      ctx_, model_, [this] { return postEdits(); }, this);
  layout->addWidget(header_);
  pages_ = new QTabWidget(this);
  pages_->addTab(buildDocumentsPage(), QStringLiteral("Documenti ORVEL"));
  pages_->addTab(buildUnitsPage(), QStringLiteral("Dati Censuari (U.I.U.)"));
  pages_->addTab(buildSearchPage(), QStringLiteral("Ricerca documenti"));
  layout->addWidget(pages_, 1);
  auto* exit = new QPushButton(QStringLiteral("Uscita"), this);
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);
  layout->addLayout(buttonRow({exit}));

  connect(&model_, &PackagesModel::currentSupplyChanged, this, [this] { header_->refresh(); });
  // The header's selection is set from the model before the first refresh, so both name the same
  // supply.
  header_->selectSupplyRow(model_.currentSupply());
  header_->refresh();
  // Runs only after the three pages exist, as it finds their buttons with findChildren.
  prepareKeys(exit);
  fitToScreen(this, QSize(1024, 720));
}

QTableView* TfrmPacchetti::suppliesList() const { return header_->suppliesList(); }

void TfrmPacchetti::prepareKeys(QPushButton* exit) {
  // Enter in a list must not run an operation: only the focused button takes it.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  Mnemonics letters;
  letters.add(findChild<QPushButton*>(QStringLiteral("lettura"))).add(pages_);
  // The side bars' buttons, picked by their parent's object name.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->parentWidget()->objectName() == QLatin1String("operations")) letters.add(b);
  // The bottom "Uscita" takes no letter, as it would share the side bars' one:
  // Escape is its key.
  letters.add(searchAll_).add(searchSupply_);
  KeyboardAccess* keys = KeyboardAccess::prepare(this)->escapePresses(exit);
  // The list is typed as QWidget* because it mixes a QLineEdit with spin boxes; Enter in any
  // reference field presses the first "Avvia", in an address field the second.
  for (QWidget* field : std::initializer_list<QWidget*>{srcSEZ_, srcFGL_, srcPART_, srcDen_, srcSUB_})
    keys->enterPresses(field, searchButtons_.first);
  for (QWidget* field : {srcTOPONIMO_, srcINDIRIZZO_}) keys->enterPresses(field, searchButtons_.second);
}

QWidget* TfrmPacchetti::buildDocumentsPage() {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  row->addWidget(operationsBar(
      page,
      {{QStringLiteral("Visualizza scheda (PDF)"),
        QStringLiteral("Visualizza documento ORVEL in formato PDF"), [this] { showDocumentPdf(); }},
       {QStringLiteral("Esito Controllo"), QStringLiteral("Inserimento dei dati di esito controllo"),
        [this] { enterOutcome(); }},
       {QStringLiteral("Invia/Non inviare"), QStringLiteral("Imposta come da inviare/non inviare"),
        [this] { toggleSend(); }},
       {QStringLiteral("Verifiche pendenti"),
        QStringLiteral("Crea un elenco dei documenti per i quali ancora non è stata effettuata la verifica"),
        [this] { printPendingList(); }},
       {QStringLiteral("Uscita"), QString(), [this] { accept(); }}},
      true));

  documentsView_ = packagesList(page);
  documentsShown_ = new FieldPresentation(this);
  documentsShown_->setSourceModel(model_.documents());
  documentsShown_->setOutcome(QStringLiteral("ESITOCONTROLLO"));
  documentsShown_->setTicks({QStringLiteral("DA_INVIARE")});
  documentsShown_->setDates({QStringLiteral("DATA_INVIO")});
  documentsShown_->setWidths({{QStringLiteral("PROTOCOLLO"), 9}});
  documentsView_->setModel(documentsShown_);
  documentsView_->setItemDelegate(new FieldDelegate(documentsView_));
  showColumns(documentsView_, {{QStringLiteral("PROTOCOLLO"), QStringLiteral("Numero protocollo")},
                               {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                               {QStringLiteral("ESITOCONTROLLO"), QStringLiteral("Esito")},
                               {QStringLiteral("DATA_INVIO"), QStringLiteral("Inviato il")},
                               {QStringLiteral("DA_INVIARE"), QStringLiteral("Da inviare")}});
  // Widths are set by the source table's field index, used directly as the view's column number.
  documentsView_->setColumnWidth(model_.documents()->fieldIndex(QStringLiteral("PROTOCOLLO")), 130);
  documentsView_->setColumnWidth(model_.documents()->fieldIndex(QStringLiteral("DESCRIZIONE")), 220);
  documentsView_->setColumnWidth(model_.documents()->fieldIndex(QStringLiteral("ESITOCONTROLLO")), 180);
  documentsView_->setColumnWidth(model_.documents()->fieldIndex(QStringLiteral("DATA_INVIO")), 85);
  documentsView_->horizontalHeader()->setStretchLastSection(true);
  connect(documentsView_, &QTableView::doubleClicked, this, [this] { enterOutcome(); });
  // Double-click opens the outcome.
  editByKeys(documentsView_, model_.documents(), &TfrmPacchetti::selectDocumentRow,
             &TfrmPacchetti::currentDocumentRow);
  row->addWidget(documentsView_, 1);
  return page;
}

// A list whose double-click does something else: cells change by typing or F2, and
// the keys add a row (then selected) or delete the current one.
void TfrmPacchetti::editByKeys(QTableView* view, QSqlTableModel* table, void (TfrmPacchetti::*select)(int),
                               int (TfrmPacchetti::*current)() const) {
  // Editing starts only from F2 or typing, since double-click is taken by the page's operation.
  view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // GridKeys gets an add and a delete callback, both through model_.edits(); delete uses the
  // current row, which is 0 when nothing is current but the list has rows, and -1 on an empty
  // list.
  new GridKeys(
      view,
      [this, table, select] {
        // addRow answers the new row, or a negative number when no row was added, in which case
        // the selection stays where it was.
        const int r = model_.edits().addRow(table);
        if (r >= 0) (this->*select)(r);
      },
      [this, table, current] { model_.edits().deleteRow(table, (this->*current)()); });
}

QWidget* TfrmPacchetti::buildUnitsPage() {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  row->addWidget(operationsBar(
      page, {{QStringLiteral("Visualizza scheda dati"), QString(), [this] { showUnitDetail(); }},
             {QStringLiteral("Stampa elenco UIU"), QString(), [this] { printUnitList(); }},
             {QStringLiteral("Uscita"), QString(), [this] { accept(); }}}));

  unitsView_ = packagesList(page);
  unitsShown_ = new FieldPresentation(this);
  unitsShown_->setSourceModel(model_.units());
  unitsShown_->setEuro(QStringLiteral("RENDITA"), 2);
  unitsShown_->setWidths({{QStringLiteral("SEZIONE"), 3},
                          {QStringLiteral("FOGLIO"), 4},
                          {QStringLiteral("NUMERO"), 5},
                          {QStringLiteral("SUBALTERNO"), 4}});
  unitsView_->setModel(unitsShown_);
  unitsView_->setItemDelegate(new FieldDelegate(unitsView_));
  showColumns(unitsView_, kUnitColumns);
  unitsView_->setColumnWidth(model_.units()->fieldIndex(QStringLiteral("INDIRIZZO")), 220);
  unitsView_->horizontalHeader()->setStretchLastSection(true);
  connect(unitsView_, &QTableView::doubleClicked, this, [this] { showUnitDetail(); });
  editByKeys(unitsView_, model_.units(), &TfrmPacchetti::selectUnitRow, &TfrmPacchetti::currentUnitRow);
  row->addWidget(unitsView_, 1);
  return page;
}

QWidget* TfrmPacchetti::buildSearchPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* inputs = new QHBoxLayout;

  auto* rif = new QGroupBox(QStringLiteral("Rif. catastali"), page);
  auto* rifLayout = new QGridLayout(rif);
  // Each number field shows 0 as a blank, so an untouched field reads 0.
  auto spin = [rif](int max) {
    auto* s = new QSpinBox(rif);
    s->setRange(0, max);
    s->setSpecialValueText(QStringLiteral(" "));
    return s;
  };
  srcSEZ_ = new QLineEdit(rif);
  srcSEZ_->setMaxLength(3);
  srcSEZ_->setFixedWidth(50);
  // Upper limits: sheet up to 9999, parcel up to 99999.
  srcFGL_ = spin(9999);
  srcPART_ = spin(99999);
  srcDen_ = spin(9999);
  srcSUB_ = spin(9999);
  const QList<QPair<QString, QWidget*>> rifInputs{{QStringLiteral("Sez."), srcSEZ_},
                                                  {QStringLiteral("Fgl."), srcFGL_},
                                                  {QStringLiteral("Part."), srcPART_},
                                                  {QStringLiteral("Den."), srcDen_},
                                                  {QStringLiteral("Sub."), srcSUB_}};
  for (int i = 0; i < rifInputs.size(); ++i) {
    rifLayout->addWidget(new QLabel(rifInputs[i].first, rif), 0, i);
    rifLayout->addWidget(rifInputs[i].second, 1, i);
  }
  auto* avviaRif = new QPushButton(QStringLiteral("Avvia"), rif);
  // The button takes column 5, right after the five fields.
  rifLayout->addWidget(avviaRif, 1, int(rifInputs.size()));
  connect(avviaRif, &QPushButton::clicked, this, &TfrmPacchetti::searchByReference);
  searchButtons_.first = avviaRif;
  inputs->addWidget(rif);

  auto* top = new QGroupBox(QStringLiteral("Dati toponomastici"), page);
  auto* topLayout = new QGridLayout(top);
  srcTOPONIMO_ = new QLineEdit(top);
  srcINDIRIZZO_ = new QLineEdit(top);
  srcTOPONIMO_->setMaximumWidth(160);
  srcINDIRIZZO_->setMinimumWidth(160);
  topLayout->addWidget(new QLabel(QStringLiteral("Toponimo (es. Via, Piazza, ecc.):"), top), 0, 0);
  topLayout->addWidget(srcTOPONIMO_, 1, 0);
  topLayout->addWidget(new QLabel(QStringLiteral("Indirizzo:"), top), 0, 1);
  topLayout->addWidget(srcINDIRIZZO_, 1, 1);
  auto* avviaTop = new QPushButton(QStringLiteral("Avvia"), top);
  topLayout->addWidget(avviaTop, 1, 2);
  topLayout->setColumnStretch(1, 1);
  connect(avviaTop, &QPushButton::clicked, this, &TfrmPacchetti::searchByAddress);
  searchButtons_.second = avviaTop;
  inputs->addWidget(top, 1);

  auto* opt = new QGroupBox(QStringLiteral("Opzioni"), page);
  auto* optLayout = new QHBoxLayout(opt);
  searchAll_ = new QRadioButton(QStringLiteral("Ricerca globale"), opt);
  searchSupply_ = new QRadioButton(QStringLiteral("Solo fornitura selezionata"), opt);
  // Neither option is ticked at first; as only searchSupply_ is tested, the search is global until
  // "Solo fornitura selezionata" is chosen.
  auto* group = new QButtonGroup(opt);
  group->addButton(searchAll_, 0);
  group->addButton(searchSupply_, 1);
  optLayout->addWidget(searchAll_);
  optLayout->addWidget(searchSupply_);
  layout->addLayout(inputs);
  // Below the search boxes: beside them the page would not fit a 1024 pixel screen.
  auto* options = new QHBoxLayout;
  options->addWidget(opt);
  options->addStretch();
  layout->addLayout(options);

  resultsView_ = packagesList(page);
  resultsShown_ = new FieldPresentation(this);
  resultsShown_->setSourceModel(model_.results());
  resultsShown_->setEuro(QStringLiteral("RENDITA"), 2);
  resultsShown_->setReadOnly(true);
  // The search reads its results in the list's order, as the list scrolls to them.
  resultsView_->setModel(resultsShown_);
  resultsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultsView_->horizontalHeader()->setStretchLastSection(true);
  // A double-click outside any row gives an invalid index and opens nothing.
  connect(resultsView_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) openFoundUnit(index.row());
  });
  new GridKeys(resultsView_, nullptr, nullptr);  // only Ctrl+End: the results cannot be changed
  layout->addWidget(resultsView_, 1);
  return page;
}

int TfrmPacchetti::currentDocumentRow() const {
  const QModelIndex i = documentsView_->currentIndex();
  // With no current cell the operations act on the first document, or on row -1 when there are
  // none.
  return i.isValid() ? i.row() : (model_.hasDocuments() ? 0 : -1);
}

int TfrmPacchetti::currentUnitRow() const {
  const QModelIndex i = unitsView_->currentIndex();
  return i.isValid() ? i.row() : (model_.hasUnits() ? 0 : -1);
}

void TfrmPacchetti::selectDocumentRow(int row) {
  if (row < 0) return;
  // The current cell goes to the PROTOCOLLO column of that row; negative rows, such as a failed
  // add, are ignored above.
  documentsView_->setCurrentIndex(
      documentsShown_->index(row, model_.documents()->fieldIndex(QStringLiteral("PROTOCOLLO"))));
}

void TfrmPacchetti::selectUnitRow(int row) {
  if (row < 0) return;
  // As for documents, on the ID_IMMOBILE column.
  unitsView_->setCurrentIndex(
      unitsShown_->index(row, model_.units()->fieldIndex(QStringLiteral("ID_IMMOBILE"))));
}

void TfrmPacchetti::showDocumentPdf() {
  // Nothing happens on an empty list; the row is read before the edits are written, and a refused
  // write stops the PDF.
  if (!model_.hasDocuments()) return;
  const int row = currentDocumentRow();
  if (!postEdits()) return;
  model_.showPdf(row);
}

// The session's start, the outcome's window reading its lists, the session's end and the
// documents read again wait on the archive; the window itself waits for the clerk.
void TfrmPacchetti::enterOutcome() {
  // Without documents, or when the edits cannot be written, no session starts.
  if (!model_.hasDocuments() || !postEdits()) return;
  const WaitCursor busy;
  // The model drives the session and calls back with it; the dialog runs with the arrow cursor
  // inside the wait cursor, and its acceptance is the callback's answer. The row the model returns
  // is selected again once the documents are read anew.
  const int row = model_.enterOutcome(currentDocumentRow(), [this](OutcomeSession& session) {
    TdlgEsito dialog(ctx_, this, session);
    const ArrowForTheClerk clerk;
    return dialog.exec() == QDialog::Accepted;
  });
  selectDocumentRow(row);
}

void TfrmPacchetti::toggleSend() {
  // On an empty list the row is -1 and goes to the model as such; the row is selected again only
  // when toggleSend reports true.
  const int row = currentDocumentRow();
  const WaitCursor busy;
  if (model_.toggleSend(row)) selectDocumentRow(row);
}

bool TfrmPacchetti::postEdits() {
  const WaitCursor busy;
  return model_.edits().postEdits();
}

void TfrmPacchetti::printPendingList() {
  // The pending list is built whether or not the write succeeded.
  postEdits();
  showReportPreview(ctx_, this, underWaitCursor([this] { return pendingListReport(ctx_); }));
}

void TfrmPacchetti::showUnitDetail() {
  if (!model_.hasUnits()) return;
  // The detail opens for the current unit, the first one when none is current.
  openUnitDetail(model_.unitId(currentUnitRow()));
}

void TfrmPacchetti::openUnitDetail(qint64 idUiu) {
  postEdits();
  // The supply's folder is the PATH field of the supply header's record.
  const QString supplyFolder = model_.supplyHeader().value(QStringLiteral("PATH")).toString();
  TdlgUIU dialog(ctx_, this, idUiu, supplyFolder);
  // Modal: this window waits until the detail closes.
  dialog.exec();
}

void TfrmPacchetti::printUnitList() {
  if (!model_.hasUnits()) return;
  postEdits();
  showReportPreview(ctx_, this,
                    underWaitCursor([this] { return unitListReport(ctx_, model_.currentSupply()); }));
}

bool TfrmPacchetti::onlySelectedSupply() const { return searchSupply_->isChecked(); }

void TfrmPacchetti::searchByReference() {
  const WaitCursor busy;
  ReferenceSearch in;
  in.sezione = srcSEZ_->text();
  in.foglio = srcFGL_->value();
  in.numero = srcPART_->value();
  in.denominatore = srcDen_->value();
  in.subalterno = srcSUB_->value();
  // The search takes the typed reference, the scope and the current supply; the result columns are
  // shown again after it.
  model_.search(referenceSearch(in, onlySelectedSupply(), model_.currentSupply()));
  showColumns(resultsView_, [] {
    auto cols = kUnitColumns;
    cols[0] = {QStringLiteral("PROTOCOLLO"), QStringLiteral("Protocollo")};
    return cols;
  }());
}

void TfrmPacchetti::searchByAddress() {
  const WaitCursor busy;
  // Toponym and address are passed as typed, with the same scope and supply as the reference
  // search.
  model_.search(addressSearch({srcTOPONIMO_->text(), srcINDIRIZZO_->text()}, onlySelectedSupply(),
                              model_.currentSupply()));
  showColumns(resultsView_, [] {
    auto cols = kUnitColumns;
    cols[0] = {QStringLiteral("PROTOCOLLO"), QStringLiteral("Protocollo")};
    return cols;
  }());
}

void TfrmPacchetti::openFoundUnit(int resultRow) {
  if (!postEdits()) return;
  // The header is reselected from the model's current supply after locateResult, even when the id
  // is 0 or less and nothing opens; otherwise the unit is selected in its list and its detail
  // opened.
  const qint64 idUiu = underWaitCursor([&] { return model_.locateResult(resultRow); });
  header_->selectSupplyRow(model_.currentSupply());
  if (idUiu <= 0) return;
  selectUnitRow(model_.unitRow(idUiu));
  openUnitDetail(idUiu);
}

void TfrmPacchetti::showEvent(QShowEvent* event) {
  // The window lives for the whole run: other windows may have changed the archive.
  underWaitCursor([this] { return model_.reloadIfChanged(); });
  // The reload's answer is not used; the header is then set from the model's supply and the first
  // page is shown.
  header_->selectSupplyRow(model_.currentSupply());
  header_->refresh();
  pages_->setCurrentIndex(0);
  QDialog::showEvent(event);
}

void TfrmPacchetti::done(int result) {
  // accept, reject and Escape all end here: edits are written, a refusal ignored, and the model's
  // reading is ended before the window closes.
  postEdits();
  model_.endReading();
  QDialog::done(result);
}

}  // namespace pelorin
