/*
 * Builds the cadastral-file import dialog, which is also the ImportProgress that SupplyImport
 * reports to. "Sfoglia" lists the supplies of a chosen folder, all ticked. "Avvia importazione"
 * passes every listed name with its tick to importSupplies. The import then drives start, status,
 * itemPart, advance, finish and rowRead, and the dialog accepts when it returns. busy_ is set
 * around the import; it disables the controls and makes close and reject do nothing.
 */
#include "desk/gui/TdlgLettura.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/core/context/DeskContext.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/WaitCursor.h"

namespace pelorin {

namespace {
// Pending window messages are handled at most this often while rows are read.
constexpr qint64 kPaintEveryMs = 40;
// The bar's steps for one supply.
constexpr int kItemSteps = 1000;
}  // namespace

TdlgLettura::TdlgLettura(DeskContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), import_(ctx) {
  setWindowTitle(QStringLiteral("Lettura file catasto"));
  resize(520, 420);

  auto* layout = new QVBoxLayout(this);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(
      new QLabel(QStringLiteral("Selezionare la cartella contenente i files da trattare:"), this), 1);
  sfDOC = new QPushButton(QStringLiteral("Sfoglia"), this);
  folderRow->addWidget(sfDOC);
  layout->addLayout(folderRow);

  layout->addWidget(new QLabel(QStringLiteral("Elenco delle forniture individuate"), this));
  lista = new QListWidget(this);
  layout->addWidget(lista, 1);

  plabel = new QLabel(this);
  layout->addWidget(plabel);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setValue(0);
  layout->addWidget(ProgressBar1);

  btnAvvia = new QPushButton(QStringLiteral("Avvia importazione"), this);
  layout->addWidget(btnAvvia, 0, Qt::AlignRight);

  connect(sfDOC, &QPushButton::clicked, this, &TdlgLettura::sfDOCClick);
  connect(btnAvvia, &QPushButton::clicked, this, &TdlgLettura::startImport);
  KeyboardAccess::prepare(this);
}

void TdlgLettura::sfDOCClick() {
  // No folder is asked for until the import reports its municipality code ready.
  if (busy_ || !import_.belfioreReady()) return;
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Scegliere la cartella"),
                                                           ctx_.paths.programFolder);
  if (folder.isEmpty()) return;  // cancelled: the list stays as it was
  listFolder(folder);
}

void TdlgLettura::listFolder(const QString& folder) {
  folder_ = folder;
  const WaitCursor busy;  // the archive says which supplies it holds
  lista->clear();
  for (const QString& name : import_.listSupplies(folder)) {
    auto* item = new QListWidgetItem(name, lista);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
}

void TdlgLettura::startImport() {
  if (busy_) return;
  QList<SupplyItem> items;
  for (int i = 0; i < lista->count(); ++i)
    items.append({lista->item(i)->text(), lista->item(i)->checkState() == Qt::Checked});
  setBusy(true);
  {
    const WaitCursor busy;
    import_.importSupplies(folder_, items, this);
  }
  setBusy(false);
  // The dialog closes once importSupplies returns, whatever it did.
  accept();
}

void TdlgLettura::setBusy(bool busy) {
  busy_ = busy;
  sfDOC->setEnabled(!busy);
  btnAvvia->setEnabled(!busy);
  lista->setEnabled(!busy);
  // An invalid timer makes the first rowRead handle events at once.
  sincePaint_.invalidate();
}

void TdlgLettura::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TdlgLettura::reject() {
  // Escape is ignored while busy.
  if (!busy_) QDialog::reject();
}

void TdlgLettura::start(int items) {
  itemsDone_ = 0;
  // Each supply gets 1000 steps, so 3 supplies give a bar of 3000; qMax keeps at least 1000 when
  // no supplies are listed.
  ProgressBar1->setMaximum(qMax(items, 1) * kItemSteps);
  ProgressBar1->setValue(0);
}

void TdlgLettura::status(const QString& text) { plabel->setText(text); }

void TdlgLettura::itemPart(int permille) {
  // The part is clamped to 0 to 1000; for example, the second of 3 supplies at 250 shows 1250 of
  // 3000.
  ProgressBar1->setValue(
      qMin(itemsDone_ * kItemSteps + qBound(0, permille, kItemSteps), ProgressBar1->maximum()));
}

void TdlgLettura::advance() {
  ++itemsDone_;
  // The value is capped at the maximum if more supplies advance than start announced.
  ProgressBar1->setValue(qMin(itemsDone_ * kItemSteps, ProgressBar1->maximum()));
}

void TdlgLettura::finish() {
  ProgressBar1->setValue(0);
  plabel->clear();
}

void TdlgLettura::rowRead() {
  // For example, with a row read every millisecond, events run about once every 40 rows.
  if (sincePaint_.isValid() && sincePaint_.elapsed() < kPaintEveryMs) return;
  sincePaint_.start();
  QApplication::processEvents();
}

}  // namespace pelorin
