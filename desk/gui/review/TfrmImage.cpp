/*
 * Shows one plan image in a scroll area and prints it. The constructor reads the file once into
 * image_ and derives display_, the copy the screen scales; updateView sizes the label to the
 * viewport while "Adatta" is ticked, otherwise to the slider's percentage, and records the zoom in
 * shownZoom_. Printing draws image_ itself, not display_, into the rectangle planPrintRect gives
 * from the image's own resolution and the paper.
 */
#include "desk/gui/review/TfrmImage.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include "desk/core/review/PlanFiles.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/ScreenFit.h"

namespace pelorin {

namespace {
// Dots per metre as dots per inch, e.g. 11811 × 0.0254 ≈ 300; an image with no recorded resolution
// (0) gives 0.
double dpi(int dotsPerMeter) { return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 0.0; }
}  // namespace

TfrmImage::TfrmImage(DeskContext& ctx, QWidget* parent, const QString& path) : QDialog(parent), ctx_(ctx) {
  setWindowTitle(QStringLiteral("Visualizzazione planimetria"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
  // An empty or missing path leaves image_ null: the view then shows "Planimetria non disponibile"
  // and both print paths do nothing.
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    QImageReader reader(path);
    // No orientation metadata is applied, so image_ holds the pixels as stored in the file.
    reader.setAutoTransform(false);
    image_ = reader.read();  // a black-and-white plan stays one bit deep
  }
  // Grey levels let thin lines of a one-bit plan survive smooth reduction on screen.
  const bool oneBit = image_.format() == QImage::Format_Mono || image_.format() == QImage::Format_MonoLSB;
  display_ = oneBit ? image_.convertToFormat(QImage::Format_Grayscale8) : image_;

  auto* layout = new QVBoxLayout(this);
  area_ = new QScrollArea(this);
  area_->setAlignment(Qt::AlignCenter);
  area_->setBackgroundRole(QPalette::Dark);
  view_ = new QLabel(area_);
  view_->setAlignment(Qt::AlignCenter);
  area_->setWidget(view_);
  // The label keeps the size updateView gives it, so a plan larger than the viewport scrolls
  // instead of shrinking.
  area_->setWidgetResizable(false);
  layout->addWidget(area_, 1);

  auto* controls = new QHBoxLayout;
  auto* zoomBox = new QGroupBox(QStringLiteral(" Zoom "), this);
  auto* zoomLayout = new QHBoxLayout(zoomBox);
  zoom_ = new QSlider(Qt::Horizontal, zoomBox);
  // Percent of the image's own pixels: 100 is one to one, ticks mark 100 and 200.
  zoom_->setRange(1, 250);
  zoom_->setValue(100);
  zoom_->setTickInterval(100);
  zoom_->setTickPosition(QSlider::TicksBelow);
  zoom_->setMinimumWidth(250);
  fit_ = new QCheckBox(QStringLiteral("Adatta"), zoomBox);
  zoomLayout->addWidget(zoom_, 1);
  zoomLayout->addWidget(fit_);
  controls->addWidget(zoomBox, 1);

  auto* printBox = new QGroupBox(QStringLiteral("Stampa"), this);
  auto* printLayout = new QHBoxLayout(printBox);
  fitPage_ = new QCheckBox(QStringLiteral("Adatta alla pagina"), printBox);
  fitPage_->setChecked(true);
  auto* stampa = new QPushButton(QStringLiteral("Stampa"), printBox);
  printLayout->addWidget(fitPage_);
  printLayout->addWidget(stampa);
  controls->addWidget(printBox);
  layout->addLayout(controls);

  connect(zoom_, &QSlider::valueChanged, this, [this] { updateView(); });
  connect(fit_, &QCheckBox::toggled, this, [this](bool on) {
    // While fitting, updateView ignores the slider's value, so it is greyed out.
    zoom_->setEnabled(!on);
    updateView();
  });
  connect(stampa, &QPushButton::clicked, this, &TfrmImage::print);
  KeyboardAccess::prepare(this);
  fitToScreen(this, QSize(1000, 760));
  updateView();
}

void TfrmImage::updateView() {
  if (image_.isNull()) {
    view_->setPixmap(QPixmap());
    view_->setText(QStringLiteral("Planimetria non disponibile"));
    view_->adjustSize();
    return;
  }
  QSize target;
  if (fit_->isChecked()) {
    // Fit: a 3000×2000 plan in an 804×604 viewport gets room 800×600, scales to 800×533 keeping
    // its ratio, and shows as 26.7%; expandedTo keeps the room at least 1×1 in a tiny viewport.
    const QSize room = area_->viewport()->size() - QSize(4, 4);
    target = image_.size().scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    shownZoom_ = 100.0 * target.width() / image_.width();
  } else {
    shownZoom_ = zoom_->value();
    // Zoom: the same plan at 50% becomes 1500×1000; at 1% a tiny image still gets at least one
    // pixel.
    target = (QSizeF(image_.size()) * (shownZoom_ / 100.0)).toSize().expandedTo(QSize(1, 1));
  }
  view_->setPixmap(
      QPixmap::fromImage(display_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  view_->resize(target);
}

void TfrmImage::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Only the fitted size depends on the window; a fixed zoom keeps its pixmap.
  if (fit_->isChecked()) updateView();
}

void TfrmImage::showEvent(QShowEvent* event) {
  // Every showing starts with fit-to-page ticked, whatever the previous print used.
  fitPage_->setChecked(true);
  QDialog::showEvent(event);
}

bool TfrmImage::printOn(QPrinter& printer) {
  if (image_.isNull()) return false;
  const bool fitted = fitPage_->isChecked();
  if (fitted && ctx_.messages)
    ctx_.messages->information(QStringLiteral(
        "Attenzione adattando l'immagine alla pagina le dimensioni reali possono essere alterate"));
  // Full page with zero margins: paper is the whole sheet in printer pixels, which planPrintRect
  // receives with the printer's resolution.
  printer.setFullPage(true);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
  const QRectF target = planPrintRect(image_.size(), dpi(image_.dotsPerMeterX()), dpi(image_.dotsPerMeterY()),
                                      paper.size(), printer.resolution(), fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
  return painter.end();
}

void TfrmImage::print() {
  if (image_.isNull()) return;
  if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
    if (ctx_.messages) ctx_.messages->warning(QStringLiteral("Nessuna stampante disponibile"));
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!printOn(printer) && ctx_.messages) ctx_.messages->error(QStringLiteral("Errore durante la stampa"));
}

}  // namespace pelorin
