/*
 * Maps PELORIN.INI keys to DeskSettings fields and back. The ENTE text keys come from one table of
 * key name, member pointer and default, which both loading and saving walk, so the two stay in
 * step. The two ESEG values are converted one by one, and a bad value keeps its default and adds
 * one warning line. readSettings fills the settings only when the file loaded; saveSettings writes
 * the ENTE and ESEG keys but never ARCHIVIO.
 */
#include "desk/core/frame/DeskSettings.h"

namespace pelorin {

namespace {

const QString kEnte = QStringLiteral("ENTE");
const QString kEseg = QStringLiteral("ESEG");
const QString kArchivio = QStringLiteral("ARCHIVIO");
const QString kServizio = QStringLiteral("SERVIZIO");

struct TextKey {
  const char16_t* name;
  // A pointer to a member lets one loop assign any text field of EnteSettings.
  QString EnteSettings::*field;
  const char16_t* byDefault;
};

// In the file's order.
const TextKey kTextKeys[] = {
    {u"DENOMINAZIONE", &EnteSettings::denominazione, u"COMUNE DI "},
    {u"INDIRIZZO", &EnteSettings::indirizzo, u""},
    {u"CAP", &EnteSettings::cap, u""},
    {u"CITTA", &EnteSettings::citta, u""},
    {u"PROVINCIA", &EnteSettings::provincia, u""},
    {u"CODICEFISCALE", &EnteSettings::codiceFiscale, u""},
    {u"TEL", &EnteSettings::tel, u""},
    {u"FAX", &EnteSettings::fax, u""},
    {u"EMAIL", &EnteSettings::email, u""},
    {u"RESPCOGNOME", &EnteSettings::respCognome, u""},
    {u"RESPNOME", &EnteSettings::respNome, u""},
    {u"BELFIORE", &EnteSettings::belfiore, u""},
};

QString badValue(const QString& section, const QString& key, const QString& value, const QString& used) {
  return QStringLiteral("Valore non valido nel file PELORIN.INI: %1\\%2=%3\rViene usato il valore %4.")
      .arg(section, key, value, used);
}

}  // namespace

QStringList loadSettings(const IniFile& ini, DeskSettings& settings) {
  QStringList warnings;
  for (const TextKey& k : kTextKeys) {
    const QString name = QString::fromUtf16(k.name);
    // Only an absent key takes the default: a key that is present but empty keeps its empty value,
    // even for DENOMINAZIONE.
    settings.ente.*k.field = ini.value(kEnte, name).value_or(QString::fromUtf16(k.byDefault));
  }

  // Reset to its default before reading, so a missing key cannot leave a value from an earlier
  // load.
  settings.primaEsecuzione = true;
  if (const std::optional<QString> v = ini.value(kEseg, QStringLiteral("PRIMAESECUZIONE"))) {
    // A value toBool cannot convert gives one warning naming ESEG\PRIMAESECUZIONE, the value read
    // and TRUE.
    if (const std::optional<bool> b = IniFile::toBool(*v))
      settings.primaEsecuzione = *b;
    else
      warnings << badValue(kEseg, QStringLiteral("PRIMAESECUZIONE"), *v, QStringLiteral("TRUE"));
  }
  settings.provaUpdate = 0;
  if (const std::optional<QString> v = ini.value(kEseg, QStringLiteral("PROVAUPDATE"))) {
    if (const std::optional<int> n = IniFile::toInt(*v))
      settings.provaUpdate = *n;
    else
      warnings << badValue(kEseg, QStringLiteral("PROVAUPDATE"), *v, QStringLiteral("0"));
  }
  // Trimmed, so a blank or whitespace-only value counts as empty and the archive file is used.
  settings.archiveService = ini.value(kArchivio, kServizio).value_or(QString()).trimmed();
  return warnings;
}

SettingsRead readSettings(const QString& iniFile) {
  SettingsRead r;
  r.read = r.ini.load(iniFile);
  // When loading fails, the warnings stay empty and the settings keep the defaults of their
  // constructor.
  if (r.read) r.warnings = loadSettings(r.ini, r.settings);
  return r;
}

void saveSettings(IniFile& ini, const DeskSettings& settings) {
  // ARCHIVIO\SERVIZIO is not written here, so the file keeps whatever value was loaded into `ini`.
  for (const TextKey& k : kTextKeys) ini.setValue(kEnte, QString::fromUtf16(k.name), settings.ente.*k.field);
  ini.setBool(kEseg, QStringLiteral("PRIMAESECUZIONE"), settings.primaEsecuzione);
  ini.setInt(kEseg, QStringLiteral("PROVAUPDATE"), settings.provaUpdate);
}

}  // namespace pelorin
