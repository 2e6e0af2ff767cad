#pragma once
// Addresses of the installation: the support service's e-mail, the update server and
// the web page. They are values of the installation, not settings: the file
// SERVIZI.INI beside the program holds them, section SERVIZI (EMAILASSISTENZA,
// NOMEASSISTENZA, SERVERAGGIORNAMENTI, SITOWEB). The install lays it down only when
// it is missing and the program never writes it. The values built in are
// placeholders that reach nobody, so that nothing goes to a stranger's address
// before the installation has set the real ones.

#include <QString>

namespace pelorin {

class IniFile;
struct AppPaths;

struct ServiceAddresses {
  QString supportAddress = QStringLiteral("assistenza@qrv.example");
  QString supportName = QStringLiteral("Assistenza QRV");
  // Without a trailing slash; the update paths are added to it.
  QString updateServer = QStringLiteral("https://aggiornamenti.qrv.example");
  QString webPage = QStringLiteral("https://www.qrv.example");

  // The values of section SERVIZI, the defaults above for keys that are absent or empty.
  static ServiceAddresses fromIni(const IniFile& ini);
  // The same read from the file at `path` (a missing file gives the defaults).
  static ServiceAddresses fromFile(const QString& path);
  // The installation's own, from its SERVIZI.INI (the name in any case).
  static ServiceAddresses ofInstallation(const AppPaths& paths);
};

}  // namespace pelorin
