#pragma once
// "Salva" of the outcome window, as the logic sees it: the window closes only once its work
// is written; a save not done, or one nobody knows to be done (told), keeps the window open
// with everything typed.

#include <QList>

#include "desk/core/review/IncoherenceRows.h"

namespace pelorin {

class Messages;
class OutcomeSession;

enum class SaveStep {
  Saved,      // written (told where the disk did not confirm it): the window closes
  StaysOpen,  // nothing written (a problem found, or the save not done and told), or not known
              // whether written (told): the window keeps its work, and "Salva" tries again
  Ended,      // the session ended, told (another user changed the document): the window closes
};

// The outcome of `session` saved as "Salva" does, `buildings` and `units` the rows the window
// shows: an outcome that cannot be kept, or a connection found dead by the check, is told
// before any question; then the problem and the question (confirmSave); then, the session
// checked again, the outcome written (OutcomeSession::save) and any ending but a plain one
// told.
SaveStep saveOutcome(OutcomeSession& session, const QList<IncoherenceRow>& buildings,
                     const QList<IncoherenceRow>& units, Messages& messages);

}  // namespace pelorin
