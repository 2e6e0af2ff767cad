#pragma once
// The about box; at start-up it stands on screen as the splash.

#include <QDialog>

class QLabel;
class QToolButton;

namespace pelorin {

class TdlgAboutBox : public QDialog {
  Q_OBJECT
 public:
  // As a dialog the close button shows; as the splash it stays hidden.
  TdlgAboutBox(QWidget* parent, bool asDialog);

  static QString versionText() { return QStringLiteral("Versione: 7.00"); }

 public slots:
  void bChiudiClick() { accept(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* ver_;
  QToolButton* bChiudi_;
};

}  // namespace pelorin
