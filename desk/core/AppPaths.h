#pragma once
// Every path of the program's own files is built from its program folder.

#include <QDir>
#include <QString>

namespace pelorin {

struct AppPaths {
  QString programFolder;  // absolute, without a trailing slash

  QString file(const QString& relative) const { return QDir(programFolder).filePath(relative); }
  QString dati() const { return file(QStringLiteral("dati")); }
  QString archiveFile() const { return file(QStringLiteral("dati/archivio.db")); }
  QString forniture() const { return file(QStringLiteral("FORNITURE")); }
  QString supplyFolder(const QString& stun) const { return QDir(forniture()).filePath(stun); }
  QString temp() const { return file(QStringLiteral("temp")); }
  QString trasmissioni() const { return file(QStringLiteral("trasmissioni")); }
  QString salvataggi() const { return file(QStringLiteral("Salvataggi")); }
  QString orvelPdfFolder() const { return file(QStringLiteral("OrvelPDF")); }
  QString orvelPdfProgram() const { return file(QStringLiteral("OrvelPDF/OrvelPDF")); }
  QString iniFile() const { return file(QStringLiteral("PELORIN.INI")); }
  // The installation's service addresses; the program only reads it.
  QString servicesFile() const { return file(QStringLiteral("SERVIZI.INI")); }
};

}  // namespace pelorin
