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
  // A supply's path as the archive keeps it (PACCHETTI.PATH, ORVEL.PATH), as this
  // installation reads and writes it: one inside this FORNITURE as it is; any other,
  // left by a program folder that was moved or copied, as the same file below this
  // FORNITURE/<STUN>. Empty when the stored path names no supply's file.
  QString supplyPath(const QString& stored) const;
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
