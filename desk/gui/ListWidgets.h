#pragma once
// Small pieces the lists of the desk's windows share: the outcome icons, lists that show chosen
// fields of an archive table with their captions, S/N fields as ticks, dates and
// amounts in Italian form, and the grid keys (Insert adds, Ctrl+Delete deletes).

#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;
class QAbstractItemModel;

namespace pelorin {

QIcon outcomeIcon(const QString& esito);

// Shows the model's fields named in `columns` (field, caption) in that order and
// hides every other column.
void showColumns(QTableView* view, const QList<QPair<QString, QString>>& columns);

// The column of `field` in the archive model behind `model` (through its proxies), -1 if none.
int fieldColumn(const QAbstractItemModel* model, const QString& field);

// Presents an archive table's fields: "S"/"N" fields as ticks that can be changed in
// place, yyyy-mm-dd dates as dd/mm/yyyy (typed the same way), amounts in euro and the
// outcome code with its icon and text. Fields are named; the source is a QSqlQueryModel.
class FieldPresentation : public QIdentityProxyModel {
  Q_OBJECT
 public:
  explicit FieldPresentation(QObject* parent = nullptr) : QIdentityProxyModel(parent) {}

  void setTicks(const QStringList& fields) {
    ticks_ = fields;
    refresh();
  }
  void setDates(const QStringList& fields) {
    dates_ = fields;
    refresh();
  }
  void setEuro(const QString& field, int decimals) {
    euro_.insert(field, decimals);
    refresh();
  }
  void setOutcome(const QString& field) {
    outcome_ = field;
    refresh();
  }
  // Texts typed in place stop at the field's width.
  void setWidths(const QHash<QString, int>& widths) { widths_ = widths; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // What FieldDelegate asks: the width of a text field, and whether it is the outcome.
  enum Role { MaxLengthRole = Qt::UserRole + 1, OutcomeRole };

  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  // The view's write of the row it leaves, under the wait cursor: it may wait its few
  // seconds on a document another desk holds.
  bool submit() override;
  // The next rows read as the view scrolls to them, under the wait cursor as well.
  void fetchMore(const QModelIndex& parent) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Columns map one to one, so captions pass straight through; the identity proxy
  // maps them through a row and loses them while the list is empty.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

 private:
  QString field(const QModelIndex& index) const;
  void refresh();

  QStringList ticks_, dates_;
  QHash<QString, int> euro_;
  QHash<QString, int> widths_;
  QString outcome_;
  bool readOnly_ = false;
};

// The in-place editors of a list over a FieldPresentation: the outcome is picked from
// its four values with their icons, texts stop at their field's width.
class FieldDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
};

// A list header with a row of bands above the column captions; a band spans the
// columns of its fields, which stand side by side.
class BandedHeader : public QHeaderView {
  Q_OBJECT
 public:
  // Becomes the horizontal header of `view`.
  explicit BandedHeader(QTableView* view);
  // (caption, fields) from left to right; call once the view has its model.
  void setBands(const QList<QPair<QString, QStringList>>& bands);
  // The caption of the band over the column, empty for none.
  QString bandOf(int logicalIndex) const;

 protected:
  QSize sizeHint() const override;
  void paintEvent(QPaintEvent* event) override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  int bandHeight() const;

  QList<QPair<QString, QList<int>>> bands_;
};

// Insert adds a row, Ctrl+Delete deletes the current one, on a list, each under the wait
// cursor (a write may wait its few seconds on a row another desk holds); Ctrl+End reaches
// its last row even before the list has read it.
class GridKeys : public QObject {
  Q_OBJECT
 public:
  GridKeys(QTableView* view, std::function<void()> add, std::function<void()> remove);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> add_, remove_;
};

}  // namespace pelorin
