/*
 * Each search starts from kBase and appends one line per filled input. Each such line has a named
 * placeholder whose value is appended to bindings in the same order, with the supply limit added
 * last. sql() joins every line into a full select. condition() replaces the select line with the
 * bare base condition, giving a filter with the same placeholders.
 */
#include "desk/core/review/UnitSearch.h"

#include "desk/core/archive/ArchiveDialect.h"

namespace pelorin {

namespace {

const QString kBaseCondition = QStringLiteral("(ID_UIU > 0)");
const QString kBase = QStringLiteral("select * from UIU where ") + kBaseCondition;

// Zero-padded text to match the stored columns: digits(12, 4) gives "0012".
QString digits(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// One more condition with its one value.
void addCondition(UnitSearchQuery& q, const QString& condition, const QString& name, const QVariant& value) {
  q.lines << condition;
  q.bindings.append({name, value});
}

void addSupply(UnitSearchQuery& q, bool onlySupply, qint64 idPacchetto) {
  if (onlySupply)
    addCondition(q, QStringLiteral("and (ID_PACCHETTO = :idp)"), QStringLiteral(":idp"), idPacchetto);
}

}  // namespace

// Only a to z change: "via è" gives "VIA è", and accented and other letters stay as typed.
QString upperAsciiLetters(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

UnitSearchQuery referenceSearch(const ReferenceSearch& in, bool onlySupply, qint64 idPacchetto) {
  UnitSearchQuery q;
  q.lines << kBase;
  // A blank or spaces-only section is skipped; otherwise it is bound untrimmed, exactly as typed.
  if (!in.sezione.trimmed().isEmpty())
    addCondition(q, QStringLiteral("and (SEZIONE = :sez)"), QStringLiteral(":sez"), in.sezione);
  // Zero or negative numeric inputs add no condition.
  if (in.foglio > 0)
    addCondition(q, QStringLiteral("and (FOGLIO = :fgl)"), QStringLiteral(":fgl"), digits(in.foglio, 4));
  if (in.numero > 0)
    addCondition(q, QStringLiteral("and (NUMERO = :num)"), QStringLiteral(":num"), digits(in.numero, 5));
  if (in.denominatore > 0)
    addCondition(q, QStringLiteral("and (DENOMINATORE = :den)"), QStringLiteral(":den"),
                 digits(in.denominatore, 4));
  if (in.subalterno > 0)
    addCondition(q, QStringLiteral("and (SUBALTERNO = :sub)"), QStringLiteral(":sub"),
                 digits(in.subalterno, 4));
  addSupply(q, onlySupply, idPacchetto);
  return q;
}

UnitSearchQuery addressSearch(const AddressSearch& in, bool onlySupply, qint64 idPacchetto) {
  UnitSearchQuery q;
  q.lines << kBase;
  // An exact match against the upper-cased column.
  if (!in.toponimo.trimmed().isEmpty())
    addCondition(q, QStringLiteral("and (UPPER(TOPONIMO) = :toponimo)"), QStringLiteral(":toponimo"),
                 upperAsciiLetters(in.toponimo));
  // Both the condition text and the bound pattern come from likeEscaped and likePrefix, applied to
  // the upper-cased address.
  if (!in.indirizzo.trimmed().isEmpty())
    addCondition(q,
                 QStringLiteral("and (UPPER(INDIRIZZO) %1)").arg(likeEscaped(QStringLiteral(":indirizzo"))),
                 QStringLiteral(":indirizzo"), likePrefix(upperAsciiLetters(in.indirizzo)));
  addSupply(q, onlySupply, idPacchetto);
  return q;
}

// For lines {kBase, "and (FOGLIO = :fgl)"} this gives "(ID_UIU > 0)\nand (FOGLIO = :fgl)".
QString UnitSearchQuery::condition() const {
  return (QStringList{kBaseCondition} + lines.mid(1)).join(QLatin1Char('\n'));
}

}  // namespace pelorin
