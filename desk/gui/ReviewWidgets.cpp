/*
 * Helpers that the review windows use to show archive tables in a QTableView: outcome icons
 * painted on demand and cached, a function that shows only chosen SQL fields in a given order
 * under given captions, a proxy that changes how values look by field name, and a key filter.
 * FieldPresentation finds each index's field name in its source QSqlQueryModel, so its setters
 * take field names. data and setData test the lists in the order ticks, dates, euro, outcome, so a
 * field named in more than one list is handled only by the first. showColumns looks up field
 * positions in the underlying SQL model but hides and captions columns in the view's own model, so
 * any proxy in between must keep column numbers unchanged, as QIdentityProxyModel does.
 */
#include "desk/gui/ReviewWidgets.h"

#include <QAbstractProxyModel>
#include <QDate>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include "desk/core/OutcomeService.h"
#include "desk/core/UnitDetail.h"

namespace pelorin {

QIcon outcomeIcon(const QString& esito) {
  // Each distinct code is painted once and then shared. An unknown code also gets its own cache
  // entry, with the grey dash.
  static QHash<QString, QIcon> cache;
  if (auto it = cache.constFind(esito); it != cache.constEnd()) return *it;
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Grey is the colour for every code other than the three below.
  QColor fill(170, 170, 170);
  if (esito == QLatin1String("DC")) fill = QColor(40, 150, 60);
  else if (esito == QLatin1String("DI")) fill = QColor(200, 40, 40);
  else if (esito == QLatin1String("AI")) fill = QColor(230, 150, 20);
  p.setBrush(fill);
  p.setPen(fill.darker(140));
  // The circle is inset by one pixel in the 16x16 pixmap so its antialiased rim is not clipped.
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (esito == QLatin1String("DC")) {
    QPainterPath tick;
    tick.moveTo(4.5, 8.5);
    tick.lineTo(7, 11);
    tick.lineTo(11.5, 5);
    // The brush is cleared so the tick path is stroked only and not filled with the circle's
    // colour.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  } else if (esito == QLatin1String("DI")) {
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  } else if (esito == QLatin1String("AI")) {
    p.drawLine(QPointF(8, 4), QPointF(8, 9));
    p.drawPoint(QPointF(8, 12));
  } else {
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
  }
  // The painter must release the pixmap before it is turned into an icon.
  p.end();
  // insert returns an iterator to the stored icon, and that icon is what gets returned.
  return *cache.insert(esito, QIcon(pm));
}

void showColumns(QTableView* view, const QList<QPair<QString, QString>>& columns) {
  QAbstractItemModel* model = view->model();
  QAbstractItemModel* source = model;
  while (auto* proxy = qobject_cast<QAbstractProxyModel*>(source)) source = proxy->sourceModel();
  auto* sql = qobject_cast<QSqlQueryModel*>(source);
  // With a model that is not SQL, nothing is hidden or captioned.
  if (!sql) return;
  QHeaderView* header = view->horizontalHeader();
  for (int c = 0; c < model->columnCount(); ++c) view->setColumnHidden(c, true);
  int visual = 0;
  for (const auto& [field, caption] : columns) {
    const int c = sql->record().indexOf(field);
    // An unknown field is skipped and does not use up a visual slot, so the fields after it move
    // forward.
    if (c < 0) continue;
    model->setHeaderData(c, Qt::Horizontal, caption);
    view->setColumnHidden(c, false);
    // Example: with columns {A, B}, where A is logical column 3 and B is logical column 1, A moves
    // to visual slot 0 and B to slot 1.
    header->moveSection(header->visualIndex(c), visual++);
  }
}

QString FieldPresentation::field(const QModelIndex& index) const {
  auto* sql = qobject_cast<QSqlQueryModel*>(sourceModel());
  // An empty name matches no tick, date or euro field. The outcome tests also require a non-empty
  // outcome_.
  if (!sql || !index.isValid()) return {};
  return sql->record().fieldName(index.column());
}

void FieldPresentation::refresh() {
  // Signals the whole table so the views repaint under the new rules. An empty model signals
  // nothing.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant FieldPresentation::data(const QModelIndex& index, int role) const {
  const QString f = field(index);
  // The stored value is read in the edit role, whatever role is being asked for.
  const QVariant raw = QIdentityProxyModel::data(index, Qt::EditRole);
  if (ticks_.contains(f)) {
    if (role == Qt::CheckStateRole)
      return raw.toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
    // No text is returned, so only the check box shows in the cell.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return QVariant();
  } else if (dates_.contains(f)) {
    if (role == Qt::DisplayRole || role == Qt::EditRole) return formatDate(raw);
  } else if (euro_.contains(f)) {
    // Uses the number of decimals recorded for this field by setEuro.
    if (role == Qt::DisplayRole) return formatEuro(raw, euro_.value(f));
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
  } else if (!outcome_.isEmpty() && f == outcome_) {
    if (role == Qt::DisplayRole) return outcomeLabel(raw.toString());
    if (role == Qt::DecorationRole) return outcomeIcon(raw.toString());
  }
  return QIdentityProxyModel::data(index, role);
}

bool FieldPresentation::setData(const QModelIndex& index, const QVariant& value, int role) {
  const QString f = field(index);
  if (ticks_.contains(f)) {
    // Tick fields accept writes only as check states, never as typed text.
    if (role != Qt::CheckStateRole) return false;
    // Qt::PartiallyChecked counts as off and is stored as "N".
    const bool on = value.toInt() == Qt::Checked;
    return QIdentityProxyModel::setData(index, on ? QStringLiteral("S") : QStringLiteral("N"), Qt::EditRole);
  }
  if (dates_.contains(f) && role == Qt::EditRole) {
    // Typed as dd/mm/yyyy; an empty text clears the date, anything else is refused.
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return QIdentityProxyModel::setData(index, QVariant(), Qt::EditRole);
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    // A date that does not exist, such as day 31 in a 30-day month, is refused and nothing is
    // written.
    if (!d.isValid()) return false;
    // The date is stored back in ISO form (yyyy-MM-dd), the form that data expects to read.
    return QIdentityProxyModel::setData(index, d.toString(Qt::ISODate), Qt::EditRole);
  }
  return QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags FieldPresentation::flags(const QModelIndex& index) const {
  Qt::ItemFlags fl = QIdentityProxyModel::flags(index);
  // Read-only wins over every other rule, ticks included. setReadOnly does not refresh because
  // flags are read fresh on each call.
  if (readOnly_) return fl & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  // Tick cells cannot be edited as text but can be toggled.
  if (ticks_.contains(field(index))) fl = (fl & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
  if (!outcome_.isEmpty() && field(index) == outcome_) fl &= ~Qt::ItemIsEditable;
  return fl;
}

// The view is the filter's parent, so the filter is destroyed with the view.
GridKeys::GridKeys(QTableView* view, std::function<void()> add, std::function<void()> remove)
    : QObject(view), add_(std::move(add)), remove_(std::move(remove)) {
  view->installEventFilter(this);
}

bool GridKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only a bare Insert counts; Shift+Insert and the like reach the view. Without an add callback
    // the key also goes through.
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && add_) {
      add_();
      return true;
    }
    // Exactly Ctrl is needed, so a plain Delete still reaches the view.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier && remove_) {
      remove_();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace pelorin
