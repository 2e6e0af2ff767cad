// The menu's repair of an archive damaged as a whole: the repair dialog refuses to call
// the archive repaired and leads to the restore, as the start does. A repair that
// strands the archive stops there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>

#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/frame/DataModule.h"
#include "desk/gui/TdlgRepairBox.h"
#include "support/DamagedArchives.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

using pelorin::DataModule;
using pelorin::test::addSupply;
using pelorin::test::keptCopies;
using pelorin::test::readAll;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

// After the start's question answered No, "Riparazione archivi" of every table: an
// archive empty or unreadable as a whole is never rebuilt empty table by table and
// called repaired; the repair says what is wrong and offers the restore.
TEST(ArchiveDamage, MenuRepairOfAnArchiveDamagedAsAWholeSaysSoAndLeadsToTheRestore) {
  const struct {
    const char* name;
    void (*spoil)(const QString&);
    const char* line;
  } cases[] = {
      {"zero bytes", [](const QString& f) { ASSERT_TRUE(QFile(f).resize(0)); },
       "Tabella COMUNI: non riparata, l'archivio dei dati è danneggiato o vuoto (il file è vuoto (0 byte))."},
      {"replaced by a text file",
       [](const QString& f) {
         QFile file(f);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(QByteArray("Questo file non contiene un archivio.\r\n").repeated(200));
       },
       "Tabella COMUNI: non riparata, l'archivio dei dati è danneggiato o vuoto (il file non è un archivio "
       "di dati)."},
  };
  for (const auto& c : cases) {
    for (const bool restore : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (restore ? " / restore" : " / no restore"));
      TestArchive t;
      ASSERT_TRUE(t.ok()) << t.error().toStdString();
      addSupply(t);
      t.addDocuments(3);
      t.archive().close();
      const QString file = t.context().paths.archiveFile();
      c.spoil(file);
      const QByteArray damaged = readAll(file);
      DataModule dm(t.programFolder(), t.messages, t.shell);
      t.messages.answer(false);
      EXPECT_FALSE(dm.start());
      ASSERT_EQ(t.messages.boxes().size(), 1);
      const QString atStart = t.messages.lastText();

      // The menu's dialog: every table, then the answer to the restore's offer; a
      // restore page that opens is closed at once.
      QString log;
      QStringList dialogs;
      t.messages.answer(restore);
      auto* poll = new QTimer;
      QObject::connect(poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || dialogs.contains(modal->objectName())) return;
        dialogs << modal->objectName();
        if (auto* repair = qobject_cast<pelorin::TdlgRepairBox*>(modal)) {
          repair->IncAllBtnClick();
          repair->btnRepairClick();
          log = repair->log()->toPlainText();
          if (repair->isVisible()) repair->close();
        } else {
          modal->close();
        }
      });
      poll->start(10);
      pelorin::showTableRepair(dm, nullptr);
      delete poll;

      EXPECT_EQ(log, QString("\n") + QString::fromUtf8(c.line));
      EXPECT_FALSE(log.contains("Riparata")) << log.toStdString();
      EXPECT_EQ(dialogs,
                restore ? QStringList({"dlgRepairBox", "dlgBckRstBox"}) : QStringList{"dlgRepairBox"});
      // The question is the start's: what is wrong, the same copy kept, the restore offered.
      ASSERT_GE(t.messages.boxes().size(), 2) << t.messages.texts().join("|").toStdString();
      const RecordingMessages::Box offer = t.messages.boxes()[1];
      EXPECT_EQ(offer.kind, RecordingMessages::Kind::Question);
      EXPECT_EQ(offer.text, atStart);
      EXPECT_EQ(offer.byDefault, pelorin::Messages::Default::Yes);
      for (const QString& text : t.messages.texts())
        EXPECT_FALSE(text.contains("Riparata")) << text.toStdString();
      EXPECT_EQ(keptCopies(t).size(), 1);
      EXPECT_EQ(readAll(file), damaged);
      dm.end();
    }
  }
}

// The menu's repair whose swap leaves the archive without its side file: the clerk
// reads where it lies and what to do, no table after it is repaired, and nothing
// connects the archive again in this run, the menu's next repair included.
TEST(ArchiveDamage, AMenuRepairThatStrandsTheArchiveStopsThereAndNothingOpensItAgain) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(600, 3);
  const int page = t.value(
                        "SELECT pageno FROM dbstat WHERE name='ORVEL' AND pagetype='leaf' ORDER BY pageno "
                        "LIMIT 1 OFFSET 3")
                       .toInt();
  ASSERT_GT(page, 0);
  t.archive().close();
  const QString file = t.context().paths.archiveFile();
  DataModule dm(t.programFolder(), t.messages, t.shell);
  ASSERT_TRUE(dm.start()) << t.messages.texts().join("|").toStdString();

  QString log;
  QStringList dialogs;
  pelorin::test::DiskSteps steps(t.programFolder());
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || dialogs.contains(modal->objectName())) return;
    dialogs << modal->objectName();
    auto* repair = qobject_cast<pelorin::TdlgRepairBox*>(modal);
    if (!repair) {
      modal->close();
      return;
    }
    // Damaged while disconnected, with a side file the swap carries.
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
      f.write(QByteArray(4096, '\xA5'));
    }
    QFile shm(file + "-shm");
    ASSERT_TRUE(shm.open(QIODevice::WriteOnly));
    shm.write("memoria condivisa");
    shm.close();
    steps.afterStep = [&](pelorin::disk::Step step, const QString& path) {
      if (step != pelorin::disk::Step::Rename || !path.endsWith("archivio.db-shm")) return;
      steps.failStep(pelorin::disk::Step::Rename, EIO, "riparazione");
      steps.failStep(pelorin::disk::Step::Rename, EACCES, "-shm");
    };
    repair->IncAllBtnClick();
    repair->btnRepairClick();
    log = repair->log()->toPlainText();
    repair->close();
  });
  poll->start(10);
  pelorin::showTableRepair(dm, nullptr);
  delete poll;

  EXPECT_EQ(dialogs, QStringList{"dlgRepairBox"});
  // ORVEL's line is the last: the tables after it were not touched.
  const QStringList lines = log.split(u'\n');
  const qsizetype orvel = lines.indexOf("Tabella ORVEL: Errore durante la riparazione.");
  ASSERT_GE(orvel, 0) << log.toStdString();
  EXPECT_TRUE(lines.mid(orvel).filter(QRegularExpression("^Tabella ")).size() == 1) << log.toStdString();
  ASSERT_EQ(t.messages.boxes().size(), 1) << t.messages.texts().join("|").toStdString();
  EXPECT_EQ(t.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
  EXPECT_TRUE(t.messages.lastText().endsWith(pelorin::strandedText(file)))
      << t.messages.lastText().toStdString();
  EXPECT_FALSE(dm.archive().isOpen());

  // The menu's next repair opens no dialog and says why.
  t.messages.clear();
  dialogs.clear();
  pelorin::showTableRepair(dm, nullptr);
  EXPECT_EQ(t.messages.texts(),
            QStringList{QString::fromUtf8("Riparazione non eseguita.\r") + pelorin::strandedText(file)});
  EXPECT_FALSE(dm.archive().isOpen());
  dm.end();
}
