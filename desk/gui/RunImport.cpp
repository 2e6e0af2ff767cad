/*
 * Opens the import tables under a wait cursor and runs the modal import dialog only if that
 * succeeds. A failure with a message is reported through the context's messages.
 */
#include "desk/gui/RunImport.h"

#include "desk/core/context/DeskContext.h"
#include "desk/core/import/SupplyImport.h"
#include "desk/gui/TdlgLettura.h"
#include "desk/gui/WaitCursor.h"

namespace pelorin {

void runImport(DeskContext& ctx, QWidget* parent) {
  if (const Outcome opened = underWaitCursor([&ctx] { return SupplyImport(ctx).openTables(); }); !opened) {
    if (ctx.messages && !opened.message.isEmpty()) ctx.messages->error(opened.message);
    return;
  }
  TdlgLettura dialog(ctx, parent);
  dialog.exec();
}

}  // namespace pelorin
