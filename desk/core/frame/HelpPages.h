#pragma once
// The help ("Guida", "Normativa") and the web page of the menu "?". The help is a
// set of small HTML pages shipped in the program folder's "help" folder, one page
// per help context; they open in the desktop's browser.

#include <QString>

namespace pelorin {

struct AppPaths;
struct DeskContext;

// The help contexts the program uses.
constexpr int kHelpGeneral = 1;     // "Guida"
constexpr int kHelpNormativa = 10;  // "Normativa"

// The page of a help context (contexts without a page of their own show the general one).
QString helpPage(const AppPaths& paths, int context);

// Opens the page of a help context; a missing page or a refusal of the shell is reported.
void openHelp(DeskContext& ctx, int context);

// Opens the web page in the browser; a refusal of the shell is reported.
void openWebPage(DeskContext& ctx, const QString& address);

}  // namespace pelorin
