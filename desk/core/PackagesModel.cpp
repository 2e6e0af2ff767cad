/*
 * Three table models over one connection: the supplies list (PACCHETTI) is the master, and the
 * documents (ORVEL) and units (UIU) are details filtered to the current supply. A query model
 * holds unit-search results. `currentSupply_` is 0 when no supply is chosen; the details then
 * match nothing. Every model submits on row change. Actions that move the selection, query the
 * database or add a row first call `postEdits` to flush pending edits. A failure there, like most
 * failures here, goes to the error box and leaves the action undone.
 */
#include "desk/core/PackagesModel.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include "desk/core/OutcomeService.h"
#include "desk/core/PdfView.h"

namespace pelorin {

namespace {
const QString kIdPacchetto = QStringLiteral("ID_PACCHETTO");

// Out-of-range rows give 0, which this code also uses for "no supply".
qint64 idAt(const QSqlTableModel& m, int row, const QString& field) {
  if (row < 0 || row >= m.rowCount()) return 0;
  return m.record(row).value(field).toLongLong();
}

// The models load lazily, so all rows are fetched before the linear scan; -1 when the id is
// absent.
int rowOf(QSqlTableModel& m, qint64 id, const QString& field) {
  while (m.canFetchMore()) m.fetchMore();
  const int col = m.fieldIndex(field);
  for (int r = 0; r < m.rowCount(); ++r)
    if (m.index(r, col).data().toLongLong() == id) return r;
  return -1;
}
}  // namespace

// True only when the user answers Yes.
bool confirmRecordDelete(Messages& messages) {
  return messages.question(QStringLiteral("Eliminare il record selezionato?"), QStringLiteral("Conferma"),
                           Messages::Default::No);
}

PackagesModel::PackagesModel(DeskContext& ctx, QObject* parent)
    : QObject(parent),
      ctx_(ctx),
      supplies_(nullptr, ctx.db),
      documents_(nullptr, ctx.db),
      units_(nullptr, ctx.db) {
  supplies_.setTable(QStringLiteral("PACCHETTI"));
  supplies_.setEditStrategy(QSqlTableModel::OnRowChange);
  // Sorted by id, so when `reload` falls back to the first row it picks the lowest id.
  supplies_.setSort(supplies_.fieldIndex(kIdPacchetto), Qt::AscendingOrder);

  setupDetail(documents_, QStringLiteral("ORVEL"), QStringLiteral("PROTOCOLLO"));
  setupDetail(units_, QStringLiteral("UIU"), QStringLiteral("ID_IMMOBILE"));

  // A new row of a detail belongs to the current supply; a new document starts
  // neither marked nor flagged.
  auto link = [this](int, QSqlRecord& rec) {
    rec.setValue(kIdPacchetto, currentSupply_);
    // Marked generated so the value is written by the INSERT.
    rec.setGenerated(kIdPacchetto, true);
  };
  connect(&units_, &QSqlTableModel::primeInsert, this, link);
  connect(&documents_, &QSqlTableModel::primeInsert, this, [link](int row, QSqlRecord& rec) {
    link(row, rec);
    for (const char* f : {"DA_INVIARE", "FLAG"}) {
      rec.setValue(QLatin1String(f), QStringLiteral("N"));
      rec.setGenerated(QLatin1String(f), true);
    }
  });
  reload();
}

void PackagesModel::setupDetail(QSqlTableModel& model, const QString& table, const QString& sortField) {
  model.setTable(table);
  model.setEditStrategy(QSqlTableModel::OnRowChange);
  model.setSort(model.fieldIndex(sortField), Qt::AscendingOrder);
  // Matches no row, so a detail stays empty until a supply is set.
  model.setFilter(QStringLiteral("0 = 1"));
}

void PackagesModel::showError(const QString& text) {
  // With no message sink the error is dropped.
  if (ctx_.messages) ctx_.messages->error(text);
}

// The current supply is kept when it still exists, else the first row is taken, else 0. If supply
// 7 was deleted, the first row's id becomes current.
void PackagesModel::reload() {
  const qint64 keep = currentSupply_;
  supplies_.select();
  while (supplies_.canFetchMore()) supplies_.fetchMore();
  qint64 next = 0;
  if (keep && supplyRow(keep) >= 0) next = keep;
  else if (supplies_.rowCount() > 0) next = idAt(supplies_, 0, kIdPacchetto);
  // Besides rereading the details, this makes `changed` true, so the signal fires even when the
  // same id is kept.
  currentSupply_ = -1;  // force the detail lists to be read again
  setCurrentSupply(next);
}

// An unknown id changes nothing and returns false. 0 clears the selection.
bool PackagesModel::setCurrentSupply(qint64 idPacchetto) {
  if (idPacchetto != 0 && supplyRow(idPacchetto) < 0) return false;
  const bool changed = idPacchetto != currentSupply_;
  currentSupply_ = idPacchetto;
  // The key is a number from the archive, never typed text.
  const QString filter = idPacchetto ? QStringLiteral("ID_PACCHETTO = %1").arg(idPacchetto)
                                     : QStringLiteral("0 = 1");
  documents_.setFilter(filter);
  units_.setFilter(filter);
  documents_.select();
  units_.select();
  while (documents_.canFetchMore()) documents_.fetchMore();
  while (units_.canFetchMore()) units_.fetchMore();
  if (changed) emit currentSupplyChanged(currentSupply_);
  return true;
}

QSqlRecord PackagesModel::supplyHeader() const {
  const int row = supplyRow(currentSupply_);
  return row >= 0 ? supplies_.record(row) : QSqlRecord();
}

int PackagesModel::supplyRow(qint64 idPacchetto) const {
  // Fetching more rows mutates the model, hence the const_cast.
  return rowOf(const_cast<QSqlTableModel&>(supplies_), idPacchetto, kIdPacchetto);
}

qint64 PackagesModel::documentId(int row) const { return idAt(documents_, row, QStringLiteral("ID_ORVEL")); }
qint64 PackagesModel::unitId(int row) const { return idAt(units_, row, QStringLiteral("ID_UIU")); }
int PackagesModel::documentRow(qint64 id) const {
  return rowOf(const_cast<QSqlTableModel&>(documents_), id, QStringLiteral("ID_ORVEL"));
}
int PackagesModel::unitRow(qint64 id) const {
  return rowOf(const_cast<QSqlTableModel&>(units_), id, QStringLiteral("ID_UIU"));
}

void PackagesModel::reloadDocuments() {
  documents_.select();
  while (documents_.canFetchMore()) documents_.fetchMore();
}

// Supplies can always be added; detail rows need a current supply. The new row goes at the end,
// and its index is returned (-1 on failure).
int PackagesModel::addRow(QSqlTableModel* model) {
  if (model != &supplies_ && currentSupply_ <= 0) return -1;
  if (!postEdits()) return -1;
  const int row = model->rowCount();
  if (!model->insertRow(row)) {
    showError(model->lastError().text());
    return -1;
  }
  return row;
}

bool PackagesModel::deleteRow(QSqlTableModel* model, int row) {
  if (row < 0 || row >= model->rowCount()) return false;
  // Nothing is deleted when no confirmation can be asked.
  if (!ctx_.messages || !confirmRecordDelete(*ctx_.messages)) return false;
  if (!model->removeRow(row) || !model->submitAll()) {
    showError(model->lastError().text());
    // Reverting drops the failed removal so the model again shows the database.
    model->revertAll();
    return false;
  }
  model->select();
  // A removed supply may be the current one, so a new current supply is chosen and the details
  // refiltered.
  if (model == &supplies_) reload();
  return true;
}

bool PackagesModel::postEdits() {
  for (QSqlTableModel* m : {&supplies_, &documents_, &units_}) {
    // The first failing model stops the loop; later ones stay dirty.
    if (m->isDirty() && !m->submitAll()) {
      showError(m->lastError().text());
      return false;
    }
  }
  return true;
}

bool PackagesModel::toggleSend(int row) {
  if (!hasDocuments() || row < 0) return false;
  if (!postEdits()) return false;
  const qint64 id = documentId(row);
  QSqlQuery q(ctx_.db);
  // Read from the database, not the model, so the toggle sees the stored values.
  q.prepare(QStringLiteral("select ESITOCONTROLLO, DA_INVIARE from ORVEL where (ID_ORVEL = :id)"));
  q.bindValue(QStringLiteral(":id"), id);
  if (!q.exec() || !q.next()) {
    showError(q.lastError().text());
    return false;
  }
  if (q.value(0).toString().isEmpty()) {
    if (ctx_.messages) ctx_.messages->information(QStringLiteral("Nessun esito inserito per questa voce"));
    return false;
  }
  // Only "S" becomes "N"; any other value, including empty, becomes "S".
  const QString next = q.value(1).toString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
  QSqlQuery u(ctx_.db);
  u.prepare(QStringLiteral("update ORVEL set DA_INVIARE = :v where (ID_ORVEL = :id)"));
  u.bindValue(QStringLiteral(":v"), next);
  u.bindValue(QStringLiteral(":id"), id);
  if (!u.exec()) {
    showError(u.lastError().text());
    return false;
  }
  // The row was updated behind the model, so it is selected again.
  reloadDocuments();
  return true;
}

bool PackagesModel::showPdf(int row) {
  if (!hasDocuments() || row < 0 || row >= documents_.rowCount()) return false;
  const QSqlRecord rec = documents_.record(row);
  return showDocumentPdf(ctx_, rec.value(QStringLiteral("PROTOCOLLO")).toString(),
                         rec.value(QStringLiteral("PATH")).toString());
}

// On failure the old results are cleared, not left showing. All rows are fetched so `rowCount` is
// complete.
bool PackagesModel::search(const UnitSearchQuery& query) {
  QSqlQuery q(ctx_.db);
  if (!query.exec(q)) {
    showError(q.lastError().text());
    results_.clear();
    return false;
  }
  results_.setQuery(std::move(q));
  while (results_.canFetchMore()) results_.fetchMore();
  return true;
}

void PackagesModel::closeSearch() { results_.clear(); }

// Switches to the result's supply and returns its ID_UIU, or 0 when the row, supply or unit cannot
// be found.
qint64 PackagesModel::locateResult(int resultRow) {
  if (results_.rowCount() == 0 || resultRow < 0 || resultRow >= results_.rowCount()) return 0;
  const QSqlRecord rec = results_.record(resultRow);
  const qint64 idp = rec.value(kIdPacchetto).toLongLong();
  // Pending edits go in before the selection moves; a refused submit keeps the current supply.
  if (!postEdits()) return 0;
  if (supplyRow(idp) < 0) {
    if (ctx_.messages) ctx_.messages->information(QStringLiteral("Pacchetto fornitura non identificato"));
    return 0;
  }
  setCurrentSupply(idp);
  const qint64 idUiu = rec.value(QStringLiteral("ID_UIU")).toLongLong();
  if (unitRow(idUiu) < 0) {
    if (ctx_.messages) ctx_.messages->information(QStringLiteral("Unità UIU non identificata"));
    return 0;
  }
  return idUiu;
}

// The dialog runs inside a session opened on the document's id. True commits, anything else rolls
// back. Returns the row to select, or -1.
int PackagesModel::enterOutcome(int row, const std::function<bool(OutcomeSession&)>& runDialog) {
  if (!hasDocuments() || row < 0 || row >= documents_.rowCount()) return -1;
  if (!postEdits()) return -1;
  const qint64 id = documentId(row);
  OutcomeSession session(ctx_.db);
  if (!session.begin(id)) {
    showError(session.lastError());
    return -1;
  }
  if (runDialog(session)) {
    if (!session.commit()) showError(session.lastError());
    reloadDocuments();
    // Reloading may move the document, so its row is looked up again; 0 when it is gone.
    const int back = documentRow(id);
    return back >= 0 ? back : 0;
  }
  session.rollback();
  reloadDocuments();
  // After a cancel the first row is selected, or none when the list is empty.
  return hasDocuments() ? 0 : -1;
}

}  // namespace pelorin
