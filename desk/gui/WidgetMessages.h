#pragma once
// Message boxes on screen, owned by the window they belong to.

#include <QPointer>
#include <QWidget>

#include "desk/core/context/Messages.h"

namespace pelorin {

class WidgetMessages : public Messages {
 public:
  explicit WidgetMessages(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  void information(const QString& text, const QString& caption = QString()) override;
  void notice(const QString& text, const QString& caption) override;
  void warning(const QString& text, const QString& caption = QString()) override;
  void error(const QString& text, const QString& caption = QString()) override;
  bool question(const QString& text, const QString& caption = QString()) override;
  bool question(const QString& text, const QString& caption, Default byDefault,
                Icon icon = Icon::Question) override;

  // The caption of boxes that are given none: the program's name.
  static QString programTitle();
  // Carriage returns (alone or before a line feed) as line breaks of a box.
  static QString boxText(const QString& text);

 private:
  QPointer<QWidget> parent_;
};

}  // namespace pelorin
