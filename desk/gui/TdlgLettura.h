#pragma once
// "Lettura file catasto": lists the municipality's supplies found in a chosen folder
// and imports the ticked ones. While it imports, the window stays painted but can be
// neither closed nor started again.

#include <QDialog>
#include <QElapsedTimer>

#include "desk/core/import/SupplyImport.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace pelorin {

struct DeskContext;

class TdlgLettura : public QDialog, private ImportProgress {
  Q_OBJECT
 public:
  TdlgLettura(DeskContext& ctx, QWidget* parent = nullptr);

  // Lists the supplies of `folder` (what "Sfoglia" does once a folder is chosen).
  void listFolder(const QString& folder);
  // "Avvia importazione": imports the ticked supplies, then closes the dialog.
  void startImport();
  bool busy() const { return busy_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void sfDOCClick();
  void setBusy(bool busy);

  // ImportProgress
  void start(int items) override;
  void status(const QString& text) override;
  void itemPart(int permille) override;
  void advance() override;
  void finish() override;
  void rowRead() override;

  DeskContext& ctx_;
  SupplyImport import_;
  QString folder_;
  bool busy_ = false;
  int itemsDone_ = 0;
  QElapsedTimer sincePaint_;

  QPushButton* sfDOC = nullptr;
  QListWidget* lista = nullptr;
  QLabel* plabel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* btnAvvia = nullptr;
};

}  // namespace pelorin
