/*
 * A fixed 376x240 frameless window whose labels and close button sit at absolute positions over a
 * purple background painted in paintEvent. The painting adds a large, faint copy of the logo. The
 * same class serves as the splash (Qt::SplashScreen, close button hidden) and as the dialog (close
 * button shown, closing by accept). showEvent centres the window on its screen every time it is
 * shown.
 */
#include "desk/gui/TdlgAboutBox.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/ProgramLogo.h"

namespace pelorin {

TdlgAboutBox::TdlgAboutBox(QWidget* parent, bool asDialog, const QString& archive)
    : QDialog(parent, (asDialog ? Qt::Dialog : Qt::SplashScreen) | Qt::FramelessWindowHint),
      ver_(new QLabel(this)),
      archivio_(new QLabel(this)),
      bChiudi_(new QToolButton(this)) {
  setObjectName(QStringLiteral("dlgAboutBox"));
  setWindowTitle(QStringLiteral("Informazioni sul prodotto"));
  // Every geometry below is set in pixels against this fixed size.
  setFixedSize(376, 240);

  auto* logo = new QLabel(this);
  logo->setPixmap(programLogo(64));
  logo->setGeometry(16, 16, 64, 64);

  auto* name = new QLabel(QStringLiteral("PELORIN"), this);
  QFont big = name->font();
  big.setPointSize(30);
  big.setBold(true);
  name->setFont(big);
  name->setStyleSheet(QStringLiteral("color: rgb(250, 196, 40);"));
  name->setGeometry(16, 96, 240, 56);

  ver_->setObjectName(QStringLiteral("ver"));
  ver_->setText(versionText());
  QFont bold = ver_->font();
  bold.setBold(true);
  ver_->setFont(bold);
  ver_->setStyleSheet(QStringLiteral("color: white;"));
  ver_->setGeometry(18, 160, 200, 24);

  archivio_->setObjectName(QStringLiteral("archivio"));
  // With no archive the label stays empty, rather than showing the prefix alone.
  archivio_->setText(archive.isEmpty() ? QString() : archiveText(archive));
  archivio_->setWordWrap(true);
  archivio_->setStyleSheet(QStringLiteral("color: white;"));
  archivio_->setGeometry(18, 186, 340, 44);

  bChiudi_->setObjectName(QStringLiteral("bChiudi"));
  bChiudi_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  bChiudi_->setAutoRaise(true);
  // The x position, 376 - 32, is tied to the fixed width and keeps the button 8 pixels from the
  // right edge.
  bChiudi_->setGeometry(376 - 32, 8, 24, 24);
  bChiudi_->setVisible(asDialog);
  connect(bChiudi_, &QToolButton::clicked, this, &TdlgAboutBox::bChiudiClick);
  bChiudi_->setAccessibleName(QStringLiteral("Chiudi"));
  KeyboardAccess::prepare(this);
}

void TdlgAboutBox::showEvent(QShowEvent* event) {
  // Centres on the screen's free area, not on the parent. With no screen the window keeps its
  // default position.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

void TdlgAboutBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(64, 0, 128));
  // The picture at the right: the logo again, large and faint.
  p.setOpacity(0.35);
  // A 120-pixel logo at x 236 ends at 356, inside the 376-pixel width.
  p.drawPixmap(236, 70, programLogo(120));
}

}  // namespace pelorin
