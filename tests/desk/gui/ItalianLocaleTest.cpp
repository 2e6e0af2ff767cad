// The program speaks Italian on a system whose locale is not Italian: this test
// program runs under LC_ALL=C.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "desk/gui/ItalianLocale.h"

TEST(ItalianLocale, QtsOwnWindowsSpeakItalianUnderTheCLocale) {
  // If the system were already Italian, the Italian results below would come for free and prove
  // nothing.
  ASSERT_NE(QLocale::system().language(), QLocale::Italian);
  pelorin::useItalianLocale(*qApp);

  EXPECT_EQ(QLocale().name().toStdString(), "it_IT");
  EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), QLocale::LongFormat).toStdString(),
            "lunedì 14 dicembre 2026");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Cerca in:");

  // Qt's own file chooser, never shown: its detailed list as the user would read it.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("FORNITURE"));
  QFile file(dir.filePath("PELORIN.ZIP"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(3000, 'x'));
  file.close();
  QFileDialog dialog(nullptr, QStringLiteral("Ripristino"), dir.path());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* files = dialog.findChild<QFileSystemModel*>();
  ASSERT_NE(files, nullptr);
  dialog.setDirectory(dir.path());
  dialog.ensurePolished();
  auto* details = dialog.findChild<QTreeView*>();
  ASSERT_NE(details, nullptr);
  const QModelIndex root = files->index(dir.path());
  // QFileSystemModel fills its rows asynchronously, so the test waits up to 5 seconds for the
  // folder and the file to appear.
  ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(root) == 2; }, 5000));
  files->sort(0);

  // Returns the text the view would paint for a cell. Columns in QFileSystemModel: 1 size, 2 type,
  // 3 date modified. After sort(0) the folder comes first as row 0.
  const auto shown = [&](int row, int column) {
    const QModelIndex index = files->index(row, column, root);
    QStyleOptionViewItem option;
    option.initFrom(details);
    auto* delegate = static_cast<QStyledItemDelegate*>(details->itemDelegateForIndex(index));
    // What the view paints: the delegate's text for the cell.
    struct Peek : QStyledItemDelegate {
      static QString text(QStyledItemDelegate* d, QStyleOptionViewItem o, const QModelIndex& i) {
        (d->*(&Peek::initStyleOption))(&o, i);
        return o.text;
      }
    };
    return Peek::text(delegate, option, index).toStdString();
  };
  const QDateTime modified = QFileInfo(dir.filePath("PELORIN.ZIP")).lastModified();
  EXPECT_EQ(shown(0, 2), "Cartella");
  // 3000 bytes / 1024 = 2.93 KiB, written with the Italian decimal comma.
  EXPECT_EQ(shown(1, 1), "2,93 KiB");
  EXPECT_EQ(shown(1, 3), modified.toString("dd/MM/yy HH:mm").toStdString());
}
