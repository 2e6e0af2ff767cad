#include "desk/core/review/OutcomeSave.h"

#include "desk/core/context/Messages.h"
#include "desk/core/review/OutcomeSession.h"

namespace pelorin {

SaveStep saveOutcome(OutcomeSession& session, const QList<IncoherenceRow>& buildings,
                     const QList<IncoherenceRow>& units, Messages& messages) {
  // Nothing is asked about an outcome that cannot be kept; a session found lost meanwhile
  // writes the window's work again after the question.
  if (!session.findLoss() && !session.canSave() && !session.findLoss()) {
    messages.error(session.lastError());
    return session.active() ? SaveStep::StaysOpen : SaveStep::Ended;
  }
  if (!confirmSave(session.outcome(), int(buildings.size()), int(units.size()), messages))
    return SaveStep::StaysOpen;
  switch (session.save(buildings, units)) {
    case ArchiveWrite::Done: return SaveStep::Saved;
    case ArchiveWrite::DiskUnconfirmed:
    case ArchiveWrite::Unknown: messages.warning(session.lastError()); return SaveStep::Saved;
    case ArchiveWrite::NotDone: break;
  }
  messages.error(session.lastError());
  return session.active() ? SaveStep::StaysOpen : SaveStep::Ended;
}

}  // namespace pelorin
