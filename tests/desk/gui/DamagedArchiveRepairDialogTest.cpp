// The menu's repair of an archive damaged as a whole: the repair dialog refuses to call
// the archive repaired and leads to the restore, as the start does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

#include "desk/core/frame/DataModule.h"
#include "desk/gui/TdlgRepairBox.h"
#include "support/DamagedArchives.h"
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
