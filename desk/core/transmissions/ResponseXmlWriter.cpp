/*
 * Writes the response XML through calls in a fixed order. begin writes the declaration straight to
 * the device and opens the root, writeDocument is called once per document, and end writes the
 * attachment total and closes the root. Every element goes through open, close or value, and each
 * is followed by a CR LF written as character data, so the file has one element per line with no
 * indentation. Failures are not checked per call; they are gathered for hasError.
 */
#include "desk/core/transmissions/ResponseXmlWriter.h"

#include <QIODevice>

namespace pelorin {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// The text of the boolean elements.
QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

ResponseXmlWriter::ResponseXmlWriter(QIODevice* device) : device_(device), xml_(device) {
  // With formatting off, the only line breaks are the CR LF characters written after each element.
  xml_.setAutoFormatting(false);
}

// One pass over UTF-16 code units that copies only what is allowed. A high surrogate is kept
// together with the low one that follows it; either half alone is dropped. Example: "A", U+0001,
// "B" gives "AB".
QString ResponseXmlWriter::xmlSafe(const QString& text) {
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
        out.append(text.at(i));
        out.append(text.at(i + 1));
        ++i;
      }
      continue;
    }
    if (QChar::isLowSurrogate(c)) continue;
    // Drops C0 controls other than tab, LF and CR.
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
    if (c == 0xFFFE || c == 0xFFFF) continue;
    out.append(QChar(c));
  }
  return out;
}

void ResponseXmlWriter::begin(const QString& comune) {
  // The declaration is written as the agency's files have it (blank before "?>"),
  // which the XML writer's own start-document line does not give.
  const QByteArray declaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
  // The declaration bypasses the stream writer, so a short write is remembered here; the writer's
  // own error state would not see it.
  if (device_->write(declaration) != declaration.size()) declarationFailed_ = true;
  // The root stays open until end. begin must therefore run before any writeDocument, and before
  // the stream writer has written anything.
  open(QStringLiteral("SegnalazioniL80"));
  value(QStringLiteral("Comune"), comune);
}

void ResponseXmlWriter::writeDocument(const ResponseDocument& document) {
  open(QStringLiteral("Segnalazione"));
  value(QStringLiteral("ProtocolloRegistrazione"), document.protocollo);
  open(QStringLiteral("EsitoControllo"));
  // Outcome codes are compared exactly. DC gets the coherent block, DI the incoherent block with
  // all building rows and then all unit rows, AI a single flag, and any other value leaves
  // EsitoControllo empty.
  if (document.esitoControllo == QLatin1String("DC")) {
    open(QStringLiteral("DichiarazioneCoerente"));
    // For DC, a tipoCoerenza other than C or D writes an empty DichiarazioneCoerente element.
    if (document.tipoCoerenza == QLatin1String("C"))
      flag(QStringLiteral("CoerenzaCompleta"), true);
    else if (document.tipoCoerenza == QLatin1String("D"))
      flag(QStringLiteral("CoerenzaDocumentale"), true);
    close();
  } else if (document.esitoControllo == QLatin1String("DI")) {
    open(QStringLiteral("DichiarazioneIncoerente"));
    for (const BuildingIncoherence& row : document.buildings) building(row);
    for (const UnitIncoherence& row : document.units) unit(row);
    close();
  } else if (document.esitoControllo == QLatin1String("AI")) {
    flag(QStringLiteral("AssenzaInformazioni"), true);
  }
  close();  // EsitoControllo
  close();  // Segnalazione
}

void ResponseXmlWriter::end(int totaleAllegati) {
  // The total comes from the caller; the writer counts nothing itself.
  value(QStringLiteral("TotaleAllegati"), QString::number(totaleAllegati));
  close();  // SegnalazioniL80
}

bool ResponseXmlWriter::hasError() const { return declarationFailed_ || xml_.hasError(); }

void ResponseXmlWriter::open(const QString& name) {
  xml_.writeStartElement(name);
  // The line break after a start tag becomes the element's first text, so each nested element
  // begins on its own line.
  xml_.writeCharacters(kLineEnd);
}

void ResponseXmlWriter::close() {
  xml_.writeEndElement();
  xml_.writeCharacters(kLineEnd);
}

void ResponseXmlWriter::value(const QString& name, const QString& text) {
  // Only the value is cleaned; element names are fixed literals.
  xml_.writeTextElement(name, xmlSafe(text));
  xml_.writeCharacters(kLineEnd);
}

void ResponseXmlWriter::flag(const QString& name, bool on) { value(name, boolText(on)); }

void ResponseXmlWriter::identifiers(const CadastralReference& ref, bool withSubalterno) {
  // Written in this order. Foglio and Numero always appear, even when empty; the other parts
  // appear only when not empty, and Subalterno only for units.
  if (!ref.sezioneAmm.isEmpty()) value(QStringLiteral("SezioneAmministrativa"), ref.sezioneAmm);
  if (!ref.sezione.isEmpty()) value(QStringLiteral("SezioneUrbana"), ref.sezione);
  value(QStringLiteral("Foglio"), ref.foglio);
  value(QStringLiteral("Numero"), ref.numero);
  if (!ref.denominatore.isEmpty()) value(QStringLiteral("Denominatore"), ref.denominatore);
  if (!ref.edificialita.isEmpty()) value(QStringLiteral("Edificialita"), ref.edificialita);
  if (withSubalterno && !ref.subalterno.isEmpty()) value(QStringLiteral("Subalterno"), ref.subalterno);
}

void ResponseXmlWriter::building(const BuildingIncoherence& row) {
  open(QStringLiteral("Fabbricato"));
  open(QStringLiteral("IdentificativiFabbricato"));
  identifiers(row.ref, false);
  close();
  // Sopralluogo appears only when true, never as false. The completion date is written as
  // yyyy-MM-dd, and only when valid.
  if (row.sopralluogo) flag(QStringLiteral("Sopralluogo"), true);
  if (row.ultimazioneLavori.isValid())
    value(QStringLiteral("UltimazioneLavori"), row.ultimazioneLavori.toString(QStringLiteral("yyyy-MM-dd")));
  if (!row.nomeAllegato.isEmpty()) value(QStringLiteral("NomeAllegato"), row.nomeAllegato);
  close();
}

void ResponseXmlWriter::unit(const UnitIncoherence& row) {
  open(QStringLiteral("UIU"));
  open(QStringLiteral("IdentificativiUIU"));
  identifiers(row.ref, true);
  close();
  open(QStringLiteral("Incoerenze"));
  // The four flags are always written, true or false, inside Incoerenze, and the completion date
  // goes there too when it is valid.
  flag(QStringLiteral("Consistenza"), row.consistenza);
  flag(QStringLiteral("Destinazione"), row.destinazione);
  flag(QStringLiteral("Classamento"), row.classamento);
  flag(QStringLiteral("Planimetria"), row.planimetria);
  if (row.ultimazioneLavori.isValid())
    value(QStringLiteral("UltimazioneLavori"), row.ultimazioneLavori.toString(QStringLiteral("yyyy-MM-dd")));
  close();
  // The unit's inspection flag sits outside Incoerenze under its own name and, like the
  // building's, is written only when true.
  if (row.sopralluogo) flag(QStringLiteral("SopralluogoUiu"), true);
  if (!row.nomeAllegato.isEmpty()) value(QStringLiteral("NomeAllegato"), row.nomeAllegato);
  close();
}

}  // namespace pelorin
