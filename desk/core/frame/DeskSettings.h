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
  // ARCHIVIO\SERVIZIO: the libpq service of the archive on a server; empty, the archive
  // file. Read only: the settings window does not show it, and the file keeps it as it is.
  QString archiveService;
};

// Reads every key, with its default when absent. A value that cannot be converted
// keeps the default and gives one warning line (the start goes on).
QStringList loadSettings(const IniFile& ini, DeskSettings& settings);
// Writes every value to its key (ARCHIVIO\SERVIZIO is left as it stands).
void saveSettings(IniFile& ini, const DeskSettings& settings);

// The settings file as the start reads it, once: its keys and the settings they give
// (ARCHIVIO\SERVIZIO, where the archive is, among them), the warnings of values that could
// not be converted, or why the file could not be read (then the defaults, the archive file
// among them).
struct SettingsRead {
  IniFile ini;
  DeskSettings settings;
  Outcome read = Outcome::success();
  QStringList warnings;
};
SettingsRead readSettings(const QString& iniFile);

}  // namespace pelorin
