#pragma once
// The about box; at start-up it stands on screen as the splash. As a dialog it names the
// archive in use.

#include <QDialog>

class QLabel;
class QToolButton;

namespace pelorin {

class TdlgAboutBox : public QDialog {
  Q_OBJECT
 public:
  // As a dialog the close button shows; as the splash it stays hidden. `archive` is the
  // archive's description (Archive::description()), none for the splash.
  TdlgAboutBox(QWidget* parent, bool asDialog, const QString& archive = QString());

  static QString versionText() { return QStringLiteral("Versione: 7.00"); }
  static QString archiveText(const QString& archive) { return QStringLiteral("Archivio: ") + archive; }

 public slots:
  void bChiudiClick() { accept(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* ver_;
  QLabel* archivio_;
  QToolButton* bChiudi_;
};

}  // namespace pelorin
