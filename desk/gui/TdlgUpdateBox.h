#pragma once
// "Aggiornamento via Internet": starts the update check and follows it with the
// hourglass and the progress bar.

#include <QDialog>

#include "desk/core/frame/UpdateCheck.h"

class QProgressBar;
class QPushButton;

namespace pelorin {

class TdlgUpdateBox : public QDialog {
  Q_OBJECT
 public:
  TdlgUpdateBox(const QString& server, const QString& downloadFolder, Messages& messages,
                QWidget* parent = nullptr);
  ~TdlgUpdateBox() override;

  UpdateCheck& check() { return *aup1_; }
  QProgressBar* progressBar() const { return progress_; }

 public slots:
  void bVerificaClick();

 private:
  void setBusy(bool busy);

  UpdateCheck* aup1_;
  QPushButton* verifica_;
  QProgressBar* progress_;
  bool busy_ = false;
};

}  // namespace pelorin
