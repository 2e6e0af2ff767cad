#pragma once
// The mark a restore onto the server leaves in the archive, changed in the very transaction
// that replaces the rows: the comment of the table PACCHETTI, new at each restore. A desk
// reads it when it connects and again each time the layer connects it again (Archive.h): a
// desk whose session ended, and its hold on the archive with it, so learns whether another
// desk restored the archive meanwhile, before anything of its next action runs.
//
// A comment is no structure: archives made before it carry none (read as an empty mark),
// and the tables and columns the start and the install check stay as they are. Changing it
// takes the tables' owner, the role that made them, as the archive's setup asks.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace pelorin {

// The archive's mark as the server holds it now (inside a transaction, as that sees it).
QSqlError readRestoreMark(const QSqlDatabase& db, QString* mark);
// A new mark, inside the replace's transaction: it goes or stays with the replace.
QSqlError changeRestoreMark(const QSqlDatabase& db);

// The marks the connection `db` takes for the archive it works on: the one read when it
// connected (knowRestoreMark replaces them), and a mark its own restore left. A restore whose
// commit got no answer leaves either the old mark or its own (alsoKnowRestoreMark).
void knowRestoreMark(const QSqlDatabase& db, const QString& mark);
void alsoKnowRestoreMark(const QSqlDatabase& db, const QString& mark);
bool restoreMarkKnown(const QSqlDatabase& db, const QString& mark);
void forgetRestoreMarks(const QSqlDatabase& db);

}  // namespace pelorin
