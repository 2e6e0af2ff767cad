/*
 * Drives the packages window. The supplies list (PACCHETTI) is the master; the documents (ORVEL)
 * and units (UIU) lists show only the rows with the current supply's ID_PACCHETTO. A fourth list
 * holds unit search results. currentSupply_ names the supply shown. reload() reads the supplies,
 * then picks a supply again through setCurrentSupply, which changes both detail lists together or
 * neither. loadedStamp_ records the archive change stamp of the last full read, so reloadIfChanged
 * reads only when the archive changed. Actions on a document row first post pending list edits
 * through edits_, then run and read that row or the list again.
 */
#include "desk/core/review/PackagesModel.h"

#include <QSqlError>
#include <QSqlField>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PdfView.h"
#include "desk/core/review/SendMark.h"

namespace pelorin {

namespace {
const QString kIdPacchetto = QStringLiteral("ID_PACCHETTO");
const QString kSuppliesList = QStringLiteral("L'elenco delle forniture");
const QString kDocumentsList = QStringLiteral("L'elenco dei documenti");

// A key of 0 or less gives a condition no row meets. For example, with no supply chosen, both
// detail lists are empty.
QString detailFilter(qint64 idPacchetto) {
  // The key is a number from the archive, never typed text.
  return idPacchetto > 0 ? QStringLiteral("ID_PACCHETTO = %1").arg(idPacchetto) : QStringLiteral("0 = 1");
}

// Search results in the order the list shows them: by protocol, then by unit.
const QStringList kResultsOrder{QStringLiteral("PROTOCOLLO"), QStringLiteral("ID_IMMOBILE")};
}  // namespace

PackagesModel::PackagesModel(DeskContext& ctx, QObject* parent)
    : QObject(parent),
      ctx_(ctx),
      supplies_(ctx.db),
      documents_(ctx.db),
      units_(ctx.db),
      edits_(ctx),
      results_(ctx.db) {
  // The supplies list is given no sort field, unlike the detail lists.
  supplies_.setList(QStringLiteral("PACCHETTI"), kIdPacchetto);

  // The detail lists start filtered to nothing; the reload() at the end of the constructor sets
  // the real supply.
  setupDetail(documents_, QStringLiteral("ORVEL"), QStringLiteral("ID_ORVEL"), QStringLiteral("PROTOCOLLO"));
  setupDetail(units_, QStringLiteral("UIU"), QStringLiteral("ID_UIU"), QStringLiteral("ID_IMMOBILE"));
  // The units list holds the fields it shows and its link, not the unit's 36 fields.
  units_.setFields({kIdPacchetto, QStringLiteral("ID_IMMOBILE"), QStringLiteral("SEZIONE"),
                    QStringLiteral("FOGLIO"), QStringLiteral("NUMERO"), QStringLiteral("SUBALTERNO"),
                    QStringLiteral("TOPONIMO"), QStringLiteral("INDIRIZZO"), QStringLiteral("SUPERFICIE"),
                    QStringLiteral("RENDITA")});

  // Deleting a supply reads the window again; a new detail row belongs to the
  // current supply, and a new document starts neither marked nor flagged.
  // A document another user holds (its outcome open and changed) is named when met.
  edits_.add(&supplies_, {{},
                          {},
                          {},
                          [this] { reload(); },
                          [](const QSqlRecord& supply) {
                            // The supply is named by its STUN field.
                            return QStringLiteral(
                                       "La fornitura %1 o uno dei suoi documenti è in uso da un altro utente "
                                       "(per esempio ne sta modificando l'esito): la modifica non è stata "
                                       "registrata.\rAttendere che l'altro utente abbia terminato, poi "
                                       "ripetere l'operazione.")
                                .arg(supply.value(QStringLiteral("STUN")).toString());
                          }});
  // The lambda reads currentSupply_ when a row is made, so a new document or unit gets the supply
  // current at that moment.
  const auto supply = [this] { return currentSupply_; };
  edits_.add(&documents_,
             {kIdPacchetto,
              supply,
              [] {
                // New documents start with DA_INVIARE and FLAG both "N".
                return FieldValues{{QStringLiteral("DA_INVIARE"), QStringLiteral("N")},
                                   {QStringLiteral("FLAG"), QStringLiteral("N")}};
              },
              {},
              [](const QSqlRecord& document) {
                return documentInUseText(document.value(QStringLiteral("PROTOCOLLO")).toString());
              }});
  edits_.add(&units_, {kIdPacchetto, supply, {}, {}, {}});
  supplies_.tellRowsNotRead(kSuppliesList, ctx.messages);
  documents_.tellRowsNotRead(kDocumentsList, ctx.messages);
  units_.tellRowsNotRead(QStringLiteral("L'elenco delle unità immobiliari"), ctx.messages);
  results_.tellRowsNotRead(QStringLiteral("L'elenco delle unità trovate"), ctx.messages);
  // The first read comes last, after edits_ and the not-read messages are set up, so its failures
  // are told.
  reload();
}

void PackagesModel::setupDetail(ArchiveListModel& model, const QString& table, const QString& key,
                                const QString& sortField) {
  model.setList(table, key, sortField);
  model.setFilter(QStringLiteral("0 = 1"));
}

void PackagesModel::showError(const QString& text) {
  if (ctx_.messages) ctx_.messages->error(text);
}

// A list that cannot be read keeps what it showed, and the clerk is told once.
void PackagesModel::reload() {
  QSqlError error;
  // The stamp is taken before the supplies are read. A change made during the read gives a
  // different stamp at the next check, and the lists are read again.
  const QString stamp = archiveChangeStamp(ctx_.db, &error);
  // On any failure, nothing below runs: currentSupply_ and the lists stay as they were.
  const qint64 keep = currentSupply_;
  if (error.isValid() || !supplies_.select()) {
    showError(listNotReadText(kSuppliesList, error.isValid() ? error : supplies_.lastError(),
                              supplies_.rowCount()));
    return;
  }
  loadedStamp_ = stamp;
  // The next supply is the kept one if it is still listed, otherwise the first row, otherwise 0.
  // For example, if supply 12 was removed, the first row's key is used.
  qint64 next = 0;
  if (keep && supplyRow(keep) >= 0)
    next = keep;
  else if (supplies_.rowCount() > 0)
    next = supplies_.keyAt(0);
  // With -1, `changed` in setCurrentSupply is always true, so currentSupplyChanged is emitted even
  // when the same supply is chosen again.
  currentSupply_ = -1;  // force the detail lists to be read again
  // If the detail lists were not read, they still show the kept supply, so currentSupply_ is put
  // back to it.
  if (!setCurrentSupply(next)) currentSupply_ = keep;
}

void PackagesModel::endReading() {
  bool ended = false;
  // `|| ended` comes after the call, so every list's endReading runs; if any list ended reading,
  // the stamp no longer stands for what is shown and is forgotten.
  for (ArchiveListModel* m : {&supplies_, &documents_, &units_}) ended = m->endReading() || ended;
  if (ended) loadedStamp_.clear();
  closeSearch();
}

// Returns true only when the lists were read again. A stamp that cannot be read is told, and
// nothing is read.
bool PackagesModel::reloadIfChanged() {
  QSqlError error;
  const QString stamp = archiveChangeStamp(ctx_.db, &error);
  if (error.isValid()) {
    showError(listNotReadText(kSuppliesList, error, supplies_.rowCount()));
    return false;
  }
  if (stamp == loadedStamp_) return false;
  reload();
  return true;
}

// Both lists are read before either is shown: they never show two different supplies.
bool PackagesModel::setCurrentSupply(qint64 idPacchetto) {
  // 0 is accepted and empties both lists; an id not in the supplies list is refused with nothing
  // changed.
  if (idPacchetto != 0 && supplyRow(idPacchetto) < 0) return false;
  const bool changed = idPacchetto != currentSupply_;
  // Both detail lists always carry the same filter, so the documents' old filter restores both.
  const QString shown = documents_.filter();
  documents_.setFilter(detailFilter(idPacchetto));
  units_.setFilter(detailFilter(idPacchetto));
  // Units are not read at all when documents fail; neither list shows its new rows until both have
  // been read.
  ArchiveListModel* failed = !documents_.readAgain() ? &documents_ : !units_.readAgain() ? &units_ : nullptr;
  if (failed) {
    documents_.setFilter(shown);
    units_.setFilter(shown);
    const QSqlRecord supply = supplies_.record(supplyRow(idPacchetto));
    showError(
        QStringLiteral("I documenti e le unità della fornitura %1 non sono stati letti dall'archivio: la "
                       "finestra mostra ancora la fornitura scelta prima.\r%2")
            .arg(supply.value(QStringLiteral("STUN")).toString(),
                 archiveFailureMessage(failed->lastError())));
    return false;
  }
  currentSupply_ = idPacchetto;
  documents_.showRead();
  units_.showRead();
  if (changed) emit currentSupplyChanged(currentSupply_);
  return true;
}

QSqlRecord PackagesModel::supplyHeader() const {
  const int row = supplyRow(currentSupply_);
  return row >= 0 ? supplies_.record(row) : QSqlRecord();
}

// Finding a row may read the list as far as that row: the cache changes, the data does not.
int PackagesModel::supplyRow(qint64 idPacchetto) const {
  return const_cast<ArchiveListModel&>(supplies_).rowOfKey(idPacchetto);
}

qint64 PackagesModel::documentId(int row) const { return documents_.keyAt(row); }
qint64 PackagesModel::unitId(int row) const { return units_.keyAt(row); }
int PackagesModel::documentRow(qint64 id) const {
  return const_cast<ArchiveListModel&>(documents_).rowOfKey(id);
}
int PackagesModel::unitRow(qint64 id) const { return const_cast<ArchiveListModel&>(units_).rowOfKey(id); }

void PackagesModel::reloadDocuments() {
  if (!documents_.select())
    showError(listNotReadText(kDocumentsList, documents_.lastError(), documents_.rowCount()));
}

// Unsaved list edits are posted first; if they are refused, the mark is not touched. Toggled and
// ChangedMeanwhile both read that one row again. Gone reads the whole documents list and returns
// false.
bool PackagesModel::toggleSend(int row) {
  if (!hasDocuments() || row < 0 || row >= documents_.rowCount()) return false;
  if (!edits_.postEdits()) return false;
  const qint64 id = documentId(row);
  switch (toggleSendMark(ctx_, id, documents_.record(row))) {
    case SendMarkToggle::Toggled:
    case SendMarkToggle::ChangedMeanwhile: edits_.reload(&documents_, id); return true;
    case SendMarkToggle::Gone: reloadDocuments(); return false;
    case SendMarkToggle::NotToggled: break;
  }
  return false;
}

bool PackagesModel::showPdf(int row) {
  if (!hasDocuments() || row < 0 || row >= documents_.rowCount()) return false;
  const QSqlRecord rec = documents_.record(row);
  return showDocumentPdf(ctx_, rec.value(QStringLiteral("PROTOCOLLO")).toString(),
                         rec.value(QStringLiteral("PATH")).toString());
}

// The query's values go in as bindings, not into the condition text. On failure the results are
// cleared, so old results are not shown as if they matched.
bool PackagesModel::search(const UnitSearchQuery& query) {
  results_.setList(QStringLiteral("UIU"), QStringLiteral("ID_UIU"));
  results_.setOrder(kResultsOrder);
  results_.setFilter(query.condition(), query.bindings);
  if (!results_.select()) {
    showError(archiveFailureMessage(results_.lastError()));
    results_.clear();
    return false;
  }
  return true;
}

void PackagesModel::closeSearch() { results_.clear(); }

// Returns the result's ID_UIU after moving to its supply, or 0 when it cannot be shown. The result
// of setCurrentSupply is not checked: if the lists were not read, the unit is looked for in the
// previous supply's units and is reported as not found.
qint64 PackagesModel::locateResult(int resultRow) {
  if (results_.rowCount() == 0 || resultRow < 0 || resultRow >= results_.rowCount()) return 0;
  const QSqlRecord rec = results_.record(resultRow);
  const qint64 idp = rec.value(kIdPacchetto).toLongLong();
  if (!edits_.postEdits()) return 0;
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

// Returns the document's row after the outcome is saved (0 if the row is no longer found), 0 after
// a cancel when documents remain, and -1 otherwise. The dialog returning true with the session
// still active means the save was not done, so it takes the cancel path: the session is rolled
// back and the list is read again.
int PackagesModel::enterOutcome(int row, const std::function<bool(OutcomeSession&)>& runDialog) {
  if (!hasDocuments() || row < 0 || row >= documents_.rowCount()) return -1;
  if (!edits_.postEdits()) return -1;
  const qint64 id = documentId(row);
  OutcomeSession session(ctx_.db);
  if (!session.begin(id)) {
    showError(session.lastError());
    return -1;
  }
  // The dialog's "Salva" writes the outcome and tells how it ended; anything else leaves nothing.
  if (runDialog(session) && !session.active()) {
    const int back = edits_.reload(&documents_, id);
    return back >= 0 ? back : 0;
  }
  session.rollback();
  reloadDocuments();
  return hasDocuments() ? 0 : -1;
}

}  // namespace pelorin
