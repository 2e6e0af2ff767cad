#pragma once
// The data behind the packages window: the supplies, and the documents and units
// of the current supply (each detail filtered on the current supply's key), the
// unit search, and the per-document actions that need no window.

#include <QObject>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <functional>

#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/EditableTables.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/review/UnitSearch.h"

namespace pelorin {

class OutcomeSession;

class PackagesModel : public QObject {
  Q_OBJECT
 public:
  explicit PackagesModel(DeskContext& ctx, QObject* parent = nullptr);

  DeskContext& context() { return ctx_; }
  ArchiveListModel* supplies() { return &supplies_; }
  ArchiveListModel* documents() { return &documents_; }
  ArchiveListModel* units() { return &units_; }
  // The units the last search found, read as the view scrolls to them; not edited.
  ArchiveListModel* results() { return &results_; }
  // Adding, deleting and posting rows of the three lists.
  EditableTables& edits() { return edits_; }

  // Reads the supplies again; the current supply stays current when it still
  // exists, else the first one becomes current.
  void reload();
  // Reloads only when the archive changed since the lists were last read.
  bool reloadIfChanged();
  // Ends the reading of the lists and the results while the window is away; the
  // next reloadIfChanged reads them again.
  void endReading();
  qint64 currentSupply() const { return currentSupply_; }
  // Makes the supply current and filters the documents and units on it.
  bool setCurrentSupply(qint64 idPacchetto);
  QSqlRecord supplyHeader() const;
  int supplyRow(qint64 idPacchetto) const;

  bool hasDocuments() const { return documents_.rowCount() > 0; }
  bool hasUnits() const { return units_.rowCount() > 0; }
  qint64 documentId(int row) const;
  qint64 unitId(int row) const;
  int documentRow(qint64 idOrvel) const;
  int unitRow(qint64 idUiu) const;
  // Reads the documents again from the archive (pending edits are lost).
  void reloadDocuments();

  // "Invia/Non inviare" on the document at `row`, as the list shows it (SendMark.h). True when
  // the documents were read again with the document at `row`: its mark changed, or another
  // user had changed it since the list showed it (told).
  bool toggleSend(int row);
  // "Visualizza scheda (PDF)" on the document at `row`.
  bool showPdf(int row);

  bool search(const UnitSearchQuery& query);
  void closeSearch();
  // Makes the result's supply current and returns the result's unit id (0 with the
  // message shown when its supply or unit is not found).
  qint64 locateResult(int resultRow);

  // Runs the outcome dialog for the document at `row` inside one session (OutcomeSession.h),
  // which the dialog's "Salva" saves (OutcomeSave.h): saved when `runDialog` answers true
  // and the session ended, rolled back otherwise (the documents are then read again and the
  // first one becomes current). Returns the row of the document afterwards, -1 when nothing
  // was shown.
  int enterOutcome(int row, const std::function<bool(OutcomeSession&)>& runDialog);

 signals:
  void currentSupplyChanged(qint64 idPacchetto);

 private:
  void setupDetail(ArchiveListModel& model, const QString& table, const QString& key,
                   const QString& sortField);
  void showError(const QString& text);

  DeskContext& ctx_;
  ArchiveListModel supplies_;
  ArchiveListModel documents_;
  ArchiveListModel units_;
  EditableTables edits_;
  ArchiveListModel results_;
  qint64 currentSupply_ = 0;
  QString loadedStamp_;  // the archive as the lists last read it
};

}  // namespace pelorin
