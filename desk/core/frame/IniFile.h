#pragma once
// A Windows INI file kept whole in memory: Windows-1252 text, lines ended by CR LF,
// sections and keys matched without regard to case. Lines the program does not
// change (unknown sections and keys, comments, blank lines) are written back byte
// for byte.
//
// Values: blanks around the key and the value do not count; a value of two or more
// characters between double quotes loses them when read; a value that begins or
// ends with a blank, or begins and ends with a double quote, is written quoted.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "desk/core/context/Outcome.h"

namespace pelorin {

class Messages;

class IniFile {
 public:
  // What a save came to: done; done but not confirmed by the disk (the new file holds
  // the name, a power cut may still take it); or failed (the old file stays).
  struct Saved {
    enum class Result { Done, Unconfirmed, Failed };
    Result result = Result::Done;
    QString message;  // the clerk's text, unless done

    // The new settings are in the file, confirmed or not.
    bool written() const { return result != Result::Failed; }
    // The message in its box: a warning for settings saved but not confirmed, an error
    // for settings not saved, nothing when done.
    void tell(Messages& messages) const;
  };

  // Reads the whole file; a missing file reads as an empty one.
  Outcome load(const QString& path);
  // Writes the whole file beside the old one, then gives it the name: a failure keeps
  // the old file, except where only the disk's confirmation of the new name failed.
  Saved save(const QString& path) const;

  void setBytes(const QByteArray& bytes);
  QByteArray bytes() const;

  // The value as read (trimmed and unquoted), or nothing when the key is absent.
  std::optional<QString> value(const QString& section, const QString& key) const;
  // Sets a text value (quoted when needed); the line is left as it stands when it
  // already holds that value. A new key goes at the end of its section, a new
  // section at the end of the file.
  void setValue(const QString& section, const QString& key, const QString& text);

  void setBool(const QString& section, const QString& key, bool value);
  void setInt(const QString& section, const QString& key, int value);

  // Boolean rule of the file: TRUE/YES/Y and FALSE/NO/N in any case, otherwise an
  // integer, non-zero meaning true. Nothing when the text is none of these.
  static std::optional<bool> toBool(const QString& text);
  static std::optional<int> toInt(const QString& text);
  static QString quoted(const QString& text);
  static QString unquoted(const QString& text);

 private:
  struct Line {
    QByteArray raw;
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    QString name;   // section or key name, trimmed
    QString value;  // key lines: the value as read
  };
  static Line parse(const QByteArray& raw);
  // Index of the first section header with this name, or -1.
  qsizetype findSection(const QString& section) const;
  qsizetype findKey(qsizetype sectionLine, const QString& key) const;

  QList<Line> lines_;
};

}  // namespace pelorin
