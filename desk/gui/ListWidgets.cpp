/*
 * Builds the pieces the lists share. A proxy over an SQL query model shows named fields as ticks,
 * Italian dates, euro amounts and outcome codes with icons. A delegate builds editors from that
 * proxy's two custom roles, a header draws captioned bands over groups of columns, and an event
 * filter adds the grid keys. Columns are found by field name through any stack of proxies down to
 * the QSqlQueryModel, so showColumns, setBands and the proxy all need the view to have its model
 * already. The proxy's setters store field lists and then emit dataChanged so views repaint.
 */
#include "desk/gui/ListWidgets.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>
#include <limits>

#include "desk/core/review/OutcomeRules.h"
#include "desk/core/review/UnitDetail.h"
#include "desk/gui/WaitCursor.h"

namespace pelorin {

// Each code's icon is drawn once and kept in a function-local cache for the life of the program;
// an unknown or empty code gets the grey disc with a dash and is cached under its own key.
QIcon outcomeIcon(const QString& esito) {
  static QHash<QString, QIcon> cache;
  if (auto it = cache.constFind(esito); it != cache.constEnd()) return *it;
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Grey is the fallback; DC is green, DI red and AI amber.
  QColor fill(170, 170, 170);
  if (esito == QLatin1String("DC"))
    fill = QColor(40, 150, 60);
  else if (esito == QLatin1String("DI"))
    fill = QColor(200, 40, 40);
  else if (esito == QLatin1String("AI"))
    fill = QColor(230, 150, 20);
  p.setBrush(fill);
  // The rim is a darker shade of the fill, on a 14-pixel disc set in one pixel from each edge of
  // the 16-pixel pixmap.
  p.setPen(fill.darker(140));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  // White round-capped strokes two pixels wide: a tick for DC, a cross for DI, a bar and a dot for
  // AI, a dash otherwise.
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (esito == QLatin1String("DC")) {
    QPainterPath tick;
    tick.moveTo(4.5, 8.5);
    tick.lineTo(7, 11);
    tick.lineTo(11.5, 5);
    // Without clearing the brush, the open tick path would be filled with the disc's colour.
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
  // Ends painting so the pixmap is complete before it is copied into the icon.
  p.end();
  // insert returns an iterator to the stored icon, so the cached copy is what is returned.
  return *cache.insert(esito, QIcon(pm));
}

int fieldColumn(const QAbstractItemModel* model, const QString& field) {
  const QAbstractItemModel* source = model;
  while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(source)) source = proxy->sourceModel();
  auto* sql = qobject_cast<const QSqlQueryModel*>(source);
  // indexOf gives -1 for an unknown name, and a stack with no QSqlQueryModel at its bottom gives
  // -1 too.
  return sql ? sql->record().indexOf(field) : -1;
}

void showColumns(QTableView* view, const QList<QPair<QString, QString>>& columns) {
  QAbstractItemModel* model = view->model();
  if (!model) return;
  QHeaderView* header = view->horizontalHeader();
  // Every column is hidden first, so fields left out of the list stay hidden.
  for (int c = 0; c < model->columnCount(); ++c) view->setColumnHidden(c, true);
  int visual = 0;
  for (const auto& [field, caption] : columns) {
    const int c = fieldColumn(model, field);
    // A name the record lacks is skipped and takes no visual place.
    if (c < 0) continue;
    model->setHeaderData(c, Qt::Horizontal, caption);
    view->setColumnHidden(c, false);
    // Moving each shown section to the next slot puts them in list order. For example, with A at
    // column 0, B at column 1 and the list [B, A], B moves to slot 0, then A, now at visual 1,
    // moves to 1 and stays.
    header->moveSection(header->visualIndex(c), visual++);
  }
}

QVariant FieldPresentation::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && sourceModel())
    return sourceModel()->headerData(section, orientation, role);
  return QIdentityProxyModel::headerData(section, orientation, role);
}

bool FieldPresentation::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                      int role) {
  if (orientation == Qt::Horizontal && sourceModel())
    return sourceModel()->setHeaderData(section, orientation, value, role);
  return QIdentityProxyModel::setHeaderData(section, orientation, value, role);
}

QString FieldPresentation::field(const QModelIndex& index) const {
  auto* sql = qobject_cast<QSqlQueryModel*>(sourceModel());
  // With no SQL source, or with an invalid index, the name is empty and matches none of the
  // configured fields.
  if (!sql || !index.isValid()) return {};
  // The program names fields in upper case; an archive may store them otherwise.
  return sql->record().fieldName(index.column()).toUpper();
}

void FieldPresentation::refresh() {
  // One dataChanged over the whole table makes every view repaint after a setter changes how
  // fields are shown; an empty table is skipped, as index(-1, …) would be invalid.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant FieldPresentation::data(const QModelIndex& index, int role) const {
  const QString f = field(index);
  // Fields with no width give an invalid value, which FieldDelegate reads as no limit.
  if (role == MaxLengthRole) return widths_.contains(f) ? QVariant(widths_.value(f)) : QVariant();
  if (role == OutcomeRole) return !outcome_.isEmpty() && f == outcome_;
  // The stored value is read once as EditRole, so each presentation below works from the raw
  // database text.
  const QVariant raw = QIdentityProxyModel::data(index, Qt::EditRole);
  if (ticks_.contains(f)) {
    // Only the exact text S is ticked; N, empty or NULL all show unticked.
    if (role == Qt::CheckStateRole) return raw.toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
    // A tick field shows no text beside its box.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return QVariant();
  } else if (dates_.contains(f)) {
    // EditRole gets the formatted date too, so the line editor opens on dd/mm/yyyy text that
    // setData can parse back.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return formatDate(raw);
  } else if (euro_.contains(f)) {
    if (role == Qt::DisplayRole) return formatEuro(raw, euro_.value(f));
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
  } else if (!outcome_.isEmpty() && f == outcome_) {
    // Text and icon both come from the raw code, while EditRole still passes the code itself,
    // which the delegate's combo box matches against its item data.
    if (role == Qt::DisplayRole) return outcomeLabel(raw.toString());
    if (role == Qt::DecorationRole) return outcomeIcon(raw.toString());
  }
  // Roles not handled above, and fields with no presentation, go to the source unchanged.
  return QIdentityProxyModel::data(index, role);
}

bool FieldPresentation::setData(const QModelIndex& index, const QVariant& value, int role) {
  const QString f = field(index);
  if (ticks_.contains(f)) {
    // A tick field takes only a check state; text through EditRole is refused.
    if (role != Qt::CheckStateRole) return false;
    const bool on = value.toInt() == Qt::Checked;
    // Checked writes S, and any other state writes N.
    return QIdentityProxyModel::setData(index, on ? QStringLiteral("S") : QStringLiteral("N"), Qt::EditRole);
  }
  if (dates_.contains(f) && role == Qt::EditRole) {
    // Typed as dd/mm/yyyy; an empty text clears the date, anything else is refused.
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return QIdentityProxyModel::setData(index, QVariant(), Qt::EditRole);
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) return false;
    // The date is stored in ISO form, year first, the reverse of the order it was typed in.
    return QIdentityProxyModel::setData(index, d.toString(Qt::ISODate), Qt::EditRole);
  }
  if (!outcome_.isEmpty() && f == outcome_ && role == Qt::EditRole) {
    // One of the four outcomes; none is stored as an empty field.
    const QString code = value.toString();
    // A code outside the list is refused, so the cell keeps its value.
    if (!outcomeCodes().contains(code)) return false;
    return QIdentityProxyModel::setData(index, code.isEmpty() ? QVariant() : QVariant(code), Qt::EditRole);
  }
  // Text longer than the field's width is refused whole rather than cut, the same limit the
  // delegate sets on its line editor.
  if (widths_.contains(f) && role == Qt::EditRole && value.toString().size() > widths_.value(f)) return false;
  return QIdentityProxyModel::setData(index, value, role);
}

bool FieldPresentation::submit() {
  const WaitCursor busy;
  return QIdentityProxyModel::submit();
}

void FieldPresentation::fetchMore(const QModelIndex& parent) {
  const WaitCursor busy;
  QIdentityProxyModel::fetchMore(parent);
}

Qt::ItemFlags FieldPresentation::flags(const QModelIndex& index) const {
  Qt::ItemFlags fl = QIdentityProxyModel::flags(index);
  // Read-only clears both editing and ticking, and returns before the tick rule below could add
  // ticking back.
  if (readOnly_) return fl & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  // A tick field is toggled by its box and is never edited as text.
  if (ticks_.contains(field(index))) fl = (fl & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
  return fl;
}

QWidget* FieldDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  // The test goes through index.data, so it works whenever the view's model passes OutcomeRole
  // down to a FieldPresentation.
  if (index.data(FieldPresentation::OutcomeRole).toBool()) {
    auto* combo = new QComboBox(parent);
    // Each item's data is the code, which setEditorData looks up and setModelData writes back.
    for (const QString& code : outcomeCodes()) combo->addItem(outcomeIcon(code), outcomeLabel(code), code);
    // A pick is kept at once, as the list's other cells are when left.
    auto* self = const_cast<FieldDelegate*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] {
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
    return combo;
  }
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  const QVariant width = index.data(FieldPresentation::MaxLengthRole);
  // A line editor gets the field's width as its limit; a field without a width keeps the editor's
  // default.
  if (auto* line = qobject_cast<QLineEdit*>(editor); line && width.isValid())
    line->setMaxLength(width.toInt());
  return editor;
}

void FieldDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor);
      combo && index.data(FieldPresentation::OutcomeRole).toBool()) {
    // A stored code the list lacks, for which findData gives -1, opens on the first item.
    combo->setCurrentIndex(std::max(0, combo->findData(index.data(Qt::EditRole).toString())));
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void FieldDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor);
      combo && index.data(FieldPresentation::OutcomeRole).toBool()) {
    // Goes through the model's setData, where the code is checked against the outcome list again.
    model->setData(index, combo->currentData().toString(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

void FieldDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  // The outcome's picker shows its own icon: it covers the whole cell.
  if (index.data(FieldPresentation::OutcomeRole).toBool())
    editor->setGeometry(option.rect);
  else
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

BandedHeader::BandedHeader(QTableView* view) : QHeaderView(Qt::Horizontal, view) {
  setSectionsClickable(true);
  setHighlightSections(false);
  // The header, parented to the view, replaces the view's previous horizontal header.
  view->setHorizontalHeader(this);
  // A band is drawn over several sections: repaint it whole when one of them changes.
  connect(this, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
  connect(this, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
}

void BandedHeader::setBands(const QList<QPair<QString, QStringList>>& bands) {
  bands_.clear();
  for (const auto& [caption, fields] : bands) {
    QList<int> columns;
    for (const QString& f : fields)
      if (const int c = fieldColumn(model(), f); c >= 0) columns << c;
    bands_.append({caption, columns});
  }
  // updateGeometry makes the view ask for sizeHint again, now with the band row added.
  updateGeometry();
  viewport()->update();
}

QString BandedHeader::bandOf(int logicalIndex) const {
  for (const auto& [caption, columns] : bands_)
    if (columns.contains(logicalIndex)) return caption;
  return {};
}

int BandedHeader::bandHeight() const {
  // Without bands there is no extra row and the header keeps its usual height.
  if (bands_.isEmpty()) return 0;
  // The band row is at least as tall as a plain header, and never shorter than a line of text plus
  // six pixels.
  return std::max(QHeaderView::sizeHint().height(), fontMetrics().height() + 6);
}

QSize BandedHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  // The plain header's height plus the band row, so banded captions keep their normal height below
  // the band.
  s.setHeight(s.height() + bandHeight());
  return s;
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // A banded column's caption sits under its band; the others take the full height.
  const QRect own = bandOf(logicalIndex).isEmpty() ? rect : rect.adjusted(0, bandHeight(), 0, 0);
  QHeaderView::paintSection(painter, own, logicalIndex);
}

void BandedHeader::paintEvent(QPaintEvent* event) {
  // The base class draws the sections first; the bands are then painted over the top strip.
  QHeaderView::paintEvent(event);
  if (bands_.isEmpty()) return;
  QPainter painter(viewport());
  const int height = bandHeight();
  for (const auto& [caption, columns] : bands_) {
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    for (int c : columns) {
      // A hidden column neither widens a band nor keeps one open.
      if (isSectionHidden(c)) continue;
      // Positions are in viewport coordinates, so a band follows scrolling and moved sections. For
      // example, columns at x 100 (width 80) and x 180 (width 60) give left 100, right 240 and a
      // band 140 wide.
      const int x = sectionViewportPosition(c);
      left = std::min(left, x);
      right = std::max(right, x + sectionSize(c));
    }
    // When every column is hidden, or none was found, left stays above right and the band is
    // skipped.
    if (left >= right) continue;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = QRect(left, 0, right - left, height);
    opt.text = caption;
    opt.textAlignment = Qt::AlignCenter;
    // Middle position and the first column's section number let the style draw the band like an
    // ordinary header section.
    opt.position = QStyleOptionHeader::Middle;
    opt.section = columns.first();
    style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
  }
}

GridKeys::GridKeys(QTableView* view, std::function<void()> add, std::function<void()> remove)
    : QObject(view), add_(std::move(add)), remove_(std::move(remove)) {
  // The filter sits on the view itself, so keys the view receives come here first; the view, as
  // parent, owns the filter.
  view->installEventFilter(this);
}

bool GridKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Insert with a modifier, or with no add callback, goes on to the view.
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && add_) {
      const WaitCursor busy;
      add_();
      return true;
    }
    // Delete needs Ctrl, so a plain Delete still reaches the view.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier && remove_) {
      const WaitCursor busy;
      remove_();
      return true;
    }
    if (key->key() == Qt::Key_End && key->modifiers() == Qt::ControlModifier) {
      // The list reads its rows as it scrolls: asked for its end, it reads the rest
      // first, then the view moves there as usual.
      if (auto* view = qobject_cast<QTableView*>(watched); view && view->model()) {
        const WaitCursor busy;
        QAbstractItemModel* model = view->model();
        while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
      }
    }
  }
  // Ctrl+End is not consumed, so the view then moves to the row that is now last.
  return QObject::eventFilter(watched, event);
}

}  // namespace pelorin
