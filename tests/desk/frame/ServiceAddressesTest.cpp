// The service addresses are values of the installation: they come from SERVIZI.INI
// beside the program, never from the user's settings file.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "desk/core/context/AppPaths.h"
#include "desk/core/frame/DeskSettings.h"
#include "desk/core/frame/IniFile.h"
#include "desk/core/frame/ServiceAddresses.h"

using pelorin::ServiceAddresses;

namespace {

// ASSERT_TRUE in a void helper returns from the helper only, so a failed open ends this write but
// the calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// An office's settings file from an older version, with the addresses it used to hold.
const QByteArray kOlderSettings =
    "[ENTE]\r\nBELFIORE=D704\r\n"
    "[QRV]\r\nEMAILASSISTENZA=vecchio@comune.example\r\nSITOWEB=https://vecchio.example\r\n"
    "[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n";

}  // namespace

TEST(ServiceAddresses, ReadFromTheInstallationFileNotFromTheSettings) {
  QTemporaryDir dir;
  const pelorin::AppPaths paths{dir.path()};
  // The settings file carries the older QRV addresses, so any of them showing up below would mean
  // the addresses were read from the settings.
  writeFile(paths.iniFile(), kOlderSettings);

  // No installation file: the placeholders, whatever the settings file says.
  const ServiceAddresses none = ServiceAddresses::ofInstallation(paths);
  // With no SERVIZI.INI beside the program, the built-in placeholders are expected.
  EXPECT_EQ(none.supportAddress.toStdString(), "assistenza@qrv.example");
  EXPECT_EQ(none.webPage.toStdString(), "https://www.qrv.example");

  // The office's file, its name in any case.
  writeFile(dir.filePath("servizi.ini"),
            "; indirizzi dell'ufficio\r\n[Servizi]\r\nEMAILASSISTENZA = aiuto@comune.example\r\n"
            "NOMEASSISTENZA=\"Ufficio Tecnico\"\r\nSERVERAGGIORNAMENTI=https://agg.comune.example//\r\n"
            "SITOWEB=https://www.comune.example\r\n");
  const ServiceAddresses office = ServiceAddresses::ofInstallation(paths);
  EXPECT_EQ(office.supportAddress.toStdString(), "aiuto@comune.example");
  EXPECT_EQ(office.supportName.toStdString(), "Ufficio Tecnico");
  EXPECT_EQ(office.updateServer.toStdString(), "https://agg.comune.example");
  EXPECT_EQ(office.webPage.toStdString(), "https://www.comune.example");
}

TEST(ServiceAddresses, ShippedFilesHoldThePlaceholdersOnlyInTheInstallationFile) {
  // The shipped installation file must read the same as a default-constructed ServiceAddresses,
  // field by field, while still holding a SITOWEB key.
  const ServiceAddresses shipped = ServiceAddresses::fromFile(PELORIN_SHIPPED_SERVICES);
  const ServiceAddresses builtIn;
  EXPECT_EQ(shipped.supportAddress, builtIn.supportAddress);
  EXPECT_EQ(shipped.supportName, builtIn.supportName);
  EXPECT_EQ(shipped.updateServer, builtIn.updateServer);
  EXPECT_EQ(shipped.webPage, builtIn.webPage);
  pelorin::IniFile services;
  ASSERT_TRUE(services.load(PELORIN_SHIPPED_SERVICES).ok);
  EXPECT_TRUE(services.value("SERVIZI", "SITOWEB").has_value());

  // The shipped settings file must hold none of the four address keys under QRV.
  pelorin::IniFile settings;
  ASSERT_TRUE(settings.load(PELORIN_DEFAULT_INI).ok);
  for (const char* key : {"EMAILASSISTENZA", "NOMEASSISTENZA", "SERVERAGGIORNAMENTI", "SITOWEB"})
    EXPECT_FALSE(settings.value("QRV", key).has_value()) << key;
}

TEST(ServiceAddresses, OlderSettingsKeepTheirAddressKeysWhenWritten) {
  pelorin::IniFile ini;
  ini.setBytes(kOlderSettings);
  pelorin::DeskSettings s;
  pelorin::loadSettings(ini, s);
  // Changing primaEsecuzione gives saveSettings a real change to write. The QRV lines it does not
  // manage must still come out byte for byte.
  s.primaEsecuzione = true;
  pelorin::saveSettings(ini, s);
  EXPECT_TRUE(ini.bytes().contains(
      "[QRV]\r\nEMAILASSISTENZA=vecchio@comune.example\r\nSITOWEB=https://vecchio.example\r\n"));
}
