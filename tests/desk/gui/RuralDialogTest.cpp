/*
 * Exercises the rural buildings dialog once for each archive kind. Three small CP1252 files are
 * supplied through a replaced file chooser, read by clicking the side-bar items, and shown in the
 * parcels and subjects grids. The test then checks the message for a file read twice, that
 * printing sends the subject sheet to the shell, and that closing drops the grid models so the
 * next showing reads the tables again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

#include "common/Cp1252.h"
#include "desk/core/rural/SubjectSheet.h"
#include "desk/gui/ListWidgets.h"
#include "desk/gui/TdlgEdRurali.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

using test::TestArchive;

// Converting from UTF-8 to CP1252 turns each accented letter into a single byte. A failed open
// only records a test failure, and the path is still returned.
QString writeCp1252(const QString& path, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const std::string bytes = common::utf8ToCp1252(std::string_view(utf8.constData(), size_t(utf8.size())));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes.data(), qint64(bytes.size()));
  return path;
}

// Walks the header by visual position and maps each one to its logical column. Captions therefore
// come in on-screen order, and hidden columns are left out.
QStringList visibleCaptions(QTableView* grid) {
  QStringList captions;
  QHeaderView* h = grid->horizontalHeader();
  for (int v = 0; v < h->count(); ++v) {
    const int c = h->logicalIndex(v);
    if (!grid->isColumnHidden(c)) captions << grid->model()->headerData(c, Qt::Horizontal).toString();
  }
  return captions;
}

// An ASSERT inside a void helper ends only this helper, not the test, when the button is missing.
void click(QDialog& dialog, const char* name) {
  auto* b = dialog.findChild<QToolButton*>(QString::fromLatin1(name));
  ASSERT_TRUE(b) << name;
  b->click();
}

class RuralDialog : public ::testing::TestWithParam<ArchiveKind> {};

TEST_P(RuralDialog, FilesChosenFromTheSideBarFillTheListsAndTheSheetOpens) {
  TestArchive t(GetParam());
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(RURAL_SHEET_TEMPLATE), SubjectSheet::templatePath(t.context().paths)));
  const QString dir = t.programFolder();
  QMap<RuralKind, QString> chosen{
      {RuralKind::Ter, writeCp1252(dir + "/H501_2009.TER", "H501|x|12|T|1|0|5|00123|0|0002||2|1|20|30\r\n")},
      {RuralKind::Tit, writeCp1252(dir + "/H501_2009.TIT", "H501|x|7|P|12|T|10|T1|1|2|C|0\r\n")},
      {RuralKind::Sog,
       writeCp1252(dir + "/H501_2009.SOG", "H501|x|7|P|ROSSI|MARIO|1|05031950|H501|CF|à\r\n")}};

  TdlgEdRurali dialog(t.context());
  // Replaces the file dialog: each kind gets its path from the map, and a kind not in the map gets
  // an empty string.
  dialog.setFileChooser([&](RuralKind kind) { return chosen.value(kind); });
  EXPECT_EQ(dialog.windowTitle(),
            QString::fromUtf8("Gestione elenchi edifici che hanno perso caratteristica di ruralità"));
  dialog.show();
  EXPECT_EQ(visibleCaptions(dialog.parcelsGrid()),
            (QStringList{"Id. catastale", "progr.", "Foglio", "Numero", "Denom.", "Sub.", "Edif.", "Classe",
                         "Ettari", "Are", "Centiare"}));
  auto* bands = qobject_cast<BandedHeader*>(dialog.parcelsGrid()->horizontalHeader());
  ASSERT_TRUE(bands && bands->isVisible());
  // The first visible column belongs to the parcels band.
  EXPECT_EQ(bands->bandOf(bands->logicalIndex(0)), QStringLiteral("Elenco terreni"));
  EXPECT_EQ(visibleCaptions(dialog.subjectsGrid()),
            (QStringList{"Codice", "Tipo", "Denominazione", "Sesso", "Nascita", "Comune", "Info suppl."}));

  // Printing with no subject does nothing.
  click(dialog, "AdvGlowButton1");
  EXPECT_TRUE(t.messages.empty());
  EXPECT_TRUE(t.shell.opened.isEmpty());

  // Each item asks the chooser for its kind's file and reads it.
  click(dialog, "JvXPBar1Items0");
  click(dialog, "JvXPBar1Items1");
  click(dialog, "JvXPBar1Items2");
  EXPECT_TRUE(t.messages.empty()) << t.messages.lastText().toStdString();
  EXPECT_EQ(dialog.parcelsGrid()->model()->rowCount(), 1);
  ASSERT_EQ(dialog.subjectsGrid()->model()->rowCount(), 1);
  const QAbstractItemModel* subjects = dialog.subjectsGrid()->model();
  QStringList shown;
  for (int c = 0; c < subjects->columnCount(); ++c)
    if (!dialog.subjectsGrid()->isColumnHidden(c)) shown << subjects->index(0, c).data().toString();
  // The birth date is shown with slashes and the two name parts are joined, whichever columns hold
  // them.
  EXPECT_TRUE(shown.contains(QStringLiteral("05/03/1950")));
  EXPECT_TRUE(shown.contains(QStringLiteral("ROSSI MARIO")));

  click(dialog, "JvXPBar1Items0");  // the same file again
  EXPECT_EQ(t.messages.texts(), QStringList{QString::fromUtf8("Il file è stato già letto in precedenza")});
  EXPECT_EQ(dialog.parcelsGrid()->model()->rowCount(), 1);

  click(dialog, "AdvGlowButton1");
  EXPECT_EQ(t.shell.opened, QStringList{SubjectSheet::outputPath(t.context().paths)});
  // No override cursor is left once printing is done.
  EXPECT_TRUE(QApplication::overrideCursor() == nullptr);

  // Closing lets go of the lists; the next showing reads them again.
  dialog.reject();
  EXPECT_EQ(dialog.parcelsGrid()->model(), nullptr);
  // Emptying the table after closing proves that the next showing reads it again rather than
  // keeping the old rows.
  t.exec(QStringLiteral("DELETE FROM TER"));
  dialog.show();
  EXPECT_EQ(dialog.parcelsGrid()->model()->rowCount(), 0);
  dialog.reject();
}

// Runs the suite once per archive kind, each run named by archiveKindName.
INSTANTIATE_TEST_SUITE_P(Archives, RuralDialog, test::archiveKinds(), test::archiveKindName);

}  // namespace
}  // namespace pelorin
