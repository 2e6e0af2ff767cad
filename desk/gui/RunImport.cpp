#include "desk/gui/RunImport.h"

#include <QStringList>

#include "desk/core/ArchiveTables.h"
#include "desk/core/DeskContext.h"
#include "desk/gui/TdlgLettura.h"

namespace pelorin {

void runImport(DeskContext& ctx, QWidget* parent) {
  if (ctx.tables) {
    for (const QString& table : {QStringLiteral("DM"), QStringLiteral("SC")}) {
      const Outcome opened = ctx.tables->openTableWithRepair(table);
      if (!opened) {
        if (ctx.messages && !opened.message.isEmpty()) ctx.messages->error(opened.message);
        return;
      }
    }
  }
  TdlgLettura dialog(ctx, parent);
  dialog.exec();
}

}  // namespace pelorin
