/*
 * Turns a table view's visible columns, in on-screen order, into text the window tests compare.
 * Captions come from the view's own model. Field names come from the SQL query model found beneath
 * any chain of proxies. The band is put in front when the header is a BandedHeader.
 */
#include "ShownColumns.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include "desk/gui/ListWidgets.h"

namespace pelorin::test {

QStringList shownColumns(const QTableView* view) {
  const QAbstractItemModel* model = view->model();
  const QAbstractItemModel* source = model;
  while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(source)) source = proxy->sourceModel();
  const auto* sql = qobject_cast<const QSqlQueryModel*>(source);
  const QHeaderView* header = view->horizontalHeader();
  const auto* bands = qobject_cast<const BandedHeader*>(header);
  QStringList shown;
  for (int visual = 0; visual < header->count(); ++visual) {
    // Walking visual positions and mapping each to its logical index keeps left-to-right order
    // even after columns were moved.
    const int c = header->logicalIndex(visual);
    if (header->isSectionHidden(c)) continue;
    // The field as the file names it: the server gives its names in lower case.
    QString text = model->headerData(c, Qt::Horizontal).toString() + '|' +
                   (sql ? sql->record().fieldName(c).toUpper() : QString());
    if (bands) text.prepend(bands->bandOf(c) + '|');
    shown << text;
  }
  return shown;
}

}  // namespace pelorin::test
