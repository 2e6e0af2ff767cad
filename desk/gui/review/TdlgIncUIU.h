#pragma once
// The unit incoherence editor: the building editor plus the four reasons.

#include "desk/gui/review/IncoherenceEditor.h"

class QCheckBox;

namespace pelorin {

class TdlgIncUIU : public IncoherenceEditor {
  Q_OBJECT
 public:
  TdlgIncUIU(DeskContext& ctx, QWidget* parent, IncoherenceRow& row, const ReferenceList& references);

 protected:
  void writeExtra() override;

 private:
  QCheckBox* consistenza_;
  QCheckBox* classamento_;
  QCheckBox* destinazione_;
  QCheckBox* planimetria_;
};

}  // namespace pelorin
