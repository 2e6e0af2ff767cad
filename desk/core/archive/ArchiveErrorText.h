#pragma once
// SQLite's own error texts are English, the server's are in its own language: every
// message that shows an archive error takes its Italian text from here, with what the
// clerk can do about it. The errors of both archives come to the same causes. A cause
// ends without a full stop, as the system's causes do (SystemErrorText.h); what to do
// about it follows on a line of its own, a sentence that ends without one too.
//

#include <QSqlError>
#include <QString>

#include "desk/core/archive/ArchiveErrorCode.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

// Whether a cause is followed by what to do about it ("Ripetere l'operazione"). A text that
// gives its own next step takes the cause without one: two orders in one box confuse.
enum class ArchiveAdvice { Given, Left };

// The Italian text for one of SQLite's result codes (primary or extended).
QString archiveErrorText(int sqliteCode, ArchiveAdvice advice = ArchiveAdvice::Given);
// The same for an error of the archive's connection or of a statement. An error
// without a code of the database names only the archive. Only the text, for a log: a
// box takes archiveFailureMessage or archiveFailureCause.
QString archiveErrorText(const QSqlError& error, ArchiveAdvice advice = ArchiveAdvice::Given);

// The one message of an archive step that failed, for a box the clerk is shown now:
// "Errore dell'archivio: " and the cause, as sentences; a trigger's refusal as its author
// wrote it.
// Damage in it counts as told (ArchiveDamageWatch).
QString archiveFailureMessage(const QSqlError& error, ArchiveAdvice advice = ArchiveAdvice::Given);
// The cause alone, for a box whose own text heads it (through asSentences or ownSentence,
// Messages.h, as its step or damage's way out follows on lines of their own); damage counts
// as told as well.
QString archiveFailureCause(const QSqlError& error, ArchiveAdvice advice = ArchiveAdvice::Given);

// A cause for a text that ends with the clerk's own act of doing again what failed ("premere
// di nuovo Salva", "avviare di nuovo il programma"): one step, not the cause's "ripetere
// l'operazione" beside it.
struct ArchiveCauseFirst {
  // archiveFailureCause's, its advice Left; damage, a trigger's text and the layer's own
  // refusals whole, their way out on the lines after it.
  QString cause;
  // What the clerk does first where the cause's step is more than doing it again ("liberare
  // spazio sul disco", "per avere il permesso, rivolgersi a chi gestisce il server"); empty
  // where doing it again is all, or the cause has no step.
  QString before;
  // Whether the administrator is named should the problem happen again.
  bool askIfRepeated = false;

  // `act` after `before` ("liberare spazio sul disco, poi premere di nuovo Salva"), or alone,
  // then the administrator where asked: as a step begins, in lower case, no full stop.
  QString step(const QString& act) const;
  // The same as a sentence of its own, `alone` in its place where the clerk does nothing first
  // ("Per riprovare, premere di nuovo Salva").
  QString sentence(const QString& act, const QString& alone) const;
};
ArchiveCauseFirst archiveCauseFirst(const QSqlError& error);
// `lead` ("La tabella ORVEL non può essere aperta: ") and the cause of `error` at the
// program's start, which is what the clerk does again: "Avviare di nuovo il programma più
// tardi", after the cause's own step where it asks more.
QString archiveStartFailure(const QString& lead, const QSqlError& error);

// The server's own words of `error` on one line: its message without severity and code, or
// libpq's where the server said nothing; never Qt's. Empty when there are none. For a line
// of detail under a cause told in words, where the reader may need them (the install tool).
QString archiveErrorWords(const QSqlError& error);

// A trigger's refusal: it carries the text its author wrote for the clerk.
bool writtenForTheClerk(const QSqlError& error);

// A refusal of the archive layer itself, worded by it: `cause` in the clerk's words (a
// cause, and what to do on the lines after it), `logged` what pelorin.log keeps. It carries no code of either
// archive; its text is the cause.
QSqlError layerRefusal(const QString& cause, const QString& logged);
bool isLayerRefusal(const QSqlError& error);

// The way out of damage, as every damage text ends.
QString archiveDamageWayOut();

// The program's log, where the server's own text of every archive error shown to the
// clerk goes (pelorin.log); none by default.
void setArchiveLogFile(const QString& file);
// Writes `heading` and the error's own text (the server's, or libpq's) to that log.
void logArchiveError(const QSqlError& error, const QString& heading);

}  // namespace pelorin
