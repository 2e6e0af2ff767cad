/*
 * A dialog with two editable SQL grids, one for transmissions and one for the details of the
 * selected transmission, and toolbar actions to create a transmission, write its XML file or show
 * its info. model_ holds the tables, the current transmission and the pending edits; service_ does
 * the work and reports progress to the bar and label. Every action first writes pending edits and
 * stops if that fails. While work runs, setBusy disables the actions and grids, and busy_ turns
 * the key callbacks, actions and closing into no-ops. Choosing a transmission row sets the model's
 * current transmission, and selectTransmission brings the grid back in line after reloads,
 * deletions and refused choices.
 */
#include "desk/gui/TdlgCreaXML.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "desk/core/context/DeskContext.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/ListWidgets.h"
#include "desk/gui/Mnemonics.h"
#include "desk/gui/WaitCursor.h"

namespace pelorin {

namespace {

// Dates are kept as yyyy-mm-dd and shown as dd/mm/yyyy.
class DateDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only what is shown changes; the stored value is untouched. Values that are not ISO dates are
  // shown as the base delegate would show them.
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    const QDate d = QDate::fromString(value.toString(), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy"))
                       : QStyledItemDelegate::displayText(value, locale);
  }
};

// Rows and headings as in the other lists of the program; every heading is shown whole.
QTableView* makeGrid(QSqlTableModel* model, const QList<QPair<QString, QString>>& columns, QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setAlternatingRowColors(true);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->verticalHeader()->hide();
  QHeaderView* header = grid->horizontalHeader();
  header->setHighlightSections(false);
  header->setStretchLastSection(true);
  showColumns(grid, columns);
  for (const auto& column : columns) {
    const int c = model->fieldIndex(column.first);
    // Widens each shown column to at least its header's size hint, so no caption is cut.
    grid->setColumnWidth(c, qMax(grid->columnWidth(c), header->sectionSizeHint(c)));
  }
  return grid;
}

}  // namespace

TdlgCreaXML::TdlgCreaXML(DeskContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), model_(ctx), service_(ctx) {
  setWindowTitle(QStringLiteral("Creazione file di risposta XML"));
  resize(820, 520);

  auto* toolBar = new QToolBar(this);
  toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  actNew_ = toolBar->addAction(QStringLiteral("Crea nuova trasmissione"), this, &TdlgCreaXML::createNew);
  actXml_ = toolBar->addAction(QStringLiteral("Crea file XML"), this, &TdlgCreaXML::createXml);
  actInfo_ = toolBar->addAction(QStringLiteral("Info file"), this, &TdlgCreaXML::showInfo);
  actExit_ = toolBar->addAction(QStringLiteral("Uscita"), this, &TdlgCreaXML::reject);

  gridTrasm_ = makeGrid(model_.transmissions(),
                        {{QStringLiteral("SERIALE"), QStringLiteral("N.ro")},
                         {QStringLiteral("DATA"), QStringLiteral("Data creaz.")},
                         {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}},
                        this);
  // The date delegate is set only on the DATA column.
  gridTrasm_->setItemDelegateForColumn(model_.transmissions()->fieldIndex(QStringLiteral("DATA")),
                                       new DateDelegate(gridTrasm_));
  gridDetail_ = makeGrid(model_.details(),
                         {{QStringLiteral("PROTOCOLLO"), QStringLiteral("Protocollo ORVEL")},
                          {QStringLiteral("PERIODO"), QStringLiteral("Periodo")}},
                         this);
  for (QTableView* grid : {gridTrasm_, gridDetail_}) {
    auto* model = static_cast<QSqlTableModel*>(grid->model());
    new GridKeys(
        grid,
        [this, grid, model] {
          if (busy_) return;
          // addRow returns the new row, or a negative number when none was added. The cursor goes
          // to visual column 0, because showColumns has reordered the columns.
          const int row = model_.edits().addRow(model);
          if (row >= 0) grid->setCurrentIndex(model->index(row, grid->horizontalHeader()->logicalIndex(0)));
        },
        [this, grid, model] {
          if (busy_) return;
          model_.edits().deleteRow(model, grid->currentIndex().row());
          // After a transmission is deleted, the selection is brought back to the model's current
          // transmission.
          if (grid == gridTrasm_) selectTransmission(model_.currentTransmission());
        });
  }

  auto* bandTrasm = new QGroupBox(QStringLiteral("Elenco files già creati"), this);
  (new QVBoxLayout(bandTrasm))->addWidget(gridTrasm_);
  auto* bandDetail = new QGroupBox(QStringLiteral("Contenuto trasmissione selezionata"), this);
  (new QVBoxLayout(bandDetail))->addWidget(gridDetail_);
  auto* lists = new QHBoxLayout;
  // The transmission list gets three parts of the width and the details two.
  lists->addWidget(bandTrasm, 3);
  lists->addWidget(bandDetail, 2);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // A 0..1 range shows an empty bar before any progress. showProgress replaces the maximum later.
  ProgressBar1->setRange(0, 1);
  ProgressBar1->setValue(0);
  lblProgress = new QLabel(this);
  lblProgress->setObjectName(QStringLiteral("lblProgress"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ProgressBar1, 1);
  bottom->addWidget(lblProgress, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(toolBar);
  layout->addLayout(lists, 1);
  layout->addLayout(bottom);

  connect(gridTrasm_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!current.isValid()) return;
            const WaitCursor busy;  // the pending edits are written first
            // A transmission whose documents could not be read is not chosen: the grid goes back.
            if (!model_.setCurrentTransmission(model_.transmissionId(current.row())))
              QMetaObject::invokeMethod(
                  this, [this] { selectTransmission(model_.currentTransmission()); }, Qt::QueuedConnection);
          });
  service_.setProgress(
      [this](int value, int maximum, const QString& text) { showProgress(value, maximum, text); });

  model_.reload();
  // The first load selects whatever the model takes as current.
  selectTransmission(model_.currentTransmission());
  Mnemonics letters;
  for (QAction* a : {actNew_, actXml_, actInfo_, actExit_}) letters.add(a, true);
  // Escape triggers Uscita, that is reject, which respects busy_.
  KeyboardAccess::prepare(this)->escapePresses(actExit_);
}

void TdlgCreaXML::selectTransmission(qint64 idTrasm) {
  const int row = model_.transmissionRow(idTrasm);
  // An id that is not in the list leaves the selection as it is.
  if (row >= 0) gridTrasm_->selectRow(row);
}

void TdlgCreaXML::setBusy(bool busy) {
  busy_ = busy;
  // Uscita is disabled too, so the dialog cannot be left in the middle of a job.
  for (QAction* a : {actNew_, actXml_, actInfo_, actExit_}) a->setEnabled(!busy);
  gridTrasm_->setEnabled(!busy);
  gridDetail_->setEnabled(!busy);
}

void TdlgCreaXML::showProgress(int value, int maximum, const QString& text) {
  // qMax keeps the range non-empty: with a maximum of 0, a 0..0 QProgressBar would turn into a
  // busy indicator.
  ProgressBar1->setMaximum(qMax(1, maximum));
  ProgressBar1->setValue(value);
  lblProgress->setText(text);
}

bool TdlgCreaXML::postEdits() {
  const WaitCursor busy;
  // A false result makes the callers stop before doing any work.
  return model_.edits().postEdits();
}

// The transmission's turn, its rows and its file wait on the archive; the description asked
// waits for the clerk.
void TdlgCreaXML::createNew() {
  if (busy_ || !postEdits()) return;
  const WaitCursor busy;
  setBusy(true);
  const qint64 id = service_.createNew([this](const QString& proposed) -> std::optional<QString> {
    const ArrowForTheClerk clerk;
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("Nuova trasmissione"), QStringLiteral("Descrizione:"),
                              QLineEdit::Normal, proposed, &ok);
    // Cancelling the question gives std::nullopt to the service.
    if (!ok) return std::nullopt;
    return text;
  });
  setBusy(false);
  // The list is reloaded around the id returned by createNew and then reselected.
  model_.reload(id);
  selectTransmission(model_.currentTransmission());
}

void TdlgCreaXML::createXml() {
  if (busy_ || !postEdits()) return;
  const qint64 id = model_.currentTransmission();
  // With no transmission chosen (id 0 or less), nothing is written.
  if (id <= 0) return;
  const WaitCursor busy;
  setBusy(true);
  service_.writeResponseFile(id);
  setBusy(false);
}

void TdlgCreaXML::showInfo() {
  if (busy_) return;
  const qint64 id = model_.currentTransmission();
  const WaitCursor busy;
  // Info is shown only for a real transmission.
  if (id > 0) service_.showInfo(id);
}

void TdlgCreaXML::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  // Pending edits are written on closing. The result is ignored, so the dialog closes even if
  // writing fails.
  postEdits();
  QDialog::closeEvent(event);
}

void TdlgCreaXML::reject() {
  if (busy_) return;
  // Escape and Uscita take this path, which matches closeEvent: refused while busy, edits written,
  // then closed.
  postEdits();
  QDialog::reject();
}

}  // namespace pelorin
