// Errors of the zip library reach the user's message lines in Italian.

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <zip.h>

#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/zip/SafeUnzip.h"
#include "desk/core/zip/ZipErrorText.h"
#include "desk/core/zip/ZipWriter.h"
#include "support/TestArchive.h"

using pelorin::test::TestArchive;

namespace {

// libzip's own English text for a code.
QString englishText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  const QString text = QString::fromUtf8(zip_error_strerror(&e));
  zip_error_fini(&e);
  return text;
}

}  // namespace

TEST(ZipMessages, EveryLibraryErrorHasItsOwnItalianText) {
  QSet<QString> seen;
  for (int code = ZIP_ER_OK; code <= ZIP_ER_CANCELLED; ++code) {
    SCOPED_TRACE(code);
    zip_error_t e;
    zip_error_init(&e);
    zip_error_set(&e, code, 0);
    const QString text = pelorin::zipErrorText(&e);
    zip_error_fini(&e);
    EXPECT_NE(text, englishText(code).section(':', 0, 0));
    EXPECT_FALSE(text.contains("libreria zip") && code != ZIP_ER_INTERNAL) << text.toStdString();
    EXPECT_FALSE(seen.contains(text)) << text.toStdString();
    seen << text;
  }
  // The system's reason comes in Italian too.
  zip_error_t e;
  zip_error_init(&e);
  zip_error_set(&e, ZIP_ER_OPEN, ENOSPC);
  EXPECT_EQ(pelorin::zipErrorText(&e).toStdString(), "impossibile aprire il file: spazio su disco esaurito");
  zip_error_fini(&e);
  // A step that writes says what to do about it.
  for (const int code : {ZIP_ER_WRITE, ZIP_ER_TMPOPEN, ZIP_ER_CLOSE, ZIP_ER_RENAME}) {
    SCOPED_TRACE(code);
    zip_error_init(&e);
    zip_error_set(&e, code, ENOSPC);
    EXPECT_TRUE(pelorin::zipErrorText(&e).endsWith(": " + pelorin::fileWriteErrorText(ENOSPC)))
        << pelorin::zipErrorText(&e).toStdString();
    zip_error_fini(&e);
  }
}

TEST(ZipMessages, RestoreImportAndWritingNameTheFaultInItalian) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const QString notZip = t.programFolder() + "/salvato.zip";
  {
    QFile f(notZip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }

  t.archive().close();
  EXPECT_FALSE(
      pelorin::runRestore(pelorin::BackupSettings::forRestore(t.context().paths), notZip, t.messages));
  EXPECT_EQ(t.messages.lastText().toStdString(),
            ("Ripristino non eseguito: l'archivio corrente non è stato modificato.\r"
             "File di salvataggio " +
             notZip + ":\rnon è un file zip")
                .toStdString());

  const pelorin::Outcome unpacked = pelorin::SafeUnzip::extract(notZip, t.programFolder() + "/fornitura");
  EXPECT_EQ(unpacked.message.toStdString(),
            ("Impossibile aprire il file zip " + notZip + ": non è un file zip").toStdString());

  pelorin::ZipWriter writer(t.programFolder() + "/manca/risposta.zip");
  writer.addFile(notZip, "a.txt");
  QString why;
  EXPECT_FALSE(writer.write(&why));
  EXPECT_TRUE(why.startsWith("Impossibile salvare il file " + t.programFolder() + "/manca/risposta.zip: "))
      << why.toStdString();
  EXPECT_TRUE(why.endsWith(": file o cartella inesistente.")) << why.toStdString();
}
