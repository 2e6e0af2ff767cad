#pragma once
// Filling an RTF template such as the subject sheet "mod_sog.rtf". The template is an
// ordinary RTF file (Windows-1252) with markers in its text:
//   {{NAME}}              the value of the variable NAME (unknown names give nothing)
//   {{#BLOCK}} ... {{/BLOCK}}
//                         the part between the two markers is written once for each
//                         row of the data set BLOCK; inside it {{NAME}} is first the
//                         row's value of NAME, then the variable of that name
// Names are upper-case letters, digits and '_'. Every value is written as RTF text:
// '\', '{' and '}' are escaped, characters beyond ASCII become \'xx (or \uN? when
// Windows-1252 has none), a line break becomes \line, so a value can never change
// the document's structure.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pelorin {

using RtfValues = QHash<QString, QString>;

class RtfTemplate {
 public:
  // Nothing when the file cannot be read.
  static std::optional<RtfTemplate> load(const QString& path);
  static RtfTemplate fromBytes(const QByteArray& bytes) { return RtfTemplate(bytes); }

  // The document with the variables and one copy of the block `block` per row.
  QByteArray fill(const RtfValues& variables, const QString& block, const QList<RtfValues>& rows) const;

 private:
  explicit RtfTemplate(QByteArray bytes) : bytes_(std::move(bytes)) {}
  QByteArray bytes_;
};

// A value as RTF text.
QByteArray rtfText(const QString& value);

}  // namespace pelorin
