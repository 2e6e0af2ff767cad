// Errors of the zip library reach the user's message lines in Italian.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/zip/SafeUnzip.h"
#include "desk/core/zip/ZipErrorText.h"
#include "desk/core/zip/ZipWriter.h"
#include "support/FileSizeLimit.h"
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
  // A fault the system caused is told by the system's reason alone, in Italian: no
  // heading of the library's own step before it. A step that writes says what to do, a
  // file too large for its disk sending the clerk to another disk only where they chose it.
  using pelorin::WrittenTo;
  const struct {
    int code;
    int system;
    WrittenTo where;
    QString expected;
  } cases[] = {
      {ZIP_ER_OPEN, ENOSPC, WrittenTo::ProgramFolder, "spazio su disco esaurito"},
      {ZIP_ER_READ, EIO, WrittenTo::ChosenPlace, "errore del disco"},
      {ZIP_ER_WRITE, ENOSPC, WrittenTo::ProgramFolder,
       "spazio su disco esaurito: liberare spazio sul disco e ripetere l'operazione"},
      {ZIP_ER_TMPOPEN, EACCES, WrittenTo::ProgramFolder, "permesso negato"},
      {ZIP_ER_CLOSE, EFBIG, WrittenTo::ProgramFolder,
       "il file supera la dimensione massima ammessa da questo disco: liberare spazio non serve, chiamare "
       "l'assistenza"},
      {ZIP_ER_RENAME, EFBIG, WrittenTo::ChosenPlace,
       "il file supera la dimensione massima ammessa da questo disco (su molte chiavette USB è di 4 GB): "
       "liberare spazio non serve, occorre salvare su un disco che accetti file più grandi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    zip_error_t e;
    zip_error_init(&e);
    zip_error_set(&e, c.code, c.system);
    EXPECT_EQ(pelorin::zipErrorText(&e, c.where).toStdString(), c.expected.toStdString());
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
             "Il file di salvataggio " +
             notZip + " non si può ripristinare (non è un file zip).")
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

// A zip too large for its disk: a clerk who chose the folder (a backup) is sent to
// another disk; a zip of the program's own (a transmission's) is not. Nothing is left.
TEST(ZipMessages, AZipTooLargeForItsDiskSendsToAnotherDiskOnlyWhereTheClerkChoseIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath("dati.bin");
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray noise(64 * 1024, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    f.write(noise);
  }
  const QString zip = dir.filePath("z.zip");
  for (const auto where : {pelorin::WrittenTo::ChosenPlace, pelorin::WrittenTo::ProgramFolder}) {
    SCOPED_TRACE(int(where));
    pelorin::ZipWriter writer(zip, where);
    writer.addFile(source, "dati.bin");
    QString why;
    {
      const pelorin::test::FileSizeLimit limit(8 * 1024);
      ASSERT_TRUE(limit.ok());
      EXPECT_FALSE(writer.write(&why));
    }
    EXPECT_EQ(why.toStdString(),
              ("Impossibile salvare il file " + zip + ": " + pelorin::fileWriteErrorText(EFBIG, where) + ".")
                  .toStdString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dati.bin"});
  }
}
