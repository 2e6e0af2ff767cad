/*
 * Turns the structure scripts into archives. `createArchiveFile` reads the script (from a file, or
 * the built-in one), cuts it into statements with `splitSqlStatements`, and runs them in one
 * transaction through `applySchema` on a new file. `schemaIndexes` applies the built-in script to
 * a throwaway in-memory SQLite database and reads each table's index definitions back from it. The
 * table lists are fixed in code and kept apart from the scripts.
 */
#include "desk/core/archive/SchemaScript.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveFolderSync.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SideConnection.h"

namespace pelorin {

QStringList splitSqlStatements(const QString& script) {
  QStringList statements;
  QString current;
  QChar quote;  // the open quote character, null outside quotes
  for (qsizetype i = 0; i < script.size(); ++i) {
    const QChar c = script[i];
    // Inside quotes every character, ';' and "--" included, is kept. A doubled quote closes and at
    // once reopens the quote, so it stays text.
    if (!quote.isNull()) {
      current += c;
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
      while (i < script.size() && script[i] != u'\n') ++i;
      current += u'\n';
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
      current += c;
    } else if (c == u';') {
      // Only text that trims to nothing is dropped, so ";;" adds no empty statement.
      if (!current.trimmed().isEmpty()) statements << current.trimmed();
      current.clear();
    } else {
      current += c;
    }
  }
  // A last statement with no closing ';' is kept too.
  if (!current.trimmed().isEmpty()) statements << current.trimmed();
  return statements;
}

const QStringList& archiveTableNames() {
  static const QStringList names{
      QStringLiteral("COMUNI"),       QStringLiteral("PACCHETTI"), QStringLiteral("ORVEL"),
      QStringLiteral("UIU"),          QStringLiteral("DM"),        QStringLiteral("SC"),
      QStringLiteral("ESITOFAB"),     QStringLiteral("ESITOUIU"),  QStringLiteral("TRASM"),
      QStringLiteral("TRASM_DETAIL"), QStringLiteral("TER"),       QStringLiteral("TIT"),
      QStringLiteral("SOG")};
  return names;
}

QString restoreMarkTableName() { return QStringLiteral("RIPRISTINO"); }

namespace {
Outcome readScript(const QString& schemaFile, QString* script) {
  // An empty path stands for the built-in script.
  if (schemaFile.isEmpty()) {
    *script = archiveSchema();
    return Outcome::success();
  }
  QFile f(schemaFile);
  if (!f.open(QIODevice::ReadOnly))
    return Outcome::failure(
        QStringLiteral("Impossibile leggere la struttura dell'archivio: %1").arg(schemaFile));
  *script = QString::fromUtf8(f.readAll());
  return Outcome::success();
}
}  // namespace

Outcome applySchemaFile(QSqlDatabase& db, const QString& schemaFile) {
  QString script;
  if (const Outcome read = readScript(schemaFile, &script); !read) return read;
  return applySchema(db, script);
}

Outcome applySchema(QSqlDatabase& db, const QString& script, QSqlError* failedWith) {
  const QStringList statements = splitSqlStatements(script);
  const auto failed = [failedWith](const QSqlError& error) {
    if (failedWith) *failedWith = error;
    return Outcome::failure(
        QStringLiteral("Errore nella creazione dell'archivio: %1").arg(asSentences(archiveErrorText(error))));
  };
  ArchiveTransaction transaction(db);
  if (!transaction.begin()) return failed(transaction.error());
  {
    ArchiveQuery q(db);
    // The first statement that fails ends the run and returns its error; none of the later
    // statements are tried.
    for (const QString& s : statements)
      if (!q.exec(s)) return failed(q.lastError());
  }
  // Committed but not confirmed by the disk is made: a new file made at installation,
  // which a power cut would have the installer repeat anyway.
  if (transaction.commit() == ArchiveWrite::NotDone) return failed(transaction.error());
  return Outcome::success();
}

QList<SchemaIndex> schemaIndexes(const QString& table) {
  // SQLite itself reads the script, so every form of CREATE INDEX is understood.
  const SideConnection side(QStringLiteral(":memory:"), SideConnection::Mode::ReadWrite,
                            QLatin1String("schema"));
  QList<SchemaIndex> indexes;
  {
    QSqlDatabase db = side.db();
    // Any failure to open the in-memory database or to apply the script leaves the list empty.
    if (db.open() && applySchema(db, archiveSchema())) {
      ArchiveQuery q(db);
      q.prepare(
          QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
                         "AND tbl_name = ? COLLATE NOCASE ORDER BY rowid"));
      q.addBindValue(table);
      if (q.exec()) {
        while (q.next()) indexes.append({q.value(0).toString(), q.value(1).toString()});
      }
    }
    // The connection is closed and this copy of it let go inside the braces, before `side` ends.
    db.close();
  }
  return indexes;
}

Outcome createArchiveFile(const QString& archiveFile, const QString& schemaFile, QSqlError* failed) {
  // Checked before anything is opened, so an existing file is never written and never removed
  // below.
  if (QFileInfo::exists(archiveFile))
    return Outcome::failure(QStringLiteral("L'archivio %1 esiste già.").arg(archiveFile));
  Outcome result;
  {
    const SideConnection side(archiveFile, SideConnection::Mode::ReadWrite, QLatin1String("create"));
    QSqlDatabase db = side.db();
    if (const QSqlError notOpen = side.open(); notOpen.isValid()) {
      if (failed) *failed = notOpen;
      result = Outcome::failure(QStringLiteral("Impossibile creare l'archivio %1: %2")
                                    .arg(archiveFile, asSentences(archiveErrorText(notOpen))));
    } else if (const QSqlError error = makeCommitsDurable(db); error.isValid()) {
      if (failed) *failed = error;
      result = Outcome::failure(QStringLiteral("Impossibile creare l'archivio %1: %2")
                                    .arg(archiveFile, asSentences(archiveErrorText(error))));
      db.close();
    } else {
      QString script;
      result = readScript(schemaFile, &script);
      if (result) result = applySchema(db, script, failed);
      db.close();
    }
  }
  // Only reached for a file this call made, since an existing one returned earlier. Removed after
  // its connection has been closed.
  if (!result) QFile::remove(archiveFile);
  return result;
}

}  // namespace pelorin
