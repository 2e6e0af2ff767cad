#pragma once
// The response file sent back to the agency: one line per element, CR LF after every
// line, no indentation, UTF-8. Values are written as stored (not trimmed) and escaped
// by the XML writer.

#include <QDate>
#include <QString>
#include <QXmlStreamWriter>

#include <vector>

class QIODevice;

namespace pelorin {

struct CadastralReference {
  QString sezioneAmm;
  QString sezione;
  QString foglio;
  QString numero;
  QString denominatore;
  QString subalterno;
  QString edificialita;
};

struct BuildingIncoherence {
  CadastralReference ref;  // its subalterno is not written
  bool sopralluogo = false;
  QDate ultimazioneLavori;  // not written when null
  QString nomeAllegato;     // not written when empty
};

struct UnitIncoherence {
  CadastralReference ref;
  bool consistenza = false;
  bool destinazione = false;
  bool classamento = false;
  bool planimetria = false;
  QDate ultimazioneLavori;
  bool sopralluogo = false;
  QString nomeAllegato;
};

struct ResponseDocument {
  QString protocollo;
  QString esitoControllo;                      // "DC", "DI", "AI" or anything else (empty outcome)
  QString tipoCoerenza;                        // "C" or "D" for "DC"
  std::vector<BuildingIncoherence> buildings;  // written for "DI" only
  std::vector<UnitIncoherence> units;
};

class ResponseXmlWriter {
 public:
  explicit ResponseXmlWriter(QIODevice* device);

  // The declaration, the opening root line and the municipality.
  void begin(const QString& comune);
  void writeDocument(const ResponseDocument& document);
  // The attachment count and the closing root line.
  void end(int totaleAllegati);

  // True once the device refused a write (or the writer met bad text).
  bool hasError() const;

  // Drops what XML 1.0 does not allow in character data (C0 controls other than tab,
  // LF and CR, U+FFFE, U+FFFF, unpaired surrogates): census data may carry them and
  // the file must stay well-formed.
  static QString xmlSafe(const QString& text);

 private:
  void open(const QString& name);
  void close();
  void value(const QString& name, const QString& text);
  void flag(const QString& name, bool on);
  void identifiers(const CadastralReference& ref, bool withSubalterno);
  void building(const BuildingIncoherence& row);
  void unit(const UnitIncoherence& row);

  QIODevice* device_;
  QXmlStreamWriter xml_;
  bool declarationFailed_ = false;
};

}  // namespace pelorin
