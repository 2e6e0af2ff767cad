#pragma once
// The clerk's usual work in an outcome window, for the tests that cut the archive under it:
// "Dichiarazione Incoerente" with one building row (foglio 9) added.

#include "desk/gui/review/TdlgEsito.h"

namespace pelorin::test {

inline void typeIncoherentOutcome(TdlgEsito& dlg) {
  dlg.show();
  dlg.setOutcome("DI");
  dlg.setEditorRunner([](IncoherenceKind, IncoherenceRow& row) {
    row.ref.foglio = "9";
    return true;
  });
  dlg.addRow(IncoherenceKind::Building);
}

}  // namespace pelorin::test
