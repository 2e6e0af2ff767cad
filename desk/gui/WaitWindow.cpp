/*
 * Shows a modal progress window for archive repairs that the user cannot close. The constructor
 * builds a bold label over a 0–100 gauge and puts the window on screen at once. Each progress()
 * call updates both and processes pending events, so the window repaints while the repair keeps
 * the thread busy.
 */
#include "desk/gui/WaitWindow.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pelorin {

WaitWindow::WaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      labInfo_(new QLabel(this)),
      gauge_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("DlgDPDbOnProgress"));
  setWindowTitle(QStringLiteral("Attendere prego ..."));
  labInfo_->setObjectName(QStringLiteral("LabInfo"));
  QFont bold = labInfo_->font();
  bold.setBold(true);
  labInfo_->setFont(bold);
  gauge_->setObjectName(QStringLiteral("ProgressGauge"));
  gauge_->setRange(0, 100);
  gauge_->setValue(0);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QVBoxLayout(frame);
  inner->addWidget(labInfo_);
  inner->addWidget(gauge_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  setMinimumWidth(360);
  // Nothing else may be clicked while the archive is being repaired.
  setWindowModality(Qt::ApplicationModal);
  // Shown from the constructor, with events processed once, so the window is already on screen
  // when the caller's work starts.
  show();
  QApplication::processEvents();
}

void WaitWindow::progress(const QString& table, int percent) {
  labInfo_->setText(repairLabel(table));
  // The gauge's range is 0–100; processing events lets the new text and value paint without a
  // return to the event loop.
  gauge_->setValue(percent);
  QApplication::processEvents();
}

}  // namespace pelorin
