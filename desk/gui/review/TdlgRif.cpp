/*
 * Shows the document's cadastral references as a five-column, read-only table with one row per
 * reference. It closes with OK once a row is chosen, and the choice is read through selectedRow.
 */
#include "desk/gui/review/TdlgRif.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include "desk/gui/KeyboardAccess.h"

namespace pelorin {

TdlgRif::TdlgRif(DeskContext&, QWidget* parent, const ReferenceList& references)
    : QDialog(parent), view_(new QTableView(this)), model_(new QStandardItemModel(this)) {
  setWindowTitle(QStringLiteral("Riferimenti catastali"));
  model_->setHorizontalHeaderLabels({QStringLiteral("Sez."), QStringLiteral("Fgl."), QStringLiteral("Part."),
                                     QStringLiteral("Den."), QStringLiteral("Sub.")});
  for (const CadastralRef& r : references.rows()) {
    QList<QStandardItem*> items;
    // Cells go in the same order as the header labels: r.sezione under Sez., r.foglio under Fgl.,
    // and so on to r.subalterno under Sub.
    for (const QString& v : {r.sezione, r.foglio, r.numero, r.denominatore, r.subalterno}) {
      auto* item = new QStandardItem(v);
      item->setEditable(false);
      items << item;
    }
    model_->appendRow(items);
  }
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->verticalHeader()->setVisible(false);
  view_->horizontalHeader()->setStretchLastSection(true);
  // Making row 0 current lets a non-empty list be confirmed without a click. With an empty list
  // currentIndex stays invalid, so selectedRow gives -1.
  if (model_->rowCount() > 0) selectRow(0);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* seleziona = new QPushButton(QStringLiteral("Seleziona"), this);
  seleziona->setDefault(true);
  connect(seleziona, &QPushButton::clicked, this, &TdlgRif::choose);
  buttons->addWidget(seleziona);
  layout->addLayout(buttons);
  resize(420, 300);
  KeyboardAccess::prepare(this);
}

int TdlgRif::selectedRow() const {
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TdlgRif::selectRow(int row) { view_->setCurrentIndex(model_->index(row, 0)); }

void TdlgRif::choose() {
  // On an empty list or with no current row nothing happens, so the dialog stays open instead of
  // ending with OK and -1.
  if (model_->rowCount() == 0 || selectedRow() < 0) return;
  accept();
}

}  // namespace pelorin
