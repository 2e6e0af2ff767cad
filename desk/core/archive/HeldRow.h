#pragma once
// One row of a table that a desk writes only as it was read, held while it writes it: the
// way a document's row is written where another desk may change it meanwhile (its outcome,
// its send mark). The row as it was read is read here (its fields and its version: on the
// server the row's own, which moves with every write of it, the same values written again
// included), or is the row a list showed (its fields).
//
// As read: each compared field holds the value it held, the two readings compared as this
// connection's driver gives them, never a value read bound back into a statement (a session
// may read a double rounded, which would then match nothing). A null is not an empty text;
// bytes are compared byte for byte. A list edited in place writes its rows by the same rule
// (ListRowWrite).
//
// Held inside the caller's transaction (ArchiveTransaction): on the server the row is locked
// till the transaction ends, and what another session holds is met at once or once the
// program's short wait for a row ran out (kRowLockWait, the transaction's own whatever the
// session's lock_timeout); on the file the transaction's lock holds the file.
// The session that took the hold is recorded: should its connection drop without a word, the
// server keeps that session, and the row held, until it notices; the desk connected again
// then meets its own old hold, which it ends (never another desk's).
//
//   HeldRow document(db, "ORVEL", "ID_ORVEL", {"PROTOCOLLO", "DA_INVIARE"});
//   document.read(id);                       // or document.shown(id, listRecord)
//   ArchiveTransaction transaction(db);
//   transaction.begin();
//   if (document.hold() == HeldRow::Found::AsRead) { write it ...; transaction.commit(); }

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace pelorin {

class ArchiveTransaction;

class HeldRow {
 public:
  enum class Found {
    AsRead,         // as read, and held
    Changed,        // held, but another user changed it since it was read
    Gone,           // another user removed it
    HeldByAnother,  // another session holds it: nothing held, the transaction spoilt on the server
    Failed,         // the statement failed (error())
  };
  // How long a hold waits for a row another session holds: not at all, or the program's
  // short wait for a row (kRowLockWait).
  enum class Wait { None, Bounded };

  // The row of `table` whose key field `keyField` holds the key; `fields` (the program's names,
  // any case) are compared, the version besides.
  HeldRow(const QSqlDatabase& db, const QString& table, const QString& keyField, const QStringList& fields);

  // Reads the row of `key` now, without holding it: the row as read from now on. AsRead,
  // Gone, or Failed.
  Found read(qint64 key);
  // The row of `key` as a list showed it: its fields from `shown` (by name, any case); no
  // version is known, the fields alone are compared.
  void shown(qint64 key, const QSqlRecord& shown);
  // A field of the row as read (or shown).
  QVariant value(const QString& field) const;

  // Holds the row in the caller's transaction and finds whether it is still as read. The
  // session that holds it is recorded.
  Found hold(Wait wait = Wait::None);
  // After hold() found the row held by another session: where that session is this
  // program's own, left on the server by a connection lost since the last hold, it is ended
  // (which lets the row go), `transaction`, spoilt by the refusal, is begun again and the row
  // held once more. HeldByAnother when the session is another's (the transaction rolled
  // back); Failed (error()) when the transaction could not begin again.
  Found holdAgainEndingOurOwn(ArchiveTransaction& transaction, Wait wait = Wait::None);

  const QSqlError& error() const { return error_; }

 private:
  QString selectStatement() const;
  // Reads the row into `fields` and `version`: true when found; false with error_ when the
  // statement failed, without it when the row is gone.
  bool readRow(const QString& clause, QVariantList* fields, QVariant* version);

  QSqlDatabase db_;
  QString table_;
  QString keyField_;
  QStringList fields_;
  qint64 key_ = 0;
  QVariantList asRead_;
  QVariant version_;
  bool versionKnown_ = false;  // not for a row a list showed
  // The transaction that holds it, as the server knows it (ServerCommitCheck.h); empty on the
  // file or when not known.
  QString holderXact_;
  qint64 holderPid_ = 0;
  QString holderRun_;
  QSqlError error_;
};

}  // namespace pelorin
