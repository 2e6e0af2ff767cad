/*
 * Builds the top of the packages window: a supply list bound to the model's supplies table and a
 * read-only detail of the chosen supply. A change of the list's current row goes through
 * chooseSupplyAt(), which writes pending edits and asks the model to switch. selectSupplyRow()
 * moves the list to a supply with selection signals blocked, so it never triggers a new choice.
 * refresh() copies the model's supply header into the detail labels, which buildDetail() registers
 * by field name.
 */
#include "desk/gui/review/PackagesHeader.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/core/review/PackagesModel.h"
#include "desk/core/review/UnitDetail.h"
#include "desk/gui/ListWidgets.h"
#include "desk/gui/RunImport.h"
#include "desk/gui/WaitCursor.h"
#include "desk/gui/review/PackagesPieces.h"

namespace pelorin {

PackagesHeader::PackagesHeader(DeskContext& ctx, PackagesModel& model, std::function<bool()> postEdits,
                               QWidget* parent)
    : QWidget(parent), ctx_(ctx), model_(model), postEdits_(std::move(postEdits)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // The list keeps its fixed width, and the detail takes all the remaining room through stretch 1.
  row->addWidget(buildSuppliesList());
  row->addWidget(buildDetail(), 1);
}

QWidget* PackagesHeader::buildSuppliesList() {
  auto* listBox = new QGroupBox(QStringLiteral("Elenco forniture"), this);
  auto* listLayout = new QVBoxLayout(listBox);
  auto* lettura = new QPushButton(QStringLiteral("Lettura file"), listBox);
  lettura->setObjectName(QStringLiteral("lettura"));
  // Pending edits are written before the import; afterwards the model is reloaded and the list's
  // current row set again to the model's current supply.
  connect(lettura, &QPushButton::clicked, this, [this] {
    postEdits_();
    runImport(ctx_, window());
    const WaitCursor busy;
    model_.reload();
    selectSupplyRow(model_.currentSupply());
  });
  listLayout->addWidget(lettura);
  suppliesView_ = packagesList(listBox);
  suppliesView_->setModel(model_.supplies());
  showColumns(suppliesView_, {{QStringLiteral("ANNO"), QStringLiteral("Anno")},
                              {QStringLiteral("MESE"), QStringLiteral("Mese")}});
  suppliesView_->setFixedWidth(170);
  // Anno gets 80 of the list's 170 pixels, Mese stretches over the rest, and no horizontal scroll
  // bar is shown.
  suppliesView_->setColumnWidth(model_.supplies()->fieldIndex(QStringLiteral("ANNO")), 80);
  suppliesView_->horizontalHeader()->setStretchLastSection(true);
  suppliesView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listLayout->addWidget(suppliesView_);
  connect(suppliesView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) chooseSupplyAt(current.row());
          });
  // The grid's two key actions. Adding makes the new row current on its ANNO cell when addRow()
  // returns a valid row. Deleting puts the list back on the current supply.
  new GridKeys(
      suppliesView_,
      [this] {
        const int r = model_.edits().addRow(model_.supplies());
        if (r >= 0)
          suppliesView_->setCurrentIndex(
              model_.supplies()->index(r, model_.supplies()->fieldIndex(QStringLiteral("ANNO"))));
      },
      [this] {
        if (model_.edits().deleteRow(model_.supplies(), suppliesView_->currentIndex().row()))
          selectSupplyRow(model_.currentSupply());
      });
  return listBox;
}

void PackagesHeader::chooseSupplyAt(int row) {
  const qint64 id = model_.supplies()->record(row).value(QStringLiteral("ID_PACCHETTO")).toLongLong();
  // Choosing the supply already shown, or a row without a positive id, does nothing.
  if (id == model_.currentSupply() || id <= 0) return;
  const WaitCursor busy;
  postEdits_();
  // A supply whose lists could not be read is not chosen: the list goes back to the one shown.
  if (!model_.setCurrentSupply(id))
    QMetaObject::invokeMethod(
        this, [this] { selectSupplyRow(model_.currentSupply()); }, Qt::QueuedConnection);
}

QWidget* PackagesHeader::buildDetail() {
  auto* detail = new QGroupBox(QStringLiteral("Dettaglio fornitura selezionata"), this);
  auto* grid = new QGridLayout(detail);
  // Each value label is stored in detail_ under its field name, which refresh() then uses as the
  // record's column name.
  auto value = [this, detail](const char* field) {
    auto* l = new QLabel(detail);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(90);
    l->setFrameShape(QFrame::StyledPanel);
    detail_.insert(QLatin1String(field), l);
    return l;
  };
  // Two lines and two columns of groups, so that the window fits a 1024x768 screen.
  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("Cod. Amministraz."), detail), 0, 0);
  top->addWidget(value("DC_CODICE_AMM"), 0, 1);
  top->addWidget(new QLabel(QStringLiteral("Id. fornitura"), detail), 0, 2);
  top->addWidget(value("STUN"), 0, 3);
  top->addWidget(new QLabel(QStringLiteral("Denominazione"), detail), 1, 0);
  // Denominazione spans three columns, the width of both code pairs above it.
  top->addWidget(value("DOC_DENOMINAZIONE"), 1, 1, 1, 3);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  grid->addLayout(top, 0, 0, 1, 2);

  auto group = [detail](const QString& title, const QList<QPair<QString, QLabel*>>& rows) {
    auto* g = new QGroupBox(title, detail);
    auto* f = new QFormLayout(g);
    for (const auto& [caption, label] : rows) f->addRow(caption, label);
    return g;
  };
  grid->addWidget(group(QStringLiteral("Documenti ORVEL"),
                        {{QStringLiteral("Periodo di riferimento:"), value("DOC_PERIODO_RIF")},
                         {QStringLiteral("Data estrazione:"), value("DOC_DATA_ESTRAZIONE")},
                         {QStringLiteral("Numero documenti:"), value("DOC_NUMDOCUMENTI")}}),
                  1, 0);
  grid->addWidget(group(QStringLiteral("Dati censuari"),
                        {{QStringLiteral("Data estrazione:"), value("DC_DATA_ESTRAZIONE")},
                         {QStringLiteral("Numero di U.I.U.:"), value("DC_NUMUIU")}}),
                  2, 0);
  grid->addWidget(group(QStringLiteral("Dati metrici e planimetrici"),
                        {{QStringLiteral("Data estrazione:"), value("PL_DATA_ESTRAZIONE")},
                         {QStringLiteral("N. U.I.U. con  Dati Metrici:"), value("PL_NUMUIU_DM")},
                         {QStringLiteral("N. U.I.U. con  Planimetrie:"), value("PL_NUMUIU_SC")},
                         {QStringLiteral("N. record di tipo DM:"), value("PL_NUMREC_DM")},
                         {QStringLiteral("N. record di tipo SC:"), value("PL_NUMREC_SC")},
                         {QStringLiteral("Numero di file planimetrie:"), value("PL_NUMFILE_PL")}}),
                  1, 1, 2, 1);
  return detail;
}

void PackagesHeader::refresh() {
  const QSqlRecord rec = model_.supplyHeader();
  for (auto it = detail_.begin(); it != detail_.end(); ++it) {
    const QVariant v = rec.value(it.key());
    // Fields whose name contains 'DATA_', e.g. DOC_DATA_ESTRAZIONE, are formatted as dates; the
    // rest are shown as their text.
    it.value()->setText(it.key().contains(QLatin1String("DATA_")) ? formatDate(v) : v.toString());
  }
}

void PackagesHeader::selectSupplyRow(qint64 idPacchetto) {
  const int row = model_.supplyRow(idPacchetto);
  // A supply not found in the list leaves the current row where it is.
  if (row < 0) return;
  const int col = model_.supplies()->fieldIndex(QStringLiteral("ANNO"));
  // Signals are blocked so the move does not reach chooseSupplyAt() and choose the supply again.
  QSignalBlocker block(suppliesView_->selectionModel());
  suppliesView_->setCurrentIndex(model_.supplies()->index(row, col));
  suppliesView_->selectRow(row);
}

}  // namespace pelorin
