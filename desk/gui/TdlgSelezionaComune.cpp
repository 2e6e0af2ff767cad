#include "desk/gui/TdlgSelezionaComune.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/gui/ButtonRow.h"
#include "desk/gui/KeyboardAccess.h"

namespace pelorin {

namespace {
enum Column { kNome, kCodice, kProv, kCap, kId };
}

TdlgSelezionaComune::TdlgSelezionaComune(QWidget* parent)
    : QDialog(parent, Qt::Tool), model_(new QSqlQueryModel(this)), grid_(new QTableView(this)) {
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
  grid_->setTabKeyNavigation(false);

  auto* bSeleziona = new QPushButton(QStringLiteral("Seleziona"), this);
  bSeleziona->setObjectName(QStringLiteral("bSeleziona"));
  auto* bAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
  bAnnulla->setObjectName(QStringLiteral("bAnnulla"));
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
  if (const std::optional<MunicipalityPick> now = currentPick(); now) {
    const QModelIndex i = grid_->currentIndex();
    currentId_ = model_->data(model_->index(i.row(), kId)).toLongLong();
  }
  model_->setQuery(QSqlQuery(QStringLiteral("SELECT NOME, CODICE, PROV, CAP, ID FROM COMUNI ORDER BY NOME, ID"), db_));
  while (model_->canFetchMore()) model_->fetchMore();
  model_->setHeaderData(kNome, Qt::Horizontal, QStringLiteral("Denominazione"));
  for (int c = kCodice; c <= kId; ++c) grid_->setColumnHidden(c, true);

  int row = 0;
  for (int r = 0; r < model_->rowCount(); ++r) {
    if (model_->data(model_->index(r, kId)).toLongLong() == currentId_) {
      row = r;
      break;
    }
  }
  if (model_->rowCount() > 0) {
    grid_->setCurrentIndex(model_->index(row, kNome));
    grid_->scrollTo(model_->index(row, kNome), QAbstractItemView::PositionAtCenter);
  }
}

std::optional<MunicipalityPick> TdlgSelezionaComune::currentPick() const {
  const QModelIndex i = grid_->currentIndex();
  if (!i.isValid()) return std::nullopt;
  const auto at = [&](int column) { return model_->data(model_->index(i.row(), column)).toString(); };
  return pickFromComune(at(kCodice), at(kNome), at(kProv), at(kCap));
}

bool TdlgSelezionaComune::moveTo(const QString& name) {
  for (int r = 0; r < model_->rowCount(); ++r) {
    if (model_->data(model_->index(r, kNome)).toString().startsWith(name, Qt::CaseInsensitive)) {
      grid_->setCurrentIndex(model_->index(r, kNome));
      return true;
    }
  }
  return false;
}

std::optional<MunicipalityPick> TdlgSelezionaComune::selectMunicipality() {
  refresh();
  grid_->setFocus();
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  const int result = exec();
  const std::optional<MunicipalityPick> pick = currentPick();
  if (pick) currentId_ = model_->data(model_->index(grid_->currentIndex().row(), kId)).toLongLong();
  if (result != QDialog::Accepted) return std::nullopt;
  return pick;
}

}  // namespace pelorin
