#pragma once
// What keeps the jobs of several desks on one server archive apart: the server's advisory
// locks, taken on the archive's own connection. A session's locks end with it, so a desk
// that is killed, or whose computer stops, holds nothing once the server has seen its
// connection end. On the archive file every call is granted at once and runs nothing: one
// desk holds the program folder there.
//
// The keys are the two-number form, the first number the program's own for each kind of
// lock: another program's locks on the same database (the one-number form, or other first
// numbers) never meet these.
//
// The locks a job needs:
//   - the desk's shared hold on the archive for its whole run (holdArchive, at start and
//     again after each reconnect);
//   - the archive alone for a job no other desk may run beside (ArchiveLocks::Alone);
//   - an import's claim on its supply, for its whole transaction (claimSupply), and the
//     start's question whether any desk still claims it (supplyFree);
//   - the turn of a new transmission, which orders two desks creating them
//     (takeTransmissionsTurn).
// A try never waits; only the hold (a moment) and the transmissions' turn wait, and only up
// to their bounds (kHoldWait, kTransmissionsTurnWait: ArchiveWaits.h, with every other wait).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <chrono>

#include "desk/core/archive/ArchiveWaits.h"

namespace pelorin {

class ArchiveQuery;

class ArchiveLocks {
 public:
  // What a lock came to. `cause`, for pelorin.log: what the server said, or which lock
  // which sessions hold, each by the name it gave the server ("PELORIN <computer>") and its
  // address. `message`, the clerk's text unless granted, ending with what to do; the archive
  // alone refused sends the clerk to the log for those computers: its caller writes `cause`
  // there.
  struct Answer {
    enum class Result {
      Granted,
      Held,    // another desk holds what was asked: told as "in uso da un altro utente"
      Failed,  // the server could not answer (connection lost ...): the archive's own text
    };
    Result result = Result::Granted;
    QString cause;
    QString message;
    // Failed: the archive's error as met.
    QSqlError error;

    explicit operator bool() const { return result == Result::Granted; }
  };

  // The archive alone for one job, from its making to its end, whatever happens between.
  // Made before the job's transaction begins and ended after it ends: a transaction the
  // server refused runs no statement, the giving back included, until rolled back.
  // The desk's shared hold stays: the server never counts a session's own locks against it,
  // and a desk that gave its hold up to try would be left holding nothing when another
  // desk took the archive alone in between.
  //
  //   ArchiveLocks::Alone alone(locks, QStringLiteral("Il ripristino dei dati"));
  //   if (!alone) { log(alone.answer().cause); messages.error(alone.answer().message); return; }
  class Alone {
   public:
    // `job` names the job as the clerk knows it, as a sentence's subject.
    Alone(ArchiveLocks& locks, const QString& job);
    ~Alone();
    Alone(const Alone&) = delete;
    Alone& operator=(const Alone&) = delete;

    const Answer& answer() const { return answer_; }
    explicit operator bool() const { return bool(answer_); }

   private:
    ArchiveLocks& locks_;
    Answer answer_;
  };

  explicit ArchiveLocks(QSqlDatabase db);

  // Whether the archive is the server's (else every call is granted).
  bool onServer() const { return server_; }

  // The desk's shared hold on the archive: waits up to holdWait() while another desk holds
  // the archive alone, refused then. Held until the session ends; a reconnected session
  // holds nothing, and takes it again.
  Answer holdArchive();
  void setHoldWait(std::chrono::milliseconds wait) { holdWait_ = wait; }

  // The supply's claim for the import's transaction, tried: refused while another desk's
  // import claims it. The server gives it back at the transaction's end (commit or
  // rollback) or the session's. Only inside a transaction of this connection: outside one
  // it would end with its own statement, and is refused.
  Answer claimSupply(const QString& stun);
  // Whether any other desk claims the supply now: the claim is tried outside any
  // transaction and given back at once. Granted when no other desk claims it.
  Answer supplyFree(const QString& stun);

  // The turn of a new transmission, in the transaction that creates it: waits for another
  // desk's turn to end with its transaction, up to turnWait(). Refused then (Held); the
  // transaction is then spoilt and must be rolled back. Only inside a transaction.
  Answer takeTransmissionsTurn();
  void setTurnWait(std::chrono::milliseconds wait) { turnWait_ = wait; }
  std::chrono::milliseconds turnWait() const { return turnWait_; }

 private:
  Answer takeAlone(const QString& job);
  void giveBackAlone();
  bool inTransaction() const;
  Answer outsideTransaction(const QString& what) const;
  // The layer's own error: a statement that could not be sent (its connection gone) has its
  // cause there, not in the plain query's.
  Answer failed(const ArchiveQuery& query) const;
  QString holders(int kind, const QString& stun) const;

  QSqlDatabase db_;
  bool server_ = false;
  std::chrono::milliseconds turnWait_{kTransmissionsTurnWait};
  std::chrono::milliseconds holdWait_{kHoldWait};
};

}  // namespace pelorin
