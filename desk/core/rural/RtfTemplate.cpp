/*
 * RtfTemplate keeps the template's bytes as read. fill splits them at each {{#block}}…{{/block}}
 * pair: text outside the pairs is substituted with the variables, and each pair's body is copied
 * once per row, where a row's values come before the variables. substitute finds {{NAME}} markers
 * and writes each value through rtfText. Text that is not a marker is copied byte for byte.
 */
#include "desk/core/rural/RtfTemplate.h"

#include <QFile>

#include "common/Cp1252.h"

namespace pelorin {

namespace {

// Lower-case letters are not name characters, so "{{name}}" stays literal text.
bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Replaces every {{NAME}} of `text` with the escaped value `lookup` gives.
template <typename Lookup>
void substitute(QByteArray& out, QByteArrayView text, Lookup lookup) {
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype open = text.indexOf("{{", i);
    if (open < 0) break;
    qsizetype end = open + 2;
    while (end < text.size() && isNameChar(text[end])) ++end;
    // In "{{\field", end equals open + 2, so the text up to and including the first brace is
    // copied and the scan resumes at the second brace.
    if (end == open + 2 || !text.sliced(end).startsWith("}}")) {
      // Not a marker (e.g. "{{\field"): keep the first brace and look on.
      out += text.sliced(i, open + 1 - i);
      i = open + 1;
      continue;
    }
    out += text.sliced(i, open - i);
    // An unknown name gives an empty QString from the lookup, so the marker simply disappears.
    out += rtfText(lookup(QString::fromLatin1(text.sliced(open + 2, end - open - 2))));
    i = end + 2;
  }
  // Whatever follows the last marker, or the whole text when none exists, is copied unchanged.
  out += text.sliced(i);
}

}  // namespace

std::optional<RtfTemplate> RtfTemplate::load(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return RtfTemplate(f.readAll());
}

QByteArray RtfTemplate::fill(const RtfValues& variables, const QString& block,
                             const QList<RtfValues>& rows) const {
  const auto variable = [&](const QString& name) { return variables.value(name); };
  // '#' and '/' are not name characters, so an unpaired block marker passes through substitute as
  // literal text.
  const QByteArray open = "{{#" + block.toLatin1() + "}}";
  const QByteArray close = "{{/" + block.toLatin1() + "}}";
  const QByteArrayView all(bytes_);
  QByteArray out;
  out.reserve(bytes_.size() * 2);
  qsizetype from = 0;
  for (;;) {
    const qsizetype start = all.indexOf(open, from);
    // The close is sought only after this open. When either is missing the loop ends, and the
    // rest, stray markers included, is treated as ordinary text.
    const qsizetype stop = start < 0 ? -1 : all.indexOf(close, start + open.size());
    if (stop < 0) break;
    substitute(out, all.sliced(from, start - from), variable);
    const QByteArrayView body = all.sliced(start + open.size(), stop - start - open.size());
    // With no rows the block's body is left out entirely.
    for (const RtfValues& row : rows)
      substitute(out, body, [&](const QString& name) {
        const auto it = row.constFind(name);
        return it != row.constEnd() ? *it : variables.value(name);
      });
    from = stop + close.size();
  }
  substitute(out, all.sliced(from), variable);
  return out;
}

QByteArray rtfText(const QString& value) {
  QByteArray out;
  const QList<uint> points = value.toUcs4();
  for (qsizetype i = 0; i < points.size(); ++i) {
    const uint c = points[i];
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += char(c);
    } else if (c == '\r' || c == '\n') {
      // "\r\n" gives one \line, not two.
      if (c == '\r' && i + 1 < points.size() && points[i + 1] == '\n') ++i;
      out += "\\line ";
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c < 0x20 || c == 0x7f) {
      // Control characters have no place in the text.
    } else if (c < 0x80) {
      out += char(c);
    } else {
      const QByteArray utf8 = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1).toUtf8();
      const std::string single =
          common::utf8ToCp1252(std::string_view(utf8.constData(), size_t(utf8.size())), '\0');
      // A character Windows-1252 holds becomes two lower-case hex digits: "è" gives \'e8.
      if (single.size() == 1 && single[0] != '\0') {
        out += QByteArrayLiteral("\\'") + QByteArray::number(uchar(single[0]), 16).rightJustified(2, '0');
      } else {
        // \uN takes a signed 16-bit number; beyond the first plane, one per UTF-16 half.
        const QString units = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        for (QChar u : units) out += "\\u" + QByteArray::number(qint16(u.unicode())) + '?';
      }
    }
  }
  return out;
}

}  // namespace pelorin
