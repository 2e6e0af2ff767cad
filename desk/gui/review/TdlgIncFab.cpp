/*
 * Builds the building incoherence editor: the shared incoherence editor fixed to the building
 * kind, with nothing added.
 */
#include "desk/gui/review/TdlgIncFab.h"

namespace pelorin {

TdlgIncFab::TdlgIncFab(DeskContext& ctx, QWidget* parent, IncoherenceRow& row,
                       const ReferenceList& references)
    : IncoherenceEditor(ctx, parent, row, references, IncoherenceKind::Building) {}

}  // namespace pelorin
