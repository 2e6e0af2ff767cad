// The data module's start and end without an archive.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "desk/core/frame/DataModule.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"
#include "support/TestApp.h"

using pelorin::test::RecordingMessages;

TEST(DataModule, MissingArchiveIsReportedAndSettingsAreStillWrittenAtTheEnd) {
  pelorin::test::ensureApplication();
  QTemporaryDir dir;
  RecordingMessages messages;
  pelorin::test::RecordingShell shell;
  {
    pelorin::DataModule dm(dir.path(), messages, shell);
    EXPECT_FALSE(dm.start());
    EXPECT_TRUE(dm.settings().primaEsecuzione);
    dm.settings().primaEsecuzione = false;
    dm.end();
  }
  ASSERT_EQ(messages.boxes().size(), 1);
  EXPECT_EQ(messages.boxes()[0].kind, RecordingMessages::Kind::Error);
  EXPECT_TRUE(messages.boxes()[0].text.startsWith("Archivio dei dati non trovato:\r"));
  EXPECT_FALSE(QFile::exists(dir.filePath("dati/archivio.db")));
  QFile ini(dir.filePath("PELORIN.INI"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("\r\nPRIMAESECUZIONE=FALSE\r\n"));
}
