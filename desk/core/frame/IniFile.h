#pragma once
// A Windows INI file kept whole in memory: Windows-1252 text, lines ended by CR LF,
// sections and keys matched without regard to case. Lines the program does not
// change (unknown sections and keys, comments, blank lines) are written back byte
// for byte.
//
// Values: blanks around the key and the value do not count; a value of two or more
// characters between double quotes loses them when read; a value that begins or
// ends with a blank, or begins and ends with a double quote, is written quoted.
//
// Several desks may share one file (an archive on a server, one program folder): each
// reads it at start and saves it when its settings are confirmed and at its end. A save
// reads the file again and writes over it only the keys whose values this object changed
// since it read them (or last saved them); every other line stays as the file holds it
// then, another desk's save and a hand's edit alike. Saves take turns under a short lock
// file beside the file, so that no two read and write at once.

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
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
  // What is written is the file as it is now with this object's changes over it (this
  // object's whole text where there is no file now). A file that cannot be read again,
  // or whose lock another desk keeps past lockWait(), is not written: Failed.
  Saved save(const QString& path);
  // How long a save waits for another desk's save; a lock older than its staleness is
  // one a killed desk left, and is taken over.
  void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
  std::chrono::milliseconds lockWait() const { return lockWait_; }
  static constexpr std::chrono::milliseconds lockStaleness() { return std::chrono::milliseconds(4000); }
  static QString lockFileOf(const QString& path) { return path + QStringLiteral(".lock"); }

  // The file's text as read: nothing of it counts as changed.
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
  struct Change {
    QString section;
    QString key;
    QString value;
  };
  static Line parse(const QByteArray& raw);
  // Index of the first section header with this name, or -1.
  static qsizetype findSection(const QList<Line>& lines, const QString& section);
  static qsizetype findKey(const QList<Line>& lines, qsizetype sectionLine, const QString& key);
  static std::optional<QString> valueIn(const QList<Line>& lines, const QString& section, const QString& key);
  // The keys whose values differ from those read, in the order of the lines.
  QList<Change> changes() const;
  // The text to write: the file as it is now with the changes over it. 0, or the error
  // that kept the file from being read.
  int mergedWithFile(const QString& path, QByteArray& merged) const;
  Saved write(const QString& path, const QByteArray& text) const;

  QList<Line> lines_;
  QList<Line> read_;  // as read or last saved: what this object did not change
  std::chrono::milliseconds lockWait_{5000};
};

}  // namespace pelorin
