/*
 * Sets how tooltips behave across the whole application. A proxy style over the current style
 * lengthens the wait before a hint appears, and an application event filter keeps each hint up for
 * a minute. The tooltip palette gets a fixed background with black text. applyHintBehaviour needs
 * the QApplication to exist already, since it reads its style and installs the filter on it.
 */
#include "desk/gui/HintStyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPalette>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace pelorin {

namespace {

class HintDelays : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Hints appear after 1500 ms; for 1000 ms after one closes, the next one appears without that
    // wait.
    if (hint == SH_ToolTip_WakeUpDelay) return 1500;
    if (hint == SH_ToolTip_FallAsleepDelay) return 1000;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Hints stay up for 60 s unless a widget says otherwise.
class HintDuration : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* w = qobject_cast<QWidget*>(watched);
      // A widget with no hint text, or with its own positive toolTipDuration, is left to Qt's
      // usual handling. Returning true stops Qt from showing the same hint again with its default
      // timeout.
      if (w && !w->toolTip().isEmpty() && w->toolTipDuration() <= 0) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), w->toolTip(), w, QRect(), 60000);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void applyHintBehaviour(QApplication& app) {
  // The new style is built by the current style's name, so the platform look stays; the
  // application takes ownership of it.
  QApplication::setStyle(new HintDelays(QApplication::style()->name()));
  app.installEventFilter(new HintDuration(&app));
  QPalette palette = QToolTip::palette();
  palette.setColor(QPalette::ToolTipBase, QColor(233, 241, 250));
  palette.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(palette);
}

}  // namespace pelorin
