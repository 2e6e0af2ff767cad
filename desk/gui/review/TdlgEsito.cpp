/*
 * Edits the outcome of one check through an OutcomeSession: the outcome combo, the send tick, the
 * coherence type, and two editable incoherence lists, one for buildings and one for units. Every
 * change first passes firstChange(), which holds the document in the session, and row writes also
 * pass rowsWritable(). Rows are edited in place through EditableTables, or in the editor dialogs,
 * whose results the session inserts or updates. save() writes typed rows, reads the controls into
 * the outcome and hands everything to saveOutcome(), whose result decides whether the dialog stays
 * open, accepts or rejects. The editors' references are loaded once and cleared whenever the
 * dialog closes.
 */
#include "desk/gui/review/TdlgEsito.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <optional>

#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/EditableTables.h"
#include "desk/core/review/OutcomeSave.h"
#include "desk/core/review/UnitDetail.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/ListWidgets.h"
#include "desk/gui/ScreenFit.h"
#include "desk/gui/WaitCursor.h"
#include "desk/gui/review/TdlgIncFab.h"
#include "desk/gui/review/TdlgIncUIU.h"

namespace pelorin {

namespace {

// The reference columns both lists show, in order; their count also marks where the unit list's
// 'Dati UIU' band ends.
const QList<QPair<QString, QString>> kReferenceColumns{
    {QStringLiteral("SEZIONE_AMM"), QStringLiteral("S.A.")},
    {QStringLiteral("SEZIONE"), QStringLiteral("Sez.")},
    {QStringLiteral("FOGLIO"), QStringLiteral("Fgl.")},
    {QStringLiteral("NUMERO"), QStringLiteral("Numero")},
    {QStringLiteral("DENOMINATORE"), QStringLiteral("Den.")},
    {QStringLiteral("SUBALTERNO"), QStringLiteral("Sub.")},
    {QStringLiteral("SOPRALLUOGO"), QStringLiteral("Soprall.")}};

// The four reasons of a unit row, shown as ticks in the unit list only.
const QStringList kUnitFlags{QStringLiteral("FLAG_CONSISTENZA"), QStringLiteral("FLAG_DESTINAZIONE"),
                             QStringLiteral("FLAG_CLASSAMENTO"), QStringLiteral("FLAG_PLANIMETRIA")};

// An incoherence list whose view's own write, when it leaves a row, waits while the session's
// transaction is gone: the typed values stay in the list, for "Salva" to write them again.
class IncoherenceList : public ArchiveListModel {
 public:
  IncoherenceList(OutcomeSession& session, QObject* parent)
      : ArchiveListModel(session.database(), parent), session_(session) {}
  // While the session reports its transaction lost, the base write is not attempted and false is
  // returned.
  bool submit() override { return !session_.findLoss() && ArchiveListModel::submit(); }

 private:
  OutcomeSession& session_;
};

}  // namespace

TdlgEsito::TdlgEsito(DeskContext& ctx, QWidget* parent, OutcomeSession& session)
    : QDialog(parent), ctx_(ctx), session_(session), edits_(new EditableTables(ctx, this)) {
  setWindowTitle(QStringLiteral("Esito verifica"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("Esito del controllo effettuato"), this), 0, 0);
  esito_ = new QComboBox(this);
  // The first entry carries empty data and stands for no outcome chosen; the loop starts at 1, so
  // outcomeCodes().at(0) gets no entry of its own.
  esito_->addItem(outcomeIcon(QString()), QStringLiteral("Scegliere ....."), QString());
  for (int i = 1; i < outcomeCodes().size(); ++i) {
    const QString code = outcomeCodes().at(i);
    esito_->addItem(outcomeIcon(code), outcomeLabel(code), code);
  }
  esito_->setMinimumWidth(230);
  top->addWidget(esito_, 1, 0);
  top->addWidget(new QLabel(QStringLiteral("Data ultimo invio"), this), 0, 1);
  dataInvio_ = new QLineEdit(this);
  // Read-only: the last send date comes from the outcome and is only shown.
  dataInvio_->setReadOnly(true);
  dataInvio_->setFixedWidth(110);
  dataInvio_->setToolTip(
      QStringLiteral("Data più recente di trasmissione dei dati relativi a questa verifica "));
  top->addWidget(dataInvio_, 1, 1);
  invia_ = new QCheckBox(QStringLiteral("Invia nel prossimo file"), this);
  top->addWidget(invia_, 1, 2);
  top->setColumnStretch(3, 1);
  layout->addLayout(top);

  boxDC_ = new QGroupBox(QStringLiteral("Dichiarazione Coerente"), this);
  boxDC_->setToolTip(
      QStringLiteral("In caso di Dichiarazione Coerente indicare il tipo di coerenza riscontrata"));
  auto* dcLayout = new QHBoxLayout(boxDC_);
  coerenzaC_ = new QRadioButton(QStringLiteral("(C) Coerenza Completa"), boxDC_);
  coerenzaD_ = new QRadioButton(QStringLiteral("(D) Coerenza documentale"), boxDC_);
  auto* coerenza = new QButtonGroup(boxDC_);
  coerenza->addButton(coerenzaC_);
  coerenza->addButton(coerenzaD_);
  dcLayout->addWidget(coerenzaC_);
  dcLayout->addWidget(coerenzaD_);
  dcLayout->addStretch();
  layout->addWidget(boxDC_);

  boxDI_ = new QGroupBox(QStringLiteral("Dichiarazione Incoerente"), this);
  auto* diLayout = new QVBoxLayout(boxDI_);
  diLayout->addWidget(buildIncoherenceList(IncoherenceKind::Building, boxDI_));
  diLayout->addWidget(buildIncoherenceList(IncoherenceKind::Unit, boxDI_));
  layout->addWidget(boxDI_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* salva = new QPushButton(QStringLiteral("Salva"), this);
  auto* annulla = new QPushButton(QStringLiteral("Annulla"), this);
  salva->setDefault(true);  // Enter in a field saves, as in the editors
  connect(salva, &QPushButton::clicked, this, &TdlgEsito::save);
  connect(annulla, &QPushButton::clicked, this, &TdlgEsito::reject);
  buttons->addWidget(salva);
  buttons->addWidget(annulla);
  layout->addLayout(buttons);

  // The controls are filled before the change handlers are connected, so loading the outcome does
  // not count as a change.
  showControls();
  // When firstChange() refuses, the outcome's esito and the enabled boxes stay as they were.
  connect(esito_, &QComboBox::currentIndexChanged, this, [this] {
    if (!firstChange()) return;
    session_.outcome().esito = esito_->currentData().toString();
    applyOutcomeRule();
  });
  // The tick and the radios count as a change too; their state is read only by readControls() at
  // save().
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(invia_), static_cast<QAbstractButton*>(coerenzaC_),
                             static_cast<QAbstractButton*>(coerenzaD_)})
    connect(b, &QAbstractButton::clicked, this, [this] { firstChange(); });
  // The editors' references are read once, for the document's protocol.
  references_.fill(session_.database(), session_.outcome().protocollo);
  KeyboardAccess::prepare(this);
  fitToScreen(this, QSize(860, 640));
}

QWidget* TdlgEsito::buildIncoherenceList(IncoherenceKind kind, QWidget* parent) {
  auto* part = new QWidget(parent);
  auto* layout = new QVBoxLayout(part);
  layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* modifica = buildIncoherenceBar(kind, part, layout);
  ArchiveListModel* model = buildIncoherenceModel(kind);
  QTableView* view = buildIncoherenceView(kind, model, part);
  // The grid keys make the same checks as the buttons. An added row becomes current; a failed add
  // returns a negative row, which selectRow() ignores.
  new GridKeys(
      view,
      [this, kind] {
        if (rowsWritable() && firstChange()) selectRow(kind, edits_->addRow(listModel(kind)));
      },
      [this, model, view] {
        if (rowsWritable() && firstChange()) edits_->deleteRow(model, view->currentIndex().row());
      });
  // A cell changed in place is a change too; told after the grid has taken it.
  connect(
      model, &QAbstractItemModel::dataChanged, this, [this] { firstChange(); }, Qt::QueuedConnection);
  connect(view, &QTableView::doubleClicked, this, [this, kind](const QModelIndex& index) {
    // The ticks change in place; a double-click elsewhere opens the editor.
    if (!(index.flags() & Qt::ItemIsUserCheckable)) editRow(kind);
  });
  // Double-click is left out of the triggers because it opens the editor instead.
  view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // Enter on a row edits it, as a double-click does, and does not save the dialog.
  KeyboardAccess::prepare(this)->enterPresses(view, modifica);
  layout->addWidget(view, 1);

  // Stored per kind, for list() and listModel().
  if (kind == IncoherenceKind::Unit) {
    uiu_ = model;
    uiuView_ = view;
  } else {
    fab_ = model;
    fabView_ = view;
  }
  return part;
}

QPushButton* TdlgEsito::buildIncoherenceBar(IncoherenceKind kind, QWidget* part, QVBoxLayout* layout) {
  const bool unit = kind == IncoherenceKind::Unit;
  auto* bar = new QHBoxLayout;
  bar->addWidget(
      new QLabel(unit ? QStringLiteral("Sulle U.I.U.:") : QStringLiteral("Sui fabbricati:"), part));
  auto* aggiungi = new QPushButton(QStringLiteral("Aggiungi"), part);
  auto* modifica = new QPushButton(QStringLiteral("Modifica"), part);
  auto* elimina = new QPushButton(QStringLiteral("Elimina"), part);
  auto* info = new QToolButton(part);
  info->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  info->setAutoRaise(true);
  info->setToolTip(
      unit ? QStringLiteral("Elenco delle incoerenze riscontrate a livello di U.I.U. Per ogni voce inserita "
                            "oltre ai dati è possibile anche indicare un file allegato.")
           : QStringLiteral("Elenco delle incoerenze riscontrate a livello di fabbricato. Per ogni voce "
                            "inserita oltre ai dati è possibile anche indicare un file allegato."));
  info->setAccessibleName(unit ? QStringLiteral("Informazioni sulle incoerenze delle U.I.U.")
                               : QStringLiteral("Informazioni sulle incoerenze dei fabbricati"));
  info->setAccessibleDescription(info->toolTip());
  // Pressed (from the keyboard too) it shows its hint at once.
  connect(info, &QToolButton::clicked, info, [info] {
    // The hint appears below the button's bottom-left corner.
    QToolTip::showText(info->mapToGlobal(info->rect().bottomLeft()), info->toolTip(), info);
  });
  for (QWidget* w : {static_cast<QWidget*>(aggiungi), static_cast<QWidget*>(modifica),
                     static_cast<QWidget*>(elimina), static_cast<QWidget*>(info)})
    bar->addWidget(w);
  bar->addStretch();
  layout->addLayout(bar);
  connect(aggiungi, &QPushButton::clicked, this, [this, kind] { addRow(kind); });
  connect(modifica, &QPushButton::clicked, this, [this, kind] { editRow(kind); });
  connect(elimina, &QPushButton::clicked, this, [this, kind] { deleteRow(kind); });
  // Returned so that Enter in the list presses Modifica.
  return modifica;
}

ArchiveListModel* TdlgEsito::buildIncoherenceModel(IncoherenceKind kind) {
  // A row added in place belongs to the document and starts as an editor's row does.
  auto* model = new IncoherenceList(session_, this);
  // The model is limited to this document's incoherences of this kind before EditableTables takes
  // it over.
  listIncoherences(*model, kind, session_.outcome().idOrvel);
  edits_->add(model, {QStringLiteral("ID_ORVEL"),
                      [this] { return session_.outcome().idOrvel; },
                      [kind] { return incoherenceDefaults(kind); },
                      {},
                      {}});
  model->select();
  return model;
}

QTableView* TdlgEsito::buildIncoherenceView(IncoherenceKind kind, ArchiveListModel* model, QWidget* part) {
  const bool unit = kind == IncoherenceKind::Unit;
  auto* shown = new FieldPresentation(this);
  shown->setSourceModel(model);
  QStringList ticks{QStringLiteral("SOPRALLUOGO")};
  if (unit) ticks += kUnitFlags;
  shown->setTicks(ticks);
  shown->setDates({QStringLiteral("ULTIMAZ_LAVORI")});
  // The text widths match the editor's fields: 1, 3, 4, 5, 4, 4 and 1 characters.
  shown->setWidths({{QStringLiteral("SEZIONE_AMM"), 1},
                    {QStringLiteral("SEZIONE"), 3},
                    {QStringLiteral("FOGLIO"), 4},
                    {QStringLiteral("NUMERO"), 5},
                    {QStringLiteral("DENOMINATORE"), 4},
                    {QStringLiteral("SUBALTERNO"), 4},
                    {QStringLiteral("EDIFICIALITA"), 1}});

  auto* view = new QTableView(part);
  // The unit list groups its columns under "Dati UIU" and "Incoerenze".
  BandedHeader* bands = unit ? new BandedHeader(view) : nullptr;
  view->setModel(shown);
  view->setItemDelegate(new FieldDelegate(view));
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->verticalHeader()->setVisible(false);
  view->verticalHeader()->setDefaultSectionSize(22);
  auto columns = kReferenceColumns;
  if (unit) {
    columns << QPair<QString, QString>{QStringLiteral("FLAG_CONSISTENZA"), QStringLiteral("Consist.")}
            << QPair<QString, QString>{QStringLiteral("FLAG_DESTINAZIONE"), QStringLiteral("Destin.")}
            << QPair<QString, QString>{QStringLiteral("FLAG_CLASSAMENTO"), QStringLiteral("Classam.")}
            << QPair<QString, QString>{QStringLiteral("FLAG_PLANIMETRIA"), QStringLiteral("Planim.")};
  }
  columns << QPair<QString, QString>{QStringLiteral("ULTIMAZ_LAVORI"), QStringLiteral("Ultim.lav.")};
  showColumns(view, columns);
  if (bands) {
    // The reference columns first, then the reasons and the completion date.
    QStringList unitData, reasons;
    // The first seven columns, SOPRALLUOGO included, go to 'Dati UIU'; the four flags and
    // Ultim.lav. go to 'Incoerenze'.
    for (qsizetype i = 0; i < columns.size(); ++i)
      (i < kReferenceColumns.size() ? unitData : reasons) << columns.at(i).first;
    bands->setBands({{QStringLiteral("Dati UIU"), unitData}, {QStringLiteral("Incoerenze"), reasons}});
  }
  view->horizontalHeader()->setStretchLastSection(true);
  for (const auto& c : columns)
    view->setColumnWidth(model->fieldIndex(c.first), c.first.startsWith(QLatin1String("FLAG")) ? 70 : 62);
  return view;
}

QTableView* TdlgEsito::list(IncoherenceKind kind) const {
  return kind == IncoherenceKind::Unit ? uiuView_ : fabView_;
}

void TdlgEsito::showControls() {
  const CheckOutcome& o = session_.outcome();
  const int index = esito_->findData(o.esito);
  {
    QSignalBlocker block(esito_);
    // An outcome code not in the combo shows 'Scegliere .....'. Signals are blocked, so this is no
    // change, and applyOutcomeRule() is called directly below.
    esito_->setCurrentIndex(index >= 0 ? index : 0);
  }
  dataInvio_->setText(formatDate(o.dataInvio));
  invia_->setChecked(o.daInviare == QLatin1String("S"));
  coerenzaC_->setChecked(o.tipoCoerenza == QLatin1String("C"));
  coerenzaD_->setChecked(o.tipoCoerenza == QLatin1String("D"));
  applyOutcomeRule();
}

void TdlgEsito::readControls() {
  CheckOutcome& o = session_.outcome();
  o.esito = esito_->currentData().toString();
  // Unticking turns only 'S' into 'N'; any other stored value, e.g. empty, is kept as it was.
  if (invia_->isChecked())
    o.daInviare = QStringLiteral("S");
  else if (o.daInviare == QLatin1String("S"))
    o.daInviare = QStringLiteral("N");
  // With neither radio checked, the stored coherence type stays unchanged.
  if (coerenzaC_->isChecked())
    o.tipoCoerenza = QStringLiteral("C");
  else if (coerenzaD_->isChecked())
    o.tipoCoerenza = QStringLiteral("D");
}

void TdlgEsito::applyOutcomeRule() {
  const OutcomeGroups g = outcomeGroups(esito_->currentData().toString());
  // Each box is usable only when the chosen outcome's groups call for it.
  boxDC_->setEnabled(g.coherent);
  boxDI_->setEnabled(g.incoherent);
}

void TdlgEsito::setOutcome(const QString& esito) {
  const int index = esito_->findData(esito);
  // An unknown code changes nothing. A known one goes through currentIndexChanged, so
  // firstChange() and the rule run as for the clerk's own choice.
  if (index >= 0) esito_->setCurrentIndex(index);
}

ArchiveListModel* TdlgEsito::listModel(IncoherenceKind kind) const {
  return kind == IncoherenceKind::Unit ? uiu_ : fab_;
}

void TdlgEsito::selectRow(IncoherenceKind kind, int row) {
  if (row < 0) return;
  // The row's FOGLIO cell becomes current; a negative row is ignored above.
  list(kind)->setCurrentIndex(
      list(kind)->model()->index(row, listModel(kind)->fieldIndex(QStringLiteral("FOGLIO"))));
}

int TdlgEsito::currentRow(IncoherenceKind kind) const {
  const QModelIndex current = list(kind)->currentIndex();
  // With no current row, row 0 is used; editRow() then drops a key that is not positive.
  return current.isValid() ? current.row() : 0;
}

bool TdlgEsito::runEditor(IncoherenceKind kind, IncoherenceRow& row) {
  // When runEditor_ is set, it takes the place of both dialogs.
  if (runEditor_) return runEditor_(kind, row);
  if (kind == IncoherenceKind::Unit) {
    TdlgIncUIU editor(ctx_, this, row, references_);
    return editor.exec() == QDialog::Accepted;
  }
  TdlgIncFab editor(ctx_, this, row, references_);
  return editor.exec() == QDialog::Accepted;
}

// The waits on the archive before and after the editor show the wait cursor; the editor
// itself waits for the clerk.
void TdlgEsito::addRow(IncoherenceKind kind) {
  {
    const WaitCursor busy;
    // The checks run in order and stop at the first refusal, so pending edits are written only
    // once the rows are writable and the document is held.
    if (!rowsWritable() || !firstChange() || !edits_->postEdits()) return;
  }
  IncoherenceRow row;
  if (!runEditor(kind, row)) return;
  const WaitCursor busy;
  if (!session_.insert(kind, row)) {
    tellSessionError();
    return;
  }
  // The row's id, set by insert(), finds the new row after the reload so it becomes current.
  selectRow(kind, edits_->reload(listModel(kind), row.id));
}

void TdlgEsito::editRow(IncoherenceKind kind) {
  qint64 id = 0;
  std::optional<IncoherenceRow> row;
  {
    const WaitCursor busy;
    if (!rowsWritable() || !edits_->postEdits()) return;
    // The key is read before firstChange(), so an empty list or a row without a key holds nothing.
    id = listModel(kind)->keyAt(currentRow(kind));
    if (id <= 0 || !firstChange()) return;
    // The editor gets the row as the session reads it, not the list's cells; an empty result ends
    // without a message.
    row = session_.row(kind, id);
  }
  if (!row || !runEditor(kind, *row)) return;
  const WaitCursor busy;
  if (!session_.update(kind, *row)) {
    tellSessionError();
    return;
  }
  selectRow(kind, edits_->reload(listModel(kind), id));
}

void TdlgEsito::deleteRow(IncoherenceKind kind) {
  const WaitCursor busy;
  // confirmDeleteRow is passed along, so the deletion asks before the current row is removed.
  if (rowsWritable() && firstChange() && edits_->postEdits())
    edits_->deleteRow(listModel(kind), currentRow(kind), confirmDeleteRow);
}

// Before anything is typed for the document, it is held: another user working on its
// outcome, or a change of it since the dialog read it, is told now and not at "Salva".
bool TdlgEsito::firstChange() {
  // An ended session refuses every change without a message.
  if (!session_.active()) return false;
  const WaitCursor busy;
  // A refused hold is told, and tellSessionError() may close the dialog.
  if (session_.hold()) return true;
  tellSessionError();
  return false;
}

// While the session's transaction is gone, a row written now would be written outside it, at
// once: the clerk saves what the window holds first.
bool TdlgEsito::rowsWritable() {
  // Otherwise the session's last error is shown and nothing is written.
  if (session_.rowsWritable()) return true;
  if (ctx_.messages) ctx_.messages->error(session_.lastError());
  return false;
}

QList<IncoherenceRow> TdlgEsito::shownRows(IncoherenceKind kind) const {
  QList<IncoherenceRow> rows;
  const ArchiveListModel* model = listModel(kind);
  // Every row the list holds, typed ones included, goes to saveOutcome().
  for (int row = 0; row < model->rowCount(); ++row) rows << incoherenceRow(kind, model->record(row));
  return rows;
}

// Rows typed in place are written first, unless the session's transaction is gone (a write
// refused is told there, the rows kept typed); the window then closes only once "Salva" has
// written its work (OutcomeSave.h). The wait cursor shows from the first statement: a server
// that does not answer keeps it up until the failure is told.
void TdlgEsito::save() {
  const WaitCursor busy;
  // Typed rows are posted only while the transaction exists; when it is lost they stay in the list
  // and reach saveOutcome() through shownRows().
  if (!session_.findLoss() && !edits_->postEdits()) return;
  readControls();
  // With no message sink, nothing is saved and the dialog stays open.
  const SaveStep step = ctx_.messages ? saveOutcome(session_, shownRows(IncoherenceKind::Building),
                                                    shownRows(IncoherenceKind::Unit), *ctx_.messages)
                                      : SaveStep::StaysOpen;
  // The tick is set again from the outcome, which saveOutcome() may have changed, whether the
  // dialog then closes or stays.
  invia_->setChecked(session_.outcome().daInviare == QLatin1String("S"));
  if (step == SaveStep::StaysOpen) return;
  references_.clear();
  if (step == SaveStep::Saved)
    QDialog::accept();
  else
    QDialog::reject();
}

// A session ended by its refusal (the document changed by another user meanwhile) has
// nothing left to edit: the dialog closes, and the list shows the document as it now is.
void TdlgEsito::tellSessionError() {
  if (ctx_.messages) ctx_.messages->error(session_.lastError());
  // A session that is still active leaves the dialog open so the clerk can go on.
  if (session_.active()) return;
  references_.clear();
  QDialog::reject();
}

void TdlgEsito::reject() {
  // Annulla and Escape both end here; with no message sink the dialog closes without asking.
  if (ctx_.messages && !confirmCancel(*ctx_.messages)) return;
  references_.clear();
  QDialog::reject();
}

}  // namespace pelorin
