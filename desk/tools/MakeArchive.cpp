// Install-time tool: makes the empty archive with its municipality register.
//   PelorinMakeArchive <archive file> <municipality list (csv)>
// The archive is written under a temporary name and renamed at the end, so a
// failure leaves nothing behind; an existing archive is never touched.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <cstdio>

#include "desk/core/archive/SchemaScript.h"
#include "desk/core/frame/ComuniList.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "uso: PelorinMakeArchive <archivio> <elenco comuni csv>\n");
    return 2;
  }
  const QString archive = args[1];
  if (QFileInfo::exists(archive)) {
    std::fprintf(stderr, "L'archivio %s esiste già: non viene toccato.\n", qPrintable(archive));
    return 0;
  }
  const QString work = archive + QStringLiteral(".nuovo");
  QFile::remove(work);
  pelorin::Outcome result = pelorin::createArchiveFile(work);
  int rows = 0;
  if (result) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
      db.setDatabaseName(work);
      result = db.open() ? pelorin::fillComuni(db, args[2], &rows)
                         : pelorin::Outcome::failure(QStringLiteral("Impossibile aprire %1").arg(work));
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
  }
  if (result && !QFile::rename(work, archive))
    result = pelorin::Outcome::failure(QStringLiteral("Impossibile creare %1").arg(archive));
  if (!result) {
    QFile::remove(work);
    std::fprintf(stderr, "%s\n", qPrintable(result.message));
    return 1;
  }
  std::printf("Archivio creato: %s (%d comuni)\n", qPrintable(archive), rows);
  return 0;
}
