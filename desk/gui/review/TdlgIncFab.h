#pragma once
// The building incoherence editor.

#include "desk/gui/review/IncoherenceEditor.h"

namespace pelorin {

class TdlgIncFab : public IncoherenceEditor {
  Q_OBJECT
 public:
  TdlgIncFab(DeskContext& ctx, QWidget* parent, IncoherenceRow& row, const ReferenceList& references);
};

}  // namespace pelorin
