#pragma once
// The mark a restore onto the server leaves in the archive, changed in the very transaction
// that replaces the rows: the one row of the server's own table RIPRISTINO (SchemaScript.h),
// new at each restore. A desk reads it when it connects and again each time the layer
// connects it again (Archive.h): a desk whose session ended, and its hold on the archive with
// it, so learns whether another desk restored the archive meanwhile, before anything of its
// next action runs. Which marks a connection takes for its archive's own is its state
// (ConnectionState.h).
//
// Only the program writes there: nothing an administrator's tools do to the archive's tables
// (a comment, a new index) is taken for a restore. An archive made before the table reads as
// one never restored (an empty mark) and keeps working; the install tool adds the table
// (PelorinMakeArchive --servizio), and a restore onto such an archive makes it inside its own
// transaction where the install tool's role would, the owner of the archive's tables or one
// of its members: the table then belongs to that owner and every desk's role may read and
// write it as it may the archive's tables (ServerSchema.h). A restore by any other role is
// refused before it starts, with the install tool's step (restoreMarkToolStep).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace pelorin {

// The archive's mark as the server holds it now (inside a transaction, as that sees it);
// empty before the first restore, or without the table.
QSqlError readRestoreMark(const QSqlDatabase& db, QString* mark);
// Whether `db`'s connection found, since it was made, that another desk restored the archive
// (ConnectionState.h): what its work wrote before went with the restore.
bool restoredByAnother(const QSqlDatabase& db);

// A new mark, inside the replace's transaction (the table made first where it is missing): it
// goes or stays with the replace. The new mark in `mark`.
QSqlError changeRestoreMark(const QSqlDatabase& db, QString* mark);

// The step that gives an archive its mark's table, and every role of the archive its rights
// on it: the install tool run as `owner` (the owner of the archive's tables; unnamed when
// empty) on the service of `db`, then the restore again. A sentence of its own.
QString restoreMarkToolStep(const QSqlDatabase& db, const QString& owner = {});

}  // namespace pelorin
