/*
 * Paints the program's square logo at any pixel size. Every coordinate is a fraction of size, so
 * the drawing scales: at 64 the roof's peak sits at (32, 12.8).
 */
#include "desk/gui/ProgramLogo.h"

#include <QPainter>
#include <QPainterPath>

namespace pelorin {

QPixmap programLogo(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // A house on a sheet of the land register.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 196, 40));
  p.drawRoundedRect(QRectF(0.04 * s, 0.04 * s, 0.92 * s, 0.92 * s), 0.12 * s, 0.12 * s);
  p.setBrush(QColor(64, 0, 128));
  QPainterPath roof;
  roof.moveTo(0.20 * s, 0.50 * s);
  roof.lineTo(0.50 * s, 0.20 * s);
  roof.lineTo(0.80 * s, 0.50 * s);
  roof.closeSubpath();
  p.drawPath(roof);
  p.drawRect(QRectF(0.28 * s, 0.48 * s, 0.44 * s, 0.32 * s));
  p.setBrush(QColor(250, 196, 40));
  // The door is drawn in the background's yellow over the purple body.
  p.drawRect(QRectF(0.44 * s, 0.60 * s, 0.12 * s, 0.20 * s));
  return pm;
}

}  // namespace pelorin
