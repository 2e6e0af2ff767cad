#pragma once
// The check outcome of one ORVEL document, entered in the outcome dialog inside one
// transaction: everything changed there (the document's outcome, its send mark and
// its building and unit incoherence rows) is kept by "Salva" and undone by a cancel.
// On the server that transaction can be lost with its connection while the clerk types
// (the server restarted, the network dropped it): the clerk's work, still in the dialog,
// is written again at "Salva" in one short transaction of its own (saveAgain).

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ServerCommitCheck.h"
#include "desk/core/review/Attachments.h"
#include "desk/core/review/ReferenceList.h"

namespace pelorin {

class Messages;

// The values of the document row that the dialog edits.
struct CheckOutcome {
  qint64 idOrvel = 0;
  QString protocollo;
  QString esito;         // "", "DC", "DI", "AI"
  QString tipoCoerenza;  // "", "C", "D"
  QString daInviare;     // "S" marked for the next transmission
  QString dataInvio;     // stored form, read only
};

// Which group of the dialog the outcome enables; disabling keeps what a group holds.
struct OutcomeGroups {
  bool coherent = false;    // "Dichiarazione Coerente"
  bool incoherent = false;  // "Dichiarazione Incoerente"
};
OutcomeGroups outcomeGroups(const QString& esito);

// The outcome codes in the order the dialog and the legend show them, and their texts.
const QStringList& outcomeCodes();
QString outcomeLabel(const QString& esito);

// The one problem that keeps the dialog open, or empty.
QString outcomeProblem(const CheckOutcome& outcome, int buildingRows, int unitRows);

// "Salva": reports the problem if there is one, then (in every case) offers to mark
// the document for the next transmission when it is not marked. True when the
// dialog may close with OK.
bool confirmSave(CheckOutcome& outcome, int buildingRows, int unitRows, Messages& messages);

// The clerk's text when a write of the document meets it held by another user (on the
// server: the wait for its row ran out), nothing written.
QString documentInUseText(const QString& protocollo);

// The question asked before the dialog closes other than by "Salva".
bool confirmCancel(Messages& messages);
// The question asked by "Elimina".
bool confirmDeleteRow(Messages& messages);

enum class IncoherenceKind { Building, Unit };  // ESITOFAB, ESITOUIU

struct IncoherenceRow {
  qint64 id = 0;  // 0 until stored
  CadastralRef ref;
  QString sopralluogo = QStringLiteral("N");
  QDate ultimazLavori;  // null when not given
  Attachment allegato;
  // units only
  QString flagConsistenza = QStringLiteral("N");
  QString flagDestinazione = QStringLiteral("N");
  QString flagClassamento = QStringLiteral("N");
  QString flagPlanimetria = QStringLiteral("N");
};

// An incoherence row as a list or a statement holds it (the table's fields, any case).
IncoherenceRow incoherenceRow(IncoherenceKind kind, const QSqlRecord& record);

QString incoherenceTable(IncoherenceKind kind);
QString incoherenceKey(IncoherenceKind kind);
// The values a row added in place starts with: those an editor starts from.
QList<QPair<QString, QVariant>> incoherenceDefaults(IncoherenceKind kind);
// Sets `list` to the incoherences of one kind of the document `idOrvel` (select() reads them).
void listIncoherences(ArchiveListModel& list, IncoherenceKind kind, qint64 idOrvel);

class OutcomeSession {
 public:
  explicit OutcomeSession(const QSqlDatabase& db) : db_(db), transaction_(db) {}
  ~OutcomeSession();  // rolls back what was neither committed nor rolled back
  OutcomeSession(const OutcomeSession&) = delete;
  OutcomeSession& operator=(const OutcomeSession&) = delete;

  // Starts the transaction and reads the document and its incoherences. False (with
  // lastError) when the document is gone or a transaction could not be started.
  //
  // The document row as read here is the one the session writes over: its first write
  // (of any kind) finds the row as it was read and holds it to the end, else the
  // session ends, nothing written, and changedMeanwhile() is set: another user changed
  // the document, removed it, or is working on its outcome now (lastError says which). On
  // the server the row so held is met by every other user's write of the document: another
  // session's first write is refused at once, any other write once its short wait runs out.
  bool begin(qint64 idOrvel);
  bool active() const { return active_; }

  CheckOutcome& outcome() { return outcome_; }
  const CheckOutcome& outcome() const { return outcome_; }

  // The clerk's first change: the document row found as read and held from now on, as a
  // write would (so that nothing more is typed for a document another user holds or changed).
  // False, the session ended, as a first write refused. True while the session is lost:
  // the document is held again at "Salva".
  bool hold();

  // Whether the server's transaction is gone with its connection (ended by the server, a
  // restart, the network), found without waiting; never on the file. The session goes on,
  // lost: nothing more runs on the connection until saveAgain (a statement is refused, so
  // that nothing is written outside the transaction), and the clerk's work is what the
  // dialog holds.
  bool lost();
  // "Salva" on a lost session: the clerk's work written again in one short transaction. The
  // layer connects again (the archive's hold taken again and the restore's mark read: a
  // restore meanwhile refuses it), the document row is held at once and found as begin() read
  // it, its incoherences too, then the outcome and the rows `buildings` and `units` as the
  // dialog shows them are written (a row whose key begin() did not read is new; a row read
  // and not given is removed) and committed. Done, DiskUnconfirmed or Unknown (lastError
  // tells): the session ended, commit() gives the same. NotDone: nothing written, the
  // session stays lost and can try again; lastError says what happened and what to do.
  ArchiveWrite saveAgain(const QList<IncoherenceRow>& buildings, const QList<IncoherenceRow>& units);

  int count(IncoherenceKind kind) const;
  QList<IncoherenceRow> rows(IncoherenceKind kind) const;
  std::optional<IncoherenceRow> row(IncoherenceKind kind, qint64 id) const;

  // Writes inside the transaction; `insert` sets row.id.
  bool insert(IncoherenceKind kind, IncoherenceRow& row);
  bool update(IncoherenceKind kind, const IncoherenceRow& row);
  bool remove(IncoherenceKind kind, qint64 id);

  // Whether the outcome can be saved: the document row takes a write (on a read-only
  // folder or disk it cannot). False with lastError, the session going on.
  bool canSave();
  // Writes the document row and commits; ends the session. NotDone: rolled back,
  // lastError says why. DiskUnconfirmed (saved, but the disk did not confirm it) or
  // Unknown (the server could not be asked): lastError holds the text that tells the
  // clerk so. After saveAgain wrote it: what that gave.
  ArchiveWrite commit();
  void rollback();

  const QString& lastError() const { return error_; }
  bool changedMeanwhile() const { return changedMeanwhile_; }
  QSqlDatabase database() const { return db_; }

 private:
  bool fail(const QString& what, const QString& detail);
  QString readStatement() const;
  // Before each write: the document row still as read (checked once, then held).
  bool stillAsRead();
  bool refuse(const QString& text);
  enum class AsRead { Yes, Held, Gone, Changed, Failed };
  // The document row, held at once: as read, or why not (Failed: the statement's error).
  AsRead checkRow(QSqlError* error);
  // The document held by the session that took the hold before the connection was lost,
  // still there on the server: that session ended (never another desk's). True when ended;
  // the transaction is then to be begun again.
  bool endOwnLingeringHold();
  bool readRows(IncoherenceKind kind, QList<IncoherenceRow>* list, QSqlError* error) const;
  QSqlError insertRow(IncoherenceKind kind, IncoherenceRow& row);
  QSqlError updateRow(IncoherenceKind kind, const IncoherenceRow& row);
  QSqlError removeRow(IncoherenceKind kind, qint64 id);
  QSqlError writeOutcomeRow();
  // The clerk's text for a save neither plainly done nor not done; empty otherwise.
  QString unconfirmedText(ArchiveWrite written) const;
  // A statement of the session failed with `error`: a lost connection makes the session lost
  // (its text), anything else is told under `what`.
  bool failed(const QString& what, const QSqlError& error);
  // The session lost from now: the connection closed and left marked inside a transaction.
  void standBy();
  ArchiveWrite writeAgain(const QList<IncoherenceRow>& buildings, const QList<IncoherenceRow>& units);
  bool writeRowsAgain(IncoherenceKind kind, const QList<IncoherenceRow>& shown, QSqlError* error);

  QSqlDatabase db_;
  ArchiveTransaction transaction_;
  CheckOutcome outcome_;
  bool active_ = false;
  QString version_;  // the document row's fields and version as read
  bool checked_ = false;
  bool changedMeanwhile_ = false;
  QString error_;
  QList<IncoherenceRow> buildingsRead_;
  QList<IncoherenceRow> unitsRead_;
  bool lost_ = false;
  bool markedLost_ = false;  // the transaction's mark on the connection kept by the session
  std::optional<ArchiveWrite> savedAgain_;
  ServerTransactionId holder_;  // the transaction that took the hold, as the server knows it
};

}  // namespace pelorin
