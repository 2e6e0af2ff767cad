// The transmissions dialog: it drives the service, its lists look as the program's other
// grids, and its bar moves while a large file is written.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <set>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/gui/TdlgCreaXML.h"
#include "support/TestArchive.h"
#include "support/TwoTransmissions.h"

using pelorin::test::TestArchive;

namespace {

using pelorin::test::TransmissionListsOnBoth;

// Runs once per archive kind of the instantiation below; the fixture's archive supplies the
// transmissions the dialog lists.
TEST_P(TransmissionListsOnBoth, DialogWritesTheSelectedTransmissionsFile) {
  pelorin::TdlgCreaXML dialog(t.context());
  EXPECT_EQ(dialog.windowTitle(), "Creazione file di risposta XML");
  QAction* createXml = nullptr;
  // Found by caption; with several matches the last one wins, and the assert stops the test when
  // none matches.
  for (QAction* a : dialog.findChildren<QAction*>())
    if (a->text() == "Crea file XML") createXml = a;
  ASSERT_NE(createXml, nullptr);

  createXml->trigger();  // the oldest transmission is selected
  const QString zip = QDir(t.context().paths.trasmissioni()).filePath("H501_0001.zip");
  EXPECT_TRUE(QFileInfo::exists(zip));
  // The full path written is stored back in ZIPFILE of transmission 3.
  EXPECT_EQ(t.value("select ZIPFILE from TRASM where ID_TRASM = 3").toString(), zip);
  EXPECT_TRUE(t.messages.lastText().startsWith("Creazione file terminata in: " + zip));
  // The grids and the action are disabled while writing, as the progress test checks; all must be
  // enabled again when done.
  for (QTableView* grid : dialog.findChildren<QTableView*>()) EXPECT_TRUE(grid->isEnabled());
  EXPECT_TRUE(createXml->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Archives, TransmissionListsOnBoth, pelorin::test::archiveKinds(),
                         pelorin::test::archiveKindName);

}  // namespace

namespace {

// Rows as tall as in the other lists of the program, every heading shown whole.
TEST_P(TransmissionListsOnBoth, ListsHaveTheRowsAndWholeHeadingsOfTheOtherGrids) {
  pelorin::TdlgCreaXML dialog(t.context());
  // One pass of the event loop lets the layout set row heights and section sizes before they are
  // read.
  dialog.show();
  QCoreApplication::processEvents();
  // With PELORIN_GRAB set to a path, a picture of the dialog is saved there.
  if (!qEnvironmentVariableIsEmpty("PELORIN_GRAB")) dialog.grab().save(qEnvironmentVariable("PELORIN_GRAB"));
  const auto grids = dialog.findChildren<QTableView*>();
  ASSERT_EQ(grids.size(), 2);
  for (QTableView* grid : grids) {
    ASSERT_GT(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->rowHeight(0), 22);
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
      if (header->isSectionHidden(c)) continue;
      // A section at least as wide as its hint shows its heading whole; a failure names the
      // heading.
      EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
          << grid->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
  }
}

}  // namespace

namespace {

// A large transmission's file written from the dialog: the bar and its text follow the
// documents, then the zip; the loop keeps turning and the dialog cannot be left.
TEST(TransmissionDialogProgress, TheBarMovesAndTheDialogStaysWhileALargeFileIsWritten) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  // 200 attachments of 32 KiB, about 6.25 MiB in all, so the writing spans many ticks of the timer
  // below.
  constexpr int kDocuments = 200;
  // The fixed seed keeps the archive the same between runs; random bytes do not shrink when
  // zipped, so compression does real work.
  QRandomGenerator random(5);
  pelorin::ArchiveTransaction filling(t.db());
  ASSERT_TRUE(filling.begin());
  t.exec("insert into PACCHETTI (ID_PACCHETTO, DOC_PERIODO_RIF) values (1, '01/2024')");
  t.exec("insert into TRASM (ID_TRASM, DATA, DESCRIZIONE, SERIALE) values (1, '2024-01-01', 'a', 1)");
  for (int id = 1; id <= kDocuments; ++id) {
    // Zero-padded to nine digits: id 7 gives "000000007".
    const QString protocol = QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0'));
    t.exec("insert into ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO) values (?, 1, ?, 'DI')",
           {id, protocol});
    t.exec("insert into TRASM_DETAIL (ID_TRASM, ID_ORVEL, PROTOCOLLO) values (1, ?, ?)", {id, protocol});
    QByteArray bytes(32 * 1024, Qt::Uninitialized);
    // Fills bytes.size()/4 = 8192 words of 32 bits, which covers every byte of the buffer.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    t.exec(
        "insert into ESITOFAB (ID_ORVEL, FOGLIO, NUMERO, ALLEGATO, TIPO_ALLEGATO) values (?, '1', '2', ?, "
        "'PDF')",
        {id, bytes});
  }
  ASSERT_EQ(filling.commit(), pelorin::ArchiveWrite::Done);

  pelorin::TdlgCreaXML dialog(t.context());
  dialog.show();
  int finished = 0;
  // Counts finished signals; the reject and close tried during the work must leave it at 0.
  QObject::connect(&dialog, &QDialog::finished, [&finished] { ++finished; });
  QAction* createXml = nullptr;
  for (QAction* a : dialog.findChildren<QAction*>())
    if (a->text() == "Crea file XML") createXml = a;
  auto* bar = dialog.findChild<QProgressBar*>("ProgressBar1");
  auto* text = dialog.findChild<QLabel*>("lblProgress");
  ASSERT_TRUE(createXml && bar && text);

  // Each value keeps the maximum of its moment, which tells the per-document phase (maximum 200)
  // from the percent phase (maximum 100).
  std::vector<std::pair<int, int>> values;  // value, maximum
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { values.emplace_back(v, bar->maximum()); });
  std::set<QString> textsSeen;
  bool actionOffered = false;
  QTimer timer;
  // Fires only if the event loop turns during the work; a disabled action means writing is under
  // way.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (createXml->isEnabled()) return;  // not at work
    // Only the first two words are kept, such as "Elaborazione di", so the changing counts after
    // them add no entries.
    textsSeen.insert(text->text().section(' ', 0, 1));
    actionOffered = actionOffered || dialog.findChild<QTableView*>()->isEnabled();
    dialog.reject();
    dialog.close();
  });
  timer.start(1);
  // Returns only once the file is written, so the timer's ticks come from event processing inside
  // this call.
  createXml->trigger();
  timer.stop();

  EXPECT_TRUE(QFileInfo::exists(QDir(t.context().paths.trasmissioni()).filePath("H501_0001.zip")));
  EXPECT_TRUE(t.messages.lastText().startsWith("Creazione file terminata in: "));
  EXPECT_TRUE(textsSeen.count("Elaborazione di")) << textsSeen.size();
  EXPECT_TRUE(textsSeen.count("Compressione di")) << textsSeen.size();
  EXPECT_FALSE(actionOffered);
  EXPECT_EQ(finished, 0);
  std::vector<int> documents;
  std::vector<int> percents;
  for (const auto& [value, maximum] : values) {
    // Zeros are resets and are dropped; exactly 200 values remain, one per document, in rising
    // order.
    if (maximum == kDocuments && value > 0) documents.push_back(value);
    if (maximum == 100) percents.push_back(value);
  }
  EXPECT_EQ(documents.size(), size_t(kDocuments));
  EXPECT_TRUE(std::is_sorted(documents.begin(), documents.end()));
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  // At least 10 values strictly between 0 and 100 show the bar moving during compression, not only
  // at its ends.
  EXPECT_GE(std::count_if(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }), 10);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(createXml->isEnabled());
}

}  // namespace
