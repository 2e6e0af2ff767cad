#pragma once
// What the outcome session tells the clerk, in one place: a change refused at once, the
// session lost while the window is open, a save not done, and "Salva" writing the work
// again. The window's work is named as the clerk sees it: what is still in the window.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace pelorin {

// Where the clerk's work is kept: in the session's transaction, or, with the transaction
// gone, only in the window, and why.
enum class OutcomeKept {
  InTransaction,
  Lost,      // the server's connection, and the transaction with it
  NotSaved,  // its save was not done: rolled back
  Unknown,   // its save's answer was lost, and nobody knows whether it was written
};

// The first change (or "Salva") meets the document held by another user, changed or removed
// since the window opened: the window closes.
QString outcomeHeldText(const QString& protocollo);
QString outcomeChangedText(const QString& protocollo);
QString outcomeGoneText(const QString& protocollo);

// A change met the session lost: not written, the work kept in the window.
QString outcomeLostText(const QString& protocollo);
// A row added, changed or removed while the session is kept: refused.
QString outcomeRowsRefusedText(const QString& protocollo, OutcomeKept kept);
// The save not done (rolled back, `cause` why): the work kept in the window for "Salva".
QString outcomeNotSavedText(const QString& protocollo, const QSqlError& cause);
// The save done but not confirmed by the disk.
QString outcomeDiskUnconfirmedText(const QSqlDatabase& db, const QString& protocollo);
// The save not known to be done (`lost` the error it ended with): the work kept in the
// window, for "Salva" to write it should the archive not have it.
QString outcomeUnknownText(const QSqlError& lost, const QString& protocollo);

// "Salva" on a kept session, writing the work again, and what refused it.
class WriteAgainTexts {
 public:
  // `lossState` the server's code of the connection's loss, where it gave one.
  WriteAgainTexts(const QString& protocollo, OutcomeKept kept, const QString& lossState)
      : protocollo_(protocollo), kept_(kept), lossState_(lossState) {}

  OutcomeKept kept() const { return kept_; }
  // The document found as read again: a save not known to be done is surely not there.
  void foundAsRead() {
    if (kept_ == OutcomeKept::Unknown) kept_ = OutcomeKept::NotSaved;
  }

  QString heldByAnother() const;
  QString gone() const;
  QString changed() const;
  // The archive layer refused the connection made again (a restore meanwhile).
  QString refused(const QSqlError& error) const;
  // The connection could not be made again.
  QString notConnected(const QSqlError& error) const;
  // A statement or the commit failed: nothing written.
  QString failed(const QSqlError& error) const;

 private:
  QString lead() const;

  QString protocollo_;
  OutcomeKept kept_;
  QString lossState_;
};

}  // namespace pelorin
