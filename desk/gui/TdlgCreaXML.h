#pragma once
// "Creazione file di risposta XML": the transmissions made so far with their
// documents; makes a new transmission or writes a transmission's file again.

#include <QDialog>

#include "desk/core/transmissions/Transmissions.h"
#include "desk/core/transmissions/TransmissionsModel.h"

class QAction;
class QLabel;
class QProgressBar;
class QTableView;

namespace pelorin {

struct DeskContext;

class TdlgCreaXML : public QDialog {
  Q_OBJECT
 public:
  TdlgCreaXML(DeskContext& ctx, QWidget* parent = nullptr);
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createNew();
  void createXml();
  void showInfo();
  void setBusy(bool busy);
  // The lists' pending edits written, under the wait cursor: a write may wait its few
  // seconds on a row another desk holds. False when refused (told).
  bool postEdits();
  void showProgress(int value, int maximum, const QString& text);
  // Shows the model's current transmission in the list again once the list was read anew:
  // at the start, after a new transmission and after a deletion, done or refused.
  void selectTransmission(qint64 idTrasm);

  DeskContext& ctx_;
  TransmissionsModel model_;
  Transmissions service_;
  bool busy_ = false;

  QAction* actNew_ = nullptr;
  QAction* actXml_ = nullptr;
  QAction* actInfo_ = nullptr;
  QAction* actExit_ = nullptr;
  QTableView* gridTrasm_ = nullptr;
  QTableView* gridDetail_ = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* lblProgress = nullptr;
};

}  // namespace pelorin
