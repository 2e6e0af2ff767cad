#include "desk/gui/ItalianLocale.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTranslator>

namespace pelorin {

namespace {

// Texts of Qt's windows that its Italian translation does not carry. Asked after
// that translation, so it wins wherever it has the text.
class MissingQtTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    if (qstrcmp(source, "Folder") == 0 || qstrcmp(source, "File Folder") == 0)
      return QStringLiteral("Cartella");
    if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Unità");
    return {};
  }
};

// Qt's file list writes sizes and dates in the system's locale: the chooser's views
// show them in the program's own.
class FileListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    QModelIndex at = index;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(at.model()))
      at = proxy->mapToSource(at);
    const auto* files = qobject_cast<const QFileSystemModel*>(at.model());
    if (!files) return;
    if (at.column() == 1 && !files->isDir(at)) option->text = QLocale().formattedDataSize(files->size(at));
    if (at.column() == 3) option->text = QLocale().toString(files->lastModified(at), QLocale::ShortFormat);
  }
};

// Gives every file chooser the delegate before it is first shown.
class FileDialogWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish) {
      // A system chooser has no views (no delegate) and is left as it is.
      auto* dialog = qobject_cast<QFileDialog*>(watched);
      if (dialog && dialog->itemDelegate() && !dynamic_cast<FileListDelegate*>(dialog->itemDelegate()))
        dialog->setItemDelegate(new FileListDelegate(dialog));
    }
    return false;
  }
};

}  // namespace

void useItalianLocale(QApplication& app) {
  const QLocale italian(QLocale::Italian, QLocale::Italy);
  QLocale::setDefault(italian);
  QApplication::installTranslator(new MissingQtTexts(&app));
  auto* qtTexts = new QTranslator(&app);
  if (qtTexts->load(italian, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(qtTexts);
  app.installEventFilter(new FileDialogWatch(&app));
}

}  // namespace pelorin
