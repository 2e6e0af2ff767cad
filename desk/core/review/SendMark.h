#pragma once
// "Invia/Non inviare": the document's mark for the next transmission turned over, written
// only on the document as the packages' list showed it (HeldRow): a document another user
// changed since, or is writing now, is told and never turned over blindly. The write runs in
// a transaction of its own, so that an answer the server never gave is found out as any
// commit's is.

#include <QSqlRecord>

namespace pelorin {

struct DeskContext;

enum class SendMarkToggle {
  Toggled,           // written (told when the disk did not confirm it, or nobody knows)
  ChangedMeanwhile,  // another user changed the document since the list showed it: told
  Gone,              // another user removed it: told
  NotToggled,        // nothing written, told why
};

// Turns over the mark of the document `id`, `shown` its row as the list shows it; every
// ending but a plain one is told through ctx.messages.
SendMarkToggle toggleSendMark(DeskContext& ctx, qint64 id, const QSqlRecord& shown);

}  // namespace pelorin
