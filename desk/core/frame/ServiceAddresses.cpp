/*
 * Reads the installation's service addresses from SERVIZI.INI. ofInstallation() finds the file
 * whatever the case of its name, fromFile() loads it, and fromIni() lays each non-blank value over
 * the default built into ServiceAddresses. Any step that fails gives the defaults.
 */
#include "desk/core/frame/ServiceAddresses.h"

#include <QFile>

#include "common/FileNames.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/frame/IniFile.h"

namespace pelorin {

ServiceAddresses ServiceAddresses::fromIni(const IniFile& ini) {
  ServiceAddresses a;
  const auto take = [&ini](const char* key, QString& into) {
    const auto v = ini.value(QStringLiteral("SERVIZI"), QString::fromLatin1(key));
    // Values are trimmed. A key that is absent or holds only blanks keeps the default.
    if (v && !v->trimmed().isEmpty()) into = v->trimmed();
  };
  take("EMAILASSISTENZA", a.supportAddress);
  take("NOMEASSISTENZA", a.supportName);
  take("SERVERAGGIORNAMENTI", a.updateServer);
  take("SITOWEB", a.webPage);
  while (a.updateServer.endsWith(u'/')) a.updateServer.chop(1);
  return a;
}

ServiceAddresses ServiceAddresses::fromFile(const QString& path) {
  IniFile ini;
  if (!ini.load(path)) return {};
  return fromIni(ini);
}

ServiceAddresses ServiceAddresses::ofInstallation(const AppPaths& paths) {
  const QString file = paths.servicesFile();
  // The path is turned into local 8-bit bytes so the case-insensitive search can work on a std
  // path; the name it finds is turned back the same way.
  if (const auto found = common::findNoCase(QFile::encodeName(file).toStdString()))
    return fromFile(QFile::decodeName(QByteArray::fromStdString(found->string())));
  return {};
}

}  // namespace pelorin
