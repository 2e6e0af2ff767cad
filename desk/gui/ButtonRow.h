#pragma once
// The row that ends a dialog: its buttons pushed to the right.

#include <QHBoxLayout>
#include <QWidget>
#include <initializer_list>

namespace pelorin {

inline QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QWidget* b : buttons) row->addWidget(b);
  return row;
}

}  // namespace pelorin
