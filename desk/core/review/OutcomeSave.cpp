#include "desk/core/review/OutcomeSave.h"

#include "desk/core/context/Messages.h"
#include "desk/core/review/OutcomeService.h"

namespace pelorin {

SaveStep saveOutcome(OutcomeSession& session, const QList<IncoherenceRow>& buildings,
                     const QList<IncoherenceRow>& units, Messages& messages) {
  // Nothing is asked about an outcome that cannot be kept; a session found lost meanwhile
  // writes the window's work again after the question.
  if (!session.lost() && !session.canSave() && !session.lost()) {
    messages.error(session.lastError());
    return session.active() ? SaveStep::StaysOpen : SaveStep::Ended;
  }
  if (!confirmSave(session.outcome(), int(buildings.size()), int(units.size()), messages))
    return SaveStep::StaysOpen;
  switch (session.save(buildings, units)) {
    case ArchiveWrite::Done: return SaveStep::Saved;
    case ArchiveWrite::DiskUnconfirmed: messages.warning(session.lastError()); return SaveStep::Saved;
    case ArchiveWrite::Unknown: messages.warning(session.lastError()); return SaveStep::StaysOpen;
    case ArchiveWrite::NotDone: break;
  }
  messages.error(session.lastError());
  return session.active() ? SaveStep::StaysOpen : SaveStep::Ended;
}

}  // namespace pelorin
