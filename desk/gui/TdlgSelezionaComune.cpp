/*
 * Shows the municipality register in a read-only grid where one row can be selected at a time.
 * selectMunicipality reloads it through refresh, centres the dialog, runs it modally and returns
 * the current row's pick only when the dialog is accepted. currentId_ carries the id of the row in
 * use from one showing to the next: refresh reads it from the grid before reloading, and
 * selectMunicipality stores it after the dialog closes, whatever the outcome. moveTo jumps the
 * current row to a name prefix.
 */
#include "desk/gui/TdlgSelezionaComune.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "desk/gui/ButtonRow.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/WaitCursor.h"

namespace pelorin {

TdlgSelezionaComune::TdlgSelezionaComune(QWidget* parent)
    : QDialog(parent, Qt::Tool), model_(new ComuniListModel(this)), grid_(new QTableView(this)) {
  setObjectName(QStringLiteral("dlgSelezionaComune"));
  setWindowTitle(QStringLiteral("Selezione Comune"));
  setModal(true);

  grid_->setObjectName(QStringLiteral("gridComuni"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  // With Tab navigation off, Tab moves focus out of the grid to the buttons instead of stepping
  // from cell to cell.
  grid_->setTabKeyNavigation(false);

  auto* bSeleziona = new QPushButton(QStringLiteral("Seleziona"), this);
  bSeleziona->setObjectName(QStringLiteral("bSeleziona"));
  auto* bAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
  bAnnulla->setObjectName(QStringLiteral("bAnnulla"));
  // As the default button, "Seleziona" accepts the dialog when Enter is pressed.
  bSeleziona->setDefault(true);
  connect(bSeleziona, &QPushButton::clicked, this, &QDialog::accept);
  connect(bAnnulla, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &QTableView::doubleClicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttonRow({bSeleziona, bAnnulla}));
  resize(420, 480);
  KeyboardAccess::prepare(this);
}

void TdlgSelezionaComune::refresh() {
  // The id is taken before read replaces the rows, because the same row number may hold another
  // municipality afterwards.
  if (const QModelIndex i = grid_->currentIndex(); i.isValid()) currentId_ = model_->idAt(i.row());
  const WaitCursor busy;
  model_->read(db_);
  model_->setHeaderData(ComuniListModel::kNome, Qt::Horizontal, QStringLiteral("Denominazione"));
  // Every column from kCodice through kId is hidden; only columns outside that range stay visible.
  for (int c = ComuniListModel::kCodice; c <= ComuniListModel::kId; ++c) grid_->setColumnHidden(c, true);

  // A negative row from rowOfId is clamped to 0, so the first municipality becomes current; with
  // an empty register nothing is selected.
  const int row = std::max(model_->rowOfId(currentId_), 0);
  if (model_->rowCount() > 0) {
    grid_->setCurrentIndex(model_->index(row, ComuniListModel::kNome));
    grid_->scrollTo(model_->index(row, ComuniListModel::kNome), QAbstractItemView::PositionAtCenter);
  }
}

std::optional<MunicipalityPick> TdlgSelezionaComune::currentPick() const {
  const QModelIndex i = grid_->currentIndex();
  if (!i.isValid()) return std::nullopt;
  return model_->pickAt(i.row());
}

bool TdlgSelezionaComune::moveTo(const QString& name) {
  const int row = model_->rowStartingWith(name);
  if (row < 0) return false;
  grid_->setCurrentIndex(model_->index(row, ComuniListModel::kNome));
  return true;
}

std::optional<MunicipalityPick> TdlgSelezionaComune::selectMunicipality() {
  refresh();
  grid_->setFocus();
  // Moving by the difference between the screen's centre and the dialog's own centre puts the
  // dialog in the middle of the screen's available area.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  const int result = exec();
  const std::optional<MunicipalityPick> pick = currentPick();
  // The id is saved even when the dialog is cancelled, so the next showing returns to the row the
  // clerk left.
  if (pick) currentId_ = model_->idAt(grid_->currentIndex().row());
  if (result != QDialog::Accepted) return std::nullopt;
  return pick;
}

}  // namespace pelorin
