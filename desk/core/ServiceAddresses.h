#pragma once
// Addresses of the installation: the support service's e-mail, the update server and
// the web page, set in PELORIN.INI, section QRV (EMAILASSISTENZA, NOMEASSISTENZA,
// SERVERAGGIORNAMENTI, SITOWEB). The program never writes them. The values built in
// are placeholders that reach nobody, so that nothing goes to a stranger's address
// before the installation has set the real ones.

#include <QString>

namespace pelorin {

class IniFile;

struct ServiceAddresses {
  QString supportAddress = QStringLiteral("assistenza@qrv.example");
  QString supportName = QStringLiteral("Assistenza QRV");
  // Without a trailing slash; the update paths are added to it.
  QString updateServer = QStringLiteral("https://aggiornamenti.qrv.example");
  QString webPage = QStringLiteral("https://www.qrv.example");

  // The values of section QRV, the defaults above for keys that are absent or empty.
  static ServiceAddresses fromIni(const IniFile& ini);
  // The same read from the settings file at `path` (a missing file gives the defaults).
  static ServiceAddresses fromFile(const QString& path);
};

}  // namespace pelorin
