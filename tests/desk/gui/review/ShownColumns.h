#pragma once
// What a list shows, as the window tests compare it.

#include <QStringList>

class QTableView;

namespace pelorin::test {

// The shown columns of a list from left to right, each as "caption|FIELD", or
// "band|caption|FIELD" under a banded header.
QStringList shownColumns(const QTableView* view);

}  // namespace pelorin::test
