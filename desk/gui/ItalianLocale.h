#pragma once
// The program speaks Italian whatever the system's locale: Qt's own windows and
// buttons (file chooser, print preview), their dates, sizes and the names of months
// and days. Numbers the user types are read by the program's own readers, which take
// ',' or '.' whatever the locale.

class QApplication;

namespace pelorin {

// Makes Italian (Italy) the default locale, installs Qt's Italian texts (with the few
// that Qt's own translation lacks) and has every file chooser show its dates and
// sizes in Italian too. All of it is owned by `app`. Called once at start, before any
// window is made.
void useItalianLocale(QApplication& app);

}  // namespace pelorin
