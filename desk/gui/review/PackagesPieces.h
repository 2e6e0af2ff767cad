#pragma once
// The pieces the parts of "Pacchetti dati" share: the look of its lists, and the side bars
// of its pages, "Operazioni", whose buttons act on the current row of the page's list.

#include <QList>
#include <QString>

#include <functional>

class QGroupBox;
class QTableView;
class QWidget;

namespace pelorin {

// A list of the window: whole rows chosen one at a time, cells changed by typing, F2 or a
// double-click.
QTableView* packagesList(QWidget* parent);

// One button of a side bar: its text, its hint, what it does.
struct Operation {
  QString text;
  QString hint;
  std::function<void()> run;
};

// A side bar "Operazioni" of `operations`, one under the other (the window gives them
// their letters by the bar's name, "operations"); with `legend`, the outcome symbols'
// legend below them.
QGroupBox* operationsBar(QWidget* parent, const QList<Operation>& operations, bool legend = false);

}  // namespace pelorin
