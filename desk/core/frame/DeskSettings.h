#pragma once
// The settings of PELORIN.INI in memory: read once at start, written when the
// settings dialog's "Salva" confirms them and at a normal end.

#include <QString>
#include <QStringList>

#include "desk/core/context/EnteSettings.h"
#include "desk/core/frame/IniFile.h"

namespace pelorin {

// Made with the defaults of a missing file.
struct DeskSettings {
  DeskSettings() { ente.denominazione = QStringLiteral("COMUNE DI "); }

  EnteSettings ente;
  bool primaEsecuzione = true;  // the first run opens the settings dialog
  int provaUpdate = 0;          // kept as read; nothing uses it
};

// Reads every key, with its default when absent. A value that cannot be converted
// keeps the default and gives one warning line (the start goes on).
QStringList loadSettings(const IniFile& ini, DeskSettings& settings);
// Writes every value to its key.
void saveSettings(IniFile& ini, const DeskSettings& settings);

}  // namespace pelorin
