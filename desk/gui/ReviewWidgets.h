#pragma once
// Small pieces the review windows share: the outcome icons, lists that show chosen
// fields of an archive table with their captions, S/N fields as ticks, dates and
// amounts in Italian form, and the grid keys (Insert adds, Ctrl+Delete deletes).

#include <QHash>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>

class QTableView;
class QAbstractItemModel;

namespace pelorin {

QIcon outcomeIcon(const QString& esito);

// Shows the model's fields named in `columns` (field, caption) in that order and
// hides every other column.
void showColumns(QTableView* view, const QList<QPair<QString, QString>>& columns);

// Presents an archive table's fields: "S"/"N" fields as ticks that can be changed in
// place, yyyy-mm-dd dates as dd/mm/yyyy (typed the same way), amounts in euro and the
// outcome code with its icon and text. Fields are named; the source is a QSqlQueryModel.
class FieldPresentation : public QIdentityProxyModel {
  Q_OBJECT
 public:
  explicit FieldPresentation(QObject* parent = nullptr) : QIdentityProxyModel(parent) {}

  void setTicks(const QStringList& fields) { ticks_ = fields; refresh(); }
  void setDates(const QStringList& fields) { dates_ = fields; refresh(); }
  void setEuro(const QString& field, int decimals) { euro_.insert(field, decimals); refresh(); }
  void setOutcome(const QString& field) { outcome_ = field; refresh(); }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QString field(const QModelIndex& index) const;
  void refresh();

  QStringList ticks_, dates_;
  QHash<QString, int> euro_;
  QString outcome_;
  bool readOnly_ = false;
};

// Insert adds a row, Ctrl+Delete deletes the current one, on a list.
class GridKeys : public QObject {
  Q_OBJECT
 public:
  GridKeys(QTableView* view, std::function<void()> add, std::function<void()> remove);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> add_, remove_;
};

}  // namespace pelorin
