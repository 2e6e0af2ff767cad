/*
 * Builds the rural-buildings dialog: three file-reading buttons beside the parcels grid above, and
 * the sheet button, a progress bar and the subjects grid below. The list models and the edit
 * tracker that holds them exist only while the dialog is shown: formShow makes and reads them, and
 * formClose writes pending edits and deletes them, so a null ter_ marks a dialog that is not
 * shown. Reading a file or printing first writes pending edits, then sets busy_, which disables
 * the buttons and grids and makes done and the grids' add and delete keys do nothing. After a file
 * is read, both lists are read again from the archive.
 */
#include "desk/gui/TdlgEdRurali.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QSplitter>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/EditableTables.h"
#include "desk/core/rural/SubjectSheet.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/ListWidgets.h"
#include "desk/gui/Mnemonics.h"
#include "desk/gui/WaitCursor.h"

namespace pelorin {

namespace {

// The names given to tellRowsNotRead and to the error told when a list cannot be read.
const QString kParcelsList = QStringLiteral("L'elenco dei terreni");
const QString kSubjectsList = QStringLiteral("L'elenco dei soggetti");

// Field and caption of each parcel column, in the order shown; formShow makes the first column 86
// wide and the others 64, and puts them all under one band.
const QList<QPair<QString, QString>> kParcelColumns{
    {QStringLiteral("COD_TER"), QStringLiteral("Id. catastale")},
    {QStringLiteral("PROGRESSIVO"), QStringLiteral("progr.")},
    {QStringLiteral("FOGLIO"), QStringLiteral("Foglio")},
    {QStringLiteral("NUMERO"), QStringLiteral("Numero")},
    {QStringLiteral("DENOMINATORE"), QStringLiteral("Denom.")},
    {QStringLiteral("SUBALTERNO"), QStringLiteral("Sub.")},
    {QStringLiteral("EDIFICIALITA"), QStringLiteral("Edif.")},
    {QStringLiteral("CLASSE"), QStringLiteral("Classe")},
    {QStringLiteral("ETTARI"), QStringLiteral("Ettari")},
    {QStringLiteral("ARE"), QStringLiteral("Are")},
    {QStringLiteral("CENTIARE"), QStringLiteral("Centiare")}};

// Field and caption of each subject column; the captions are also set on the table model itself,
// not only on the proxy the grid shows.
const QList<QPair<QString, QString>> kSubjectColumns{
    {QStringLiteral("COD_SOG"), QStringLiteral("Codice")},
    {QStringLiteral("TIPO_SOG"), QStringLiteral("Tipo")},
    {QStringLiteral("DENOMINAZIONE"), QStringLiteral("Denominazione")},
    {QStringLiteral("SESSO"), QStringLiteral("Sesso")},
    {QStringLiteral("NATOIL"), QStringLiteral("Nascita")},
    {QStringLiteral("LUOGONASC"), QStringLiteral("Comune")},
    {QStringLiteral("SUPPL"), QStringLiteral("Info suppl.")}};

// The hourglass while a file is read, and the window kept painted.
class ReadCursor : public RuralReadProgress {
 public:
  // The wait cursor lives from started to ended; a second started without ended replaces the one
  // held.
  void started() override { busy_.emplace(); }
  void ended() override { busy_.reset(); }
  // Each row read lets pending events run, so the window repaints during a long file; clicks are
  // handled too, which is why setBusy has already disabled the buttons and grids.
  void rowRead() override { QApplication::processEvents(); }

 private:
  // Empty whenever no file is being read.
  std::optional<WaitCursor> busy_;
};

// Both grids select one whole row at a time, hide the row numbers and use 22-pixel rows.
QTableView* makeGrid(QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setVisible(false);
  grid->verticalHeader()->setDefaultSectionSize(22);
  return grid;
}

}  // namespace

TdlgEdRurali::TdlgEdRurali(DeskContext& context, QWidget* parent) : QDialog(parent), ctx_(context) {
  setObjectName(QStringLiteral("dlgEdRurali"));
  setWindowTitle(QString::fromUtf8("Gestione elenchi edifici che hanno perso caratteristica di ruralità"));
  resize(980, 680);

  // Upper panel: the operations beside the parcels.
  auto* upper = new QGroupBox(QStringLiteral("Elenco unità catastali"), this);
  auto* operations = new QGroupBox(QStringLiteral("Operazioni"), upper);
  auto* opLayout = new QVBoxLayout(operations);
  // Each operation button gets the open icon, is connected to its slot and joins buttons_, so
  // setBusy disables it and Mnemonics gives it a letter.
  const auto operation = [&](const QString& text, const char* name, void (TdlgEdRurali::*slot)()) {
    auto* b = new QToolButton(operations);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(b, &QToolButton::clicked, this, slot);
    opLayout->addWidget(b);
    buttons_ << b;
  };
  operation(QStringLiteral("Lettura file .TER"), "JvXPBar1Items0", &TdlgEdRurali::JvXPBar1Items0Click);
  operation(QStringLiteral("Lettura file TIT"), "JvXPBar1Items1", &TdlgEdRurali::JvXPBar1Items1Click);
  operation(QStringLiteral("Lettura file SOG"), "JvXPBar1Items2", &TdlgEdRurali::JvXPBar1Items2Click);
  opLayout->addStretch();
  operations->setFixedWidth(190);
  gridTer_ = makeGrid(upper);
  gridTer_->setObjectName(QStringLiteral("gridTer"));
  // The band over the parcel columns is set in formShow, once the model and its fields exist.
  bandsTer_ = new BandedHeader(gridTer_);
  auto* upperLayout = new QHBoxLayout(upper);
  upperLayout->addWidget(operations);
  upperLayout->addWidget(gridTer_, 1);

  // Lower panel: the sheet button and the progress above the subjects.
  auto* lower = new QGroupBox(QStringLiteral("Elenco soggetti interessati"), this);
  auto* toolBar = new QToolBar(lower);
  auto* print = new QToolButton(toolBar);
  print->setObjectName(QStringLiteral("AdvGlowButton1"));
  print->setText(QStringLiteral("Stampa scheda"));
  print->setToolTip(QStringLiteral("Stampa la scheda con i dati del soggetto selezionato"));
  print->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(print, &QToolButton::clicked, this, &TdlgEdRurali::AdvGlowButton1Click);
  toolBar->addWidget(print);
  buttons_ << print;
  // Printing moves the bar from 0 straight to 100, with no steps in between.
  ProgressBar1 = new QProgressBar(toolBar);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setMaximumWidth(240);
  toolBar->addSeparator();
  toolBar->addWidget(ProgressBar1);
  gridSog_ = makeGrid(lower);
  gridSog_->setObjectName(QStringLiteral("gridSog"));
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->addWidget(toolBar);
  lowerLayout->addWidget(gridSog_, 1);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(upper);
  split->addWidget(lower);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split);
  // Every button in buttons_, the three reading buttons and the print button, gets its letter
  // here; the constructor builds only widgets, and the models come with the first showing.
  Mnemonics letters;
  for (QAbstractButton* b : buttons_) letters.add(b);
  KeyboardAccess::prepare(this);
}

TdlgEdRurali::~TdlgEdRurali() = default;

void TdlgEdRurali::showEvent(QShowEvent* event) {
  // The models are made and read before the base show handler runs.
  formShow();
  QDialog::showEvent(event);
}

void TdlgEdRurali::done(int result) {
  // While busy, accept, reject and so a close are all refused; otherwise pending edits are written
  // and the models dropped before the dialog closes.
  if (busy_) return;
  formClose();
  QDialog::done(result);
}

void TdlgEdRurali::formShow() {
  // A second showing with no close between keeps the lists as they are.
  if (ter_) return;
  // The tracker comes first because each model is added to it before being read.
  edits_ = new EditableTables(ctx_, this);
  ter_ = new ArchiveListModel(ctx_.db, this);
  ter_->setList(QStringLiteral("TER"), QStringLiteral("ID_TER"));
  edits_->add(ter_);
  ter_->tellRowsNotRead(kParcelsList, ctx_.messages);
  readList(ter_, kParcelsList);
  gridTer_->setModel(ter_);
  showColumns(gridTer_, kParcelColumns);
  QStringList parcelFields;
  for (const auto& c : kParcelColumns) parcelFields << c.first;
  bandsTer_->setBands({{QStringLiteral("Elenco terreni"), parcelFields}});
  // fieldIndex maps a field name to the model's column; only the first column in kParcelColumns
  // gets 86.
  for (const auto& c : kParcelColumns)
    gridTer_->setColumnWidth(ter_->fieldIndex(c.first), c == kParcelColumns.first() ? 86 : 64);
  gridTer_->horizontalHeader()->setStretchLastSection(true);

  sog_ = new ArchiveListModel(ctx_.db, this);
  sog_->setList(QStringLiteral("SOG"), QStringLiteral("ID_SOG"));
  edits_->add(sog_);
  sog_->tellRowsNotRead(kSubjectsList, ctx_.messages);
  readList(sog_, kSubjectsList);
  // The proxy is a child of sog_, so deleting sog_ in formClose deletes it too; it presents NATOIL
  // as a date.
  auto* shown = new FieldPresentation(sog_);
  shown->setSourceModel(sog_);
  shown->setDates({QStringLiteral("NATOIL")});
  gridSog_->setModel(shown);
  gridSog_->setItemDelegate(new FieldDelegate(gridSog_));
  showColumns(gridSog_, kSubjectColumns);
  // A proxy passes captions on only while the table has rows: give them to the table.
  for (const auto& [field, caption] : kSubjectColumns)
    sog_->setHeaderData(sog_->fieldIndex(field), Qt::Horizontal, caption);
  gridSog_->setColumnWidth(sog_->fieldIndex(QStringLiteral("DENOMINAZIONE")), 260);
  gridSog_->horizontalHeader()->setStretchLastSection(true);
  for (const auto& list : {std::pair{ter_, gridTer_}, std::pair{sog_, gridSog_}}) {
    ArchiveListModel* model = list.first;  // named, so that the handlers can take them
    QTableView* grid = list.second;
    if (model->rowCount() > 0) grid->selectRow(0);
    // The handlers are parented to the grid, which outlives the models; formClose deletes them so
    // that a later showing does not stack a second pair on the same grid.
    new GridKeys(
        grid,
        [this, model, grid] {
          if (busy_) return;
          // addRow returns the new row, or a negative value when no row was added; the cursor then
          // goes to the column shown first, whatever the header order.
          const int row = edits_->addRow(model);
          if (row >= 0)
            grid->setCurrentIndex(grid->model()->index(row, grid->horizontalHeader()->logicalIndex(0)));
        },
        [this, model, grid] {
          // With no current row, -1 is passed on as is.
          if (!busy_) edits_->deleteRow(model, grid->currentIndex().row());
        });
  }
}

void TdlgEdRurali::formClose() {
  // Never shown, or already closed: nothing to write or free.
  if (!ter_) return;
  // The result is not checked: closing goes ahead whether or not the write was refused.
  postEdits();
  // The views are unlinked before their models are deleted, so no view is left holding a deleted
  // model.
  gridTer_->setModel(nullptr);
  gridSog_->setModel(nullptr);
  qDeleteAll(gridTer_->findChildren<GridKeys*>());
  qDeleteAll(gridSog_->findChildren<GridKeys*>());
  delete edits_;
  delete ter_;
  delete sog_;
  edits_ = nullptr;
  ter_ = sog_ = nullptr;
}

bool TdlgEdRurali::postEdits() {
  const WaitCursor busy;
  // Before the first showing, there is nothing to write, and that counts as written.
  return !edits_ || edits_->postEdits();
}

QString TdlgEdRurali::chooseFile(RuralKind kind) {
  // A chooser set through setFileChooser replaces the file dialog.
  if (chooser_) return chooser_(kind);
  const QString ext = ruralTableName(kind);
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(ext);
  dialog.setNameFilter(QStringLiteral("*.") + ext);
  // A cancel, or no file selected, gives an empty path, which readFile takes as a stop.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void TdlgEdRurali::setBusy(bool busy) {
  busy_ = busy;
  for (QToolButton* b : buttons_) b->setEnabled(!busy);
  gridTer_->setEnabled(!busy);
  gridSog_->setEnabled(!busy);
}

void TdlgEdRurali::readFile(RuralKind kind) {
  if (busy_) return;
  const QString path = chooseFile(kind);
  // Pending edits go to the archive before the file does; a refused write stops the read.
  if (path.isEmpty() || !postEdits()) return;
  setBusy(true);
  {
    // The cursor lives only for this block, so the wait cursor is gone before the controls come
    // back.
    ReadCursor cursor;
    RuralFiles(ctx_).readFile(kind, path, &cursor);
  }
  setBusy(false);
  // Both lists are read again so that they show what the file added; each is checked because the
  // slots are public and may run before a showing.
  if (ter_) readList(ter_, kParcelsList);
  if (sog_) readList(sog_, kSubjectsList);
}

// A list that cannot be read keeps what it showed, and the clerk is told.
void TdlgEdRurali::readList(ArchiveListModel* list, const QString& name) {
  const WaitCursor busy;
  // A failed select leaves the rows already shown; the row count still shown goes into the
  // message, which is only told when a message sink is set.
  if (!list->select() && ctx_.messages)
    ctx_.messages->error(listNotReadText(name, list->lastError(), list->rowCount()));
}

void TdlgEdRurali::JvXPBar1Items0Click() { readFile(RuralKind::Ter); }
void TdlgEdRurali::JvXPBar1Items1Click() { readFile(RuralKind::Tit); }
void TdlgEdRurali::JvXPBar1Items2Click() { readFile(RuralKind::Sog); }

void TdlgEdRurali::AdvGlowButton1Click() {
  // Edits are written first so that the sheet prints what is stored.
  if (busy_ || !sog_ || !postEdits() || sog_->rowCount() == 0) return;
  int row = gridSog_->currentIndex().row();
  // With no current row, the first subject is printed.
  if (row < 0) row = 0;
  const qint64 id = sog_->record(row).value(QStringLiteral("ID_SOG")).toLongLong();
  const WaitCursor busy;
  setBusy(true);
  ProgressBar1->setValue(0);
  SubjectSheet(ctx_).print(id);
  ProgressBar1->setValue(100);
  setBusy(false);
}

}  // namespace pelorin
