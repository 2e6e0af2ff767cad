/*
 * toggleSendMark runs one Toggle, which owns an archive transaction on ctx.db for that single
 * call. run begins the transaction with an immediate lock and has HeldRow hold the ORVEL row
 * against the record the list showed. It refuses when no outcome was entered, then writes the
 * flipped DA_INVIARE and commits. Each refusal or failure goes through told, which rolls back
 * before reporting. Commit results that are neither Done nor NotDone are only warned about and
 * still return Toggled.
 */
#include "desk/core/review/SendMark.h"

#include <QStringList>
#include <optional>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/HeldRow.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/review/OutcomeRules.h"

namespace pelorin {

namespace {

// The button's caption with its quotes, put into messages that ask the user to press it again.
const QString kToggle = QStringLiteral("\"Invia/Non inviare\"");

// Shown when the hold finds the row differing from the shown record; %1 is the protocol, %2 the
// button caption.
QString changedText(const QString& protocol) {
  return QStringLiteral(
             "L'indicazione di invio del documento %1 non è stata cambiata: nel frattempo un altro utente ha "
             "modificato il documento.\rL'elenco mostra ora il documento com'è nell'archivio: se serve "
             "ancora, premere di nuovo %2.")
      .arg(protocol, kToggle);
}

// Shown when the row no longer exists; it takes only the protocol, since pressing again has no row
// to act on.
QString goneText(const QString& protocol) {
  return QStringLiteral(
             "L'indicazione di invio del documento %1 non è stata cambiata: nel frattempo un altro utente ha "
             "eliminato il documento dall'archivio.\rL'elenco mostra ora i documenti come sono "
             "nell'archivio.")
      .arg(protocol);
}

// Meant for one toggle: the transaction is built on ctx.db at construction but begins only in run.
class Toggle {
 public:
  // protocol_ is read once from the shown record's PROTOCOLLO and used only in messages.
  Toggle(DeskContext& ctx, qint64 id, const QSqlRecord& shown)
      : ctx_(ctx),
        id_(id),
        shown_(shown),
        protocol_(shown.value(QStringLiteral("PROTOCOLLO")).toString()),
        transaction_(ctx.db) {}

  SendMarkToggle run();

 private:
  // The document held as shown, or why not, told.
  std::optional<SendMarkToggle> refusedHold();
  // Rolls back, reports the text as an error when a message sink exists, and returns result. Its
  // return type lets refusedHold hand it back wrapped in an optional.
  SendMarkToggle told(const QString& text, SendMarkToggle result = SendMarkToggle::NotToggled) {
    transaction_.rollback();
    if (ctx_.messages) ctx_.messages->error(text);
    return result;
  }
  void warn(const QString& text) {
    if (ctx_.messages) ctx_.messages->warning(text);
  }

  DeskContext& ctx_;
  qint64 id_;
  QSqlRecord shown_;
  QString protocol_;
  ArchiveTransaction transaction_;
};

// The field names of shown_ tell HeldRow which columns to compare. nullopt (AsRead) lets run go
// on; every other outcome is already rolled back and reported.
std::optional<SendMarkToggle> Toggle::refusedHold() {
  QStringList fields;
  for (int i = 0; i < shown_.count(); ++i) fields << shown_.fieldName(i);
  HeldRow document(ctx_.db, QStringLiteral("ORVEL"), QStringLiteral("ID_ORVEL"), fields);
  document.shown(id_, shown_);
  switch (document.hold(HeldRow::Wait::Bounded)) {
    case HeldRow::Found::AsRead: return std::nullopt;
    // A row held by another writer is logged as well as reported, and counts as NotToggled.
    case HeldRow::Found::HeldByAnother:
      logArchiveError(document.error(), QStringLiteral("Invia/Non inviare"));
      return told(documentInUseText(protocol_));
    case HeldRow::Found::Changed: return told(changedText(protocol_), SendMarkToggle::ChangedMeanwhile);
    case HeldRow::Found::Gone: return told(goneText(protocol_), SendMarkToggle::Gone);
    // Failed leaves the switch and falls through to the generic archive failure message.
    case HeldRow::Found::Failed: break;
  }
  return told(archiveFailureMessage(document.error()));
}

SendMarkToggle Toggle::run() {
  // On the file the archive is taken for writing at once: the row is then read and written
  // with no other program's write between.
  if (!transaction_.begin(ArchiveTransaction::Lock::Immediate))
    return told(archiveFailureMessage(transaction_.error()));
  // The hold runs inside the transaction already begun, so the comparison and the write see the
  // same row.
  if (const std::optional<SendMarkToggle> refused = refusedHold()) return *refused;
  // The outcome is read from shown_, not from the archive. An empty one is only informational, so
  // it rolls back here instead of going through told's error.
  if (shown_.value(QStringLiteral("ESITOCONTROLLO")).toString().isEmpty()) {
    transaction_.rollback();
    if (ctx_.messages) ctx_.messages->information(QStringLiteral("Nessun esito inserito per questa voce"));
    return SendMarkToggle::NotToggled;
  }
  ArchiveQuery write(ctx_.db);
  write.prepare(QStringLiteral("update ORVEL set DA_INVIARE = :v where (ID_ORVEL = :id)"));
  // "S" becomes "N"; anything else, including "N", empty or NULL, becomes "S".
  write.bindValue(QStringLiteral(":v"),
                  shown_.value(QStringLiteral("DA_INVIARE")).toString() == QLatin1String("S")
                      ? QStringLiteral("N")
                      : QStringLiteral("S"));
  write.bindValue(QStringLiteral(":id"), id_);
  if (!write.exec()) return told(archiveFailureMessage(write.lastError()));
  switch (transaction_.commit({QStringLiteral("ORVEL"), QStringLiteral("ID_ORVEL"), id_})) {
    case ArchiveWrite::Done: break;
    // Both uncertain endings still return Toggled: the row was written, only its durability is in
    // question, and the user is told how to redo it.
    case ArchiveWrite::DiskUnconfirmed:
      warn(diskUnconfirmedText(
          ctx_.db,
          QStringLiteral("L'indicazione di invio del documento %1 è stata registrata nell'archivio")
              .arg(protocol_),
          QStringLiteral(
              "Se dopo un'interruzione di corrente l'indicazione non fosse quella scelta, cambiarla "
              "di nuovo con %1")
              .arg(kToggle)));
      break;
    case ArchiveWrite::Unknown:
      warn(writeUnknownText(
          transaction_.error(),
          QStringLiteral("l'indicazione di invio scelta per il documento %1").arg(protocol_),
          QStringLiteral("Più tardi, se l'indicazione non fosse quella scelta, cambiarla di nuovo con %1")
              .arg(kToggle)));
      break;
    // A refused commit is reported as an error through told, which also rolls back.
    case ArchiveWrite::NotDone: return told(archiveFailureMessage(transaction_.error()));
  }
  return SendMarkToggle::Toggled;
}

}  // namespace

SendMarkToggle toggleSendMark(DeskContext& ctx, qint64 id, const QSqlRecord& shown) {
  return Toggle(ctx, id, shown).run();
}

}  // namespace pelorin
