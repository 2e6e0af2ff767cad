/*
 * Builds parameterized searches on UIU rows: a base selection, then one "and" line per filled
 * field. Each value is bound by name rather than written into the text. A search can be limited to
 * one supply. condition() gives the same filters without the select head.
 */
#include "desk/core/UnitSearch.h"

namespace pelorin {

namespace {

const QString kBaseCondition = QStringLiteral("(ID_UIU > 0)");
const QString kBase = QStringLiteral("select * from UIU where ") + kBaseCondition;

// digits(7, 4) gives "0007": the fields are compared as zero-padded text.
QString digits(int value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

void addSupply(UnitSearchQuery& q, bool onlySupply, qint64 idPacchetto) {
  if (!onlySupply) return;
  q.lines << QStringLiteral("and (ID_PACCHETTO = :idp)");
  q.bindings.append({QStringLiteral(":idp"), idPacchetto});
}

}  // namespace

// Only ASCII a–z are raised; every other character keeps its case.
QString upperAsciiLetters(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

UnitSearchQuery referenceSearch(const ReferenceSearch& in, bool onlySupply, qint64 idPacchetto) {
  UnitSearchQuery q;
  q.lines << kBase;
  // A blank section adds no filter; a filled one is bound untrimmed.
  if (!in.sezione.trimmed().isEmpty()) {
    q.lines << QStringLiteral("and (SEZIONE = :sez)");
    q.bindings.append({QStringLiteral(":sez"), in.sezione});
  }
  // Zero or less means the field was left empty.
  if (in.foglio > 0) {
    q.lines << QStringLiteral("and (FOGLIO = :fgl)");
    q.bindings.append({QStringLiteral(":fgl"), digits(in.foglio, 4)});
  }
  if (in.numero > 0) {
    q.lines << QStringLiteral("and (NUMERO = :num)");
    q.bindings.append({QStringLiteral(":num"), digits(in.numero, 5)});
  }
  if (in.denominatore > 0) {
    q.lines << QStringLiteral("and (DENOMINATORE = :den)");
    q.bindings.append({QStringLiteral(":den"), digits(in.denominatore, 4)});
  }
  if (in.subalterno > 0) {
    q.lines << QStringLiteral("and (SUBALTERNO = :sub)");
    q.bindings.append({QStringLiteral(":sub"), digits(in.subalterno, 4)});
  }
  addSupply(q, onlySupply, idPacchetto);
  return q;
}

UnitSearchQuery addressSearch(const AddressSearch& in, bool onlySupply, qint64 idPacchetto) {
  UnitSearchQuery q;
  q.lines << kBase;
  if (!in.toponimo.trimmed().isEmpty()) {
    q.lines << QStringLiteral("and (UPPER(TOPONIMO) = :toponimo)");
    q.bindings.append({QStringLiteral(":toponimo"), upperAsciiLetters(in.toponimo)});
  }
  if (!in.indirizzo.trimmed().isEmpty()) {
    // Prefix match: "via roma" binds "VIA ROMA%".
    q.lines << QStringLiteral("and (UPPER(INDIRIZZO) LIKE :indirizzo)");
    q.bindings.append(
        {QStringLiteral(":indirizzo"), upperAsciiLetters(in.indirizzo) + QLatin1Char('%')});
  }
  addSupply(q, onlySupply, idPacchetto);
  return q;
}

QString UnitSearchQuery::condition() const {
  return (QStringList{kBaseCondition} + lines.mid(1)).join(QLatin1Char('\n'));
}

}  // namespace pelorin
