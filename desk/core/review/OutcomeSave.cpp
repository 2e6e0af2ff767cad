#include "desk/core/review/OutcomeSave.h"

#include "desk/core/context/Messages.h"
#include "desk/core/review/OutcomeSession.h"

namespace pelorin {

SaveStep saveOutcome(OutcomeSession& session, const QList<IncoherenceRow>& buildings,
                     const QList<IncoherenceRow>& units, Messages& messages) {
  // Nothing is asked about an outcome that cannot be kept, nor over a connection found dead
  // now (told, the work kept for the next "Salva"); a session whose transaction was already
  // gone writes the window's work again after the question.
  if (!session.findLoss() && !session.canSave()) {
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
