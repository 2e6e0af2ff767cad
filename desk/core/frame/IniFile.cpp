/*
 * Keeps an INI file as a list of parsed lines, each with its raw bytes: values are read from the
 * parsed name and value, and text is written from the raw bytes. setBytes fills both lines_ and
 * the baseline read_, and setValue edits only lines_. save compares the two to find this object's
 * changes, lays them over a fresh read of the file under a lock file, writes the result whole,
 * then makes the saved lines the new baseline. Lookups use the first section of a name and the
 * first key of a name within it.
 */
#include "desk/core/frame/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>

#include "common/Cp1252.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/Messages.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// The file's bytes are Windows-1252; they pass through UTF-8 on their way to a QString, and encode
// goes the other way.
QString decode(const QByteArray& bytes) {
  return QString::fromStdString(common::cp1252ToUtf8(std::string_view(bytes.constData(), bytes.size())));
}

QByteArray encode(const QString& text) {
  return QByteArray::fromStdString(common::utf8ToCp1252(text.toStdString()));
}

}  // namespace

IniFile::Line IniFile::parse(const QByteArray& raw) {
  Line line;
  line.raw = raw;
  const QString text = decode(raw).trimmed();
  if (text.isEmpty() || text.startsWith(u';')) return line;
  // A line that opens a bracket but does not close it is no header, and is tried as a key below.
  if (text.startsWith(u'[') && text.endsWith(u']')) {
    line.kind = Line::Kind::Section;
    line.name = text.mid(1, text.size() - 2).trimmed();
    return line;
  }
  const qsizetype eq = text.indexOf(u'=');
  // The '=' must have something before it: a line such as "=x" stays Other, so no key has an empty
  // name.
  if (eq > 0) {
    line.kind = Line::Kind::Key;
    line.name = text.left(eq).trimmed();
    line.value = unquoted(text.mid(eq + 1).trimmed());
  }
  return line;
}

Outcome IniFile::load(const QString& path) {
  QFile f(path);
  if (!f.exists()) {
    lines_.clear();
    return Outcome::success();
  }
  errno = 0;
  if (!f.open(QIODevice::ReadOnly)) {
    // Qt opens a folder and refuses it itself, leaving errno as it was.
    const int why = QFileInfo(path).isDir() ? EISDIR : lastSystemError();
    return Outcome::failure(QStringLiteral("Impossibile leggere il file %1: %2")
                                .arg(QDir::toNativeSeparators(path), systemErrorText(why)));
  }
  setBytes(f.readAll());
  return Outcome::success();
}

void IniFile::Saved::tell(Messages& messages) const {
  if (result == Result::Unconfirmed) messages.warning(message);
  if (result == Result::Failed) messages.error(message);
}

IniFile::Saved IniFile::save(const QString& path) {
  QLockFile lock(lockFileOf(path));
  // A lock file older than lockStaleness(), 4000 ms, is taken over, so one left by a killed save
  // does not block later saves for good.
  lock.setStaleLockTime(int(lockStaleness().count()));
  // A lock that cannot be made at all (a folder not writable, a full disk) keeps no other
  // desk out: the write below meets the same cause and tells it.
  if (!lock.tryLock(int(lockWait_.count())) && lock.error() == QLockFile::LockFailedError)
    return {Saved::Result::Failed,
            disk::notSavedText(path, QStringLiteral("in questo momento è in uso da un altro utente, che "
                                                    "sta salvando le impostazioni")) +
                QStringLiteral("\rAttendere qualche istante, poi salvare di nuovo le impostazioni.")};
  // Another clerk's desk of the group may meet it, left by a run that never ended.
  if (lock.isLocked()) disk::shareMade(lockFileOf(path));
  QByteArray text;
  // The file is read again while the lock is held, so no other desk's save can land between this
  // read and the write.
  if (const int why = mergedWithFile(path, text)) {
    const QString cause = why == EISDIR
                              ? fileWriteErrorText(why)
                              : QStringLiteral("non è stato possibile leggerne il contenuto attuale (%1)")
                                    .arg(systemErrorText(why));
    return {Saved::Result::Failed, disk::notSavedText(path, cause)};
  }
  const Saved saved = write(path, text);
  // Only a written save moves the baseline; after a failure the same keys still count as changed,
  // and the next save writes them again.
  if (saved.written()) read_ = lines_;
  return saved;
}

IniFile::Saved IniFile::write(const QString& path, const QByteArray& text) const {
  // The bytes are synced before the rename; the new name is synced here.
  if (const int why = disk::saveWhole(path, text))
    return {Saved::Result::Failed, disk::notSavedText(path, fileWriteErrorText(why))};
  // The new file holds the name already: what is missing is the disk's word that it keeps it.
  if (const int why = disk::syncFolder(QFileInfo(path).absolutePath()))
    return {
        Saved::Result::Unconfirmed,
        QStringLiteral("Le impostazioni sono state salvate nel file %1, ma il disco non ha confermato di "
                       "averle registrate (%2): un'interruzione di corrente potrebbe farle perdere.\r"
                       "Al prossimo avvio controllare che le impostazioni dell'Ente siano quelle salvate; "
                       "se il problema si ripete, far controllare il disco della cartella del programma %3.")
            .arg(QDir::toNativeSeparators(path), systemErrorText(why),
                 QDir::toNativeSeparators(QFileInfo(path).absolutePath()))};
  return {};
}

// With no file, this object's whole text is written. Otherwise the file is parsed into a fresh
// object and only the changed keys are set on it, so lines another desk or a hand changed since
// this object read them survive.
int IniFile::mergedWithFile(const QString& path, QByteArray& merged) const {
  QFile f(path);
  if (!f.exists()) {
    merged = bytes();
    return 0;
  }
  if (QFileInfo(path).isDir()) return EISDIR;
  errno = 0;
  if (!f.open(QIODevice::ReadOnly)) return lastSystemError();
  IniFile now;
  now.setBytes(f.readAll());
  if (f.error() != QFileDevice::NoError) return lastSystemError();
  for (const Change& c : changes()) now.setValue(c.section, c.key, c.value);
  merged = now.bytes();
  return 0;
}

QList<IniFile::Change> IniFile::changes() const {
  QList<Change> changed;
  QString section;
  bool inSection = false;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Line::Kind::Section) {
      section = line.name;
      inSection = true;
    }
    // Only the line the key is read from: a later one of the same name is never read.
    if (line.kind != Line::Kind::Key || !inSection ||
        findKey(lines_, findSection(lines_, section), line.name) != i)
      continue;
    // A key absent from read_ gives nothing, which never equals a value, so a key added since
    // reading always counts as a change. A key set back to the value it was read with does not.
    if (valueIn(read_, section, line.name) != line.value) changed.append({section, line.name, line.value});
  }
  return changed;
}

void IniFile::setBytes(const QByteArray& bytes) {
  lines_.clear();
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  while (start < n) {
    qsizetype end = start;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    lines_.append(parse(bytes.mid(start, end - start)));
    // CR LF ends one line, and a lone CR or LF ends one too: "a\r\n\nb" gives three lines, "a", an
    // empty one and "b". A line end at the very end adds no empty line.
    if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  read_ = lines_;
}

// Every line gets CR LF, the last one too, so a file read with LF ends or without a final line end
// is written back with CR LF throughout.
QByteArray IniFile::bytes() const {
  QByteArray out;
  for (const Line& l : lines_) {
    out += l.raw;
    out += "\r\n";
  }
  return out;
}

qsizetype IniFile::findSection(const QList<Line>& lines, const QString& section) {
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::Kind::Section && lines[i].name.compare(section, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

qsizetype IniFile::findKey(const QList<Line>& lines, qsizetype sectionLine, const QString& key) {
  if (sectionLine < 0) return -1;
  for (qsizetype i = sectionLine + 1; i < lines.size() && lines[i].kind != Line::Kind::Section; ++i)
    if (lines[i].kind == Line::Kind::Key && lines[i].name.compare(key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

std::optional<QString> IniFile::valueIn(const QList<Line>& lines, const QString& section,
                                        const QString& key) {
  const qsizetype k = findKey(lines, findSection(lines, section), key);
  if (k < 0) return std::nullopt;
  return lines[k].value;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
  return valueIn(lines_, section, key);
}

void IniFile::setValue(const QString& section, const QString& key, const QString& text) {
  qsizetype s = findSection(lines_, section);
  if (s < 0) {
    // A new section is set apart from the text above it by one blank line, unless the file is
    // empty or already ends in a blank line.
    if (!lines_.isEmpty() && !lines_.last().raw.trimmed().isEmpty()) lines_.append(parse(QByteArray()));
    lines_.append(parse(encode(QStringLiteral("[%1]").arg(section))));
    s = lines_.size() - 1;
  }
  const qsizetype k = findKey(lines_, s, key);
  if (k >= 0) {
    // An equal value leaves the raw line as it is, its spacing and quotes included, so bytes()
    // gives back what was read.
    if (lines_[k].value == text) return;
    // The line is rebuilt from the key's name as read, keeping its case, with no blanks around
    // '=': "  Nome = x" set to y becomes "Nome=y".
    lines_[k] = parse(encode(lines_[k].name + u'=' + quoted(text)));
    return;
  }
  // After the last line of the section that is not blank.
  qsizetype at = s + 1;
  for (qsizetype i = s + 1; i < lines_.size() && lines_[i].kind != Line::Kind::Section; ++i)
    if (!lines_[i].raw.trimmed().isEmpty()) at = i + 1;
  lines_.insert(at, parse(encode(key + u'=' + quoted(text))));
}

void IniFile::setBool(const QString& section, const QString& key, bool value) {
  setValue(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void IniFile::setInt(const QString& section, const QString& key, int value) {
  setValue(section, key, QString::number(value));
}

std::optional<bool> IniFile::toBool(const QString& text) {
  static const QStringList yes{QStringLiteral("TRUE"), QStringLiteral("YES"), QStringLiteral("Y")};
  static const QStringList no{QStringLiteral("FALSE"), QStringLiteral("NO"), QStringLiteral("N")};
  if (yes.contains(text, Qt::CaseInsensitive)) return true;
  if (no.contains(text, Qt::CaseInsensitive)) return false;
  // Any other text is judged by toInt: "2" gives true, "0" gives false, and "si" gives nothing.
  if (const std::optional<int> n = toInt(text)) return *n != 0;
  return std::nullopt;
}

std::optional<int> IniFile::toInt(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}

// Quoting makes unquoted give the value back: ' a' is written as '" a"', and '"x"' as '""x""',
// which reads back as '"x"'. A lone '"' is written as '"""' and reads back as '"'; empty text
// stays empty.
QString IniFile::quoted(const QString& text) {
  if (text.isEmpty()) return text;
  const bool blankAtEnd = text.front() == u' ' || text.back() == u' ';
  const bool inQuotes = text.front() == u'"' && text.back() == u'"';
  return blankAtEnd || inQuotes ? u'"' + text + u'"' : text;
}

QString IniFile::unquoted(const QString& text) {
  if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') return text.mid(1, text.size() - 2);
  return text;
}

}  // namespace pelorin
