#pragma once
// The supply import as the main window and the packages window start it.

class QWidget;

namespace pelorin {

struct DeskContext;

// Opens DM and SC (repairing them when damaged), then shows a fresh import dialog
// modally. A table that cannot be opened is reported and nothing is imported.
void runImport(DeskContext& ctx, QWidget* parent);

}  // namespace pelorin
