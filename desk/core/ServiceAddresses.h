#pragma once
// Addresses of the installation: the support service's e-mail, the update server and
// the web page. They come with the program; an office may set them in PELORIN.INI,
// section QRV (EMAILASSISTENZA, NOMEASSISTENZA, SERVERAGGIORNAMENTI, SITOWEB). The
// program never writes them.

#include <QString>

namespace pelorin {

class IniFile;

struct ServiceAddresses {
  QString supportAddress = QStringLiteral("assistenza@qrv-servizi.it");
  QString supportName = QStringLiteral("Assistenza QRV");
  // Without a trailing slash; the update paths are added to it.
  QString updateServer = QStringLiteral("https://aggiornamenti.qrv-servizi.it");
  QString webPage = QStringLiteral("https://www.qrv-servizi.it");

  // The values of section QRV, the defaults above for keys that are absent or empty.
  static ServiceAddresses fromIni(const IniFile& ini);
  // The same read from the settings file at `path` (a missing file gives the defaults).
  static ServiceAddresses fromFile(const QString& path);
};

}  // namespace pelorin
