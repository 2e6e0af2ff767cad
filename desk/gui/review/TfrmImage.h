#pragma once
// "Visualizzazione planimetria": a floor plan with zoom, fit, and printing fitted
// to the page or at its real size.

#include <QDialog>
#include <QImage>

#include "desk/core/context/DeskContext.h"

class QCheckBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSlider;

namespace pelorin {

class TfrmImage : public QDialog {
  Q_OBJECT
 public:
  // `path` is the plan's copy; an empty or missing path shows an empty view.
  TfrmImage(DeskContext& ctx, QWidget* parent, const QString& path);

  const QImage& image() const { return image_; }
  QSlider* zoomSlider() const { return zoom_; }
  QCheckBox* fitTick() const { return fit_; }
  QCheckBox* fitPageTick() const { return fitPage_; }
  // The zoom the view shows now, in percent.
  double shownZoom() const { return shownZoom_; }

  // "Stampa" on the current printer.
  void print();
  // Prints the plan on `printer`: fitted (after the warning) or at its real size,
  // centred, no margins. False when there is nothing to print.
  bool printOn(QPrinter& printer);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void updateView();

  DeskContext& ctx_;
  QImage image_;
  QImage display_;  // what the view scales: a one-bit plan as grey levels
  QScrollArea* area_;
  QLabel* view_;
  QSlider* zoom_;
  QCheckBox* fit_;
  QCheckBox* fitPage_;
  double shownZoom_ = 100;
};

}  // namespace pelorin
