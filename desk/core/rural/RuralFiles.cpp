/*
 * RuralFiles.readFile loads one TER, TIT or SOG text file into the table of the same name. It
 * checks the name's extension and ente code, then refuses a NOME_FILE already present. It inserts
 * rows inside one transaction through readInTransaction. Lines are '|'-separated, and only those
 * whose first field is the ente's code are stored. terRow, titRow and sogRow turn them into values
 * in the order of the matching column array. Every failure goes through failed, which logs and
 * reports it.
 */
#include "desk/core/rural/RuralFiles.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QVariantList>

#include <cerrno>
#include <string>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/import/SupplyTextReader.h"
#include "desk/core/rural/RuralRightCodes.h"

namespace pelorin {

namespace {

const QString kWrongType = QStringLiteral("Tipo di file non valido");
const QString kWrongEnte = QStringLiteral("Il codice del'ente non corrisponde");
const QString kAlreadyRead = QStringLiteral("Il file è stato già letto in precedenza");
const QString kReadError = QStringLiteral("Si è verificato un errore nella lettura del file");

// nextField keeps at most 1000 characters after each bar, so a longer remainder of a line is cut
// off.
constexpr size_t kRestOfLine = 1000;

QVariant text(std::string_view field) { return fromCp1252(field); }
// An empty or unparsable field becomes 0, never NULL.
QVariant integer(std::string_view& line) { return rural::toInt(rural::nextField(line)); }
QVariant textField(std::string_view& line) { return text(rural::nextField(line)); }

// Strips every character at or below space, tabs and control characters included: " 1 \t" gives
// "1".
QString trimmedCode(const QString& code) {
  qsizetype from = 0, to = code.size();
  while (from < to && code.at(from).unicode() <= ' ') ++from;
  while (to > from && code.at(to - 1).unicode() <= ' ') --to;
  return code.mid(from, to - from);
}

// The columns of each table in file order, after NOME_FILE.
const char* const kTerColumns[] = {"COD_TER", "TIPO_TER",     "PROGRESSIVO", "TR",           "FOGLIO",
                                   "NUMERO",  "DENOMINATORE", "SUBALTERNO",  "EDIFICIALITA", "CLASSE",
                                   "ETTARI",  "ARE",          "CENTIARE"};
const char* const kTitColumns[] = {"COD_SOG",     "TIPO_SOG", "COD_TER",   "TIPO_TER",
                                   "COD_DIRITTO", "DIRITTO",  "TITOLO_NC", "QUOTA_NUM",
                                   "QUOTA_DEN",   "REGIME",   "SOGG_RIF"};
const char* const kSogColumns[] = {"COD_SOG",   "TIPO_SOG", "DENOMINAZIONE", "SESSO", "NATOIL",
                                   "LUOGONASC", "CF",       "SUPPL"};

// For kSogColumns, N is 8: NOME_FILE plus 8 names, and "?," repeated 8 times plus "?" gives 9
// placeholders.
template <size_t N>
QString insertStatement(const QString& table, const char* const (&columns)[N]) {
  QStringList names{QStringLiteral("NOME_FILE")};
  for (const char* c : columns) names.append(QString::fromLatin1(c));
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table, names.join(QLatin1Char(',')), QString(QStringLiteral("?,")).repeated(N) + QLatin1Char('?'));
}

// Thirteen values, in the order of kTerColumns; the reads must stay in the file's field order.
QVariantList terRow(std::string_view line) {
  QVariantList v;
  v << integer(line) << textField(line);                       // COD_TER, TIPO_TER
  v << integer(line) << integer(line) << integer(line);        // PROGRESSIVO, TR, FOGLIO
  v << textField(line) << integer(line);                       // NUMERO, DENOMINATORE
  v << textField(line) << textField(line) << textField(line);  // SUBALTERNO, EDIFICIALITA, CLASSE
  v << integer(line) << integer(line) << integer(line);        // ETTARI, ARE, CENTIARE
  return v;
}

QVariantList titRow(std::string_view line) {
  QVariantList v;
  v << integer(line) << textField(line) << integer(line) << textField(line);  // COD_SOG .. TIPO_TER
  const QString code = textField(line).toString();
  // COD_DIRITTO is stored as read, while DIRITTO is looked up from the trimmed code.
  v << code << rightDescription(trimmedCode(code));        // COD_DIRITTO, DIRITTO
  v << textField(line) << integer(line) << integer(line);  // TITOLO_NC, QUOTA_NUM, QUOTA_DEN
  v << textField(line) << integer(line);                   // REGIME, SOGG_RIF
  return v;
}

// Both branches give eight values, matching kSogColumns.
QVariantList sogRow(std::string_view line) {
  const QVariant none{QMetaType(QMetaType::QString)};
  QVariantList v;
  v << integer(line);
  const std::string_view tipo = rural::nextField(line);
  v << text(tipo);
  // A "P" line has four fields (surname, name, sex, birth date) where any other line has one name
  // field.
  if (tipo == "P") {
    const QString surname = textField(line).toString();
    const QString name = textField(line).toString();
    // Only "1" gives "M"; any other value, empty included, gives "F".
    const bool male = rural::nextField(line) == "1";
    const std::optional<QDate> born = rural::toDate(rural::nextField(line));
    v << surname + QLatin1Char(' ') + name << (male ? QStringLiteral("M") : QStringLiteral("F"));
    // Dates up to 30 December 1899 are the "no date" of the office's archives.
    v << (born && *born > QDate(1899, 12, 30) ? QVariant(born->toString(Qt::ISODate)) : none);
    v << textField(line) << textField(line) << textField(line);  // LUOGONASC, CF, SUPPL
  } else {
    const QVariant name = textField(line);
    v << name << none << none;                                   // a body has no sex nor birth date
    v << textField(line) << textField(line) << textField(line);  // seat, CF, SUPPL
  }
  return v;
}

}  // namespace

QString ruralTableName(RuralKind kind) {
  switch (kind) {
    case RuralKind::Ter: return QStringLiteral("TER");
    case RuralKind::Tit: return QStringLiteral("TIT");
    case RuralKind::Sog: return QStringLiteral("SOG");
  }
  // Reached only for a value outside the enum; the empty name would then match no file.
  return {};
}

namespace rural {

// "A|B|C" returns "A" and leaves "B|C"; with no bar, the whole rest is returned and line becomes
// empty.
std::string_view nextField(std::string_view& line) {
  const size_t bar = line.find('|');
  if (bar == std::string_view::npos) {
    const std::string_view field = line;
    line = {};
    return field;
  }
  const std::string_view field = line.substr(0, bar);
  line = line.substr(bar + 1, kRestOfLine);
  return field;
}

int toInt(std::string_view field) { return parseInteger(field).value_or(0); }

std::optional<QDate> toDate(std::string_view field) {
  if (trimBlanks(field).empty()) return std::nullopt;
  return parseDateDMY(field);
}

}  // namespace rural

RuralReadResult RuralFiles::readFile(RuralKind kind, const QString& path, RuralReadProgress* progress) {
  const QString table = ruralTableName(kind);
  const QString name = QFileInfo(path).fileName();
  // The extension is case-sensitive: "ABCD0001.TER" passes for TER, "ABCD0001.ter" does not. The
  // first four characters are then compared to the ente code ignoring case.
  if (!name.endsWith(QLatin1Char('.') + table, Qt::CaseSensitive)) {
    context_.messages->information(kWrongType);
    return RuralReadResult::WrongType;
  }
  const QString belfiore = context_.ente ? context_.ente->belfiore : QString();
  if (name.left(4).toUpper() != belfiore.toUpper()) {
    context_.messages->information(kWrongEnte);
    return RuralReadResult::WrongEnte;
  }
  // All table names have three letters, so this drops ".TER" and leaves "ABCD0001", the name
  // stored in NOME_FILE.
  const QString fileName = name.left(name.size() - 4);
  bool known = false;
  // A failed lookup is a read failure; a name already present is only informational.
  if (Outcome checked = alreadyRead(table, fileName, known); !checked) return failed(path, checked.message);
  if (known) {
    context_.messages->information(kAlreadyRead);
    return RuralReadResult::AlreadyRead;
  }

  ArchiveTransaction transaction(context_.db);
  if (!transaction.begin()) return failed(path, archiveFailureMessage(transaction.error()));
  if (progress) progress->started();
  const Outcome read = readInTransaction(kind, path, fileName, progress);
  // Commit is tried only when every line went in; progress is ended before any message is shown.
  const ArchiveWrite written = read ? transaction.commit() : ArchiveWrite::NotDone;
  if (progress) progress->ended();
  if (written == ArchiveWrite::NotDone) {
    transaction.rollback();
    // When reading failed its own message is shown; otherwise the commit's error is.
    return failed(path, read ? archiveFailureMessage(transaction.error()) : read.message);
  }
  switch (written) {
    case ArchiveWrite::DiskUnconfirmed:
      context_.messages->warning(diskUnconfirmedText(
          context_.db, QStringLiteral("Il file %1 è stato letto e registrato nell'archivio").arg(name),
          QStringLiteral(
              "Se dopo un'interruzione di corrente i dati del file %1 mancassero, leggerlo di nuovo")
              .arg(name)));
      break;
    case ArchiveWrite::Unknown:
      context_.messages->warning(writeUnknownText(
          transaction.error(), QStringLiteral("i dati del file %1").arg(name),
          QStringLiteral(
              "Più tardi, leggere di nuovo il file %1: se è già nell'archivio, il programma lo dirà")
              .arg(name)));
      break;
    case ArchiveWrite::Done:
    case ArchiveWrite::NotDone: break;
  }
  return RuralReadResult::Read;
}

// The fixed first line, then why; the log keeps which file.
RuralReadResult RuralFiles::failed(const QString& path, const QString& reason) {
  lastError_ = reason;
  const QString logged =
      QStringLiteral("Lettura del file %1 non riuscita: %2")
          .arg(QDir::toNativeSeparators(path), QString(reason).replace(QLatin1Char('\r'), u' '));
  qWarning().noquote() << logged;
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder)).append({logged});
  context_.messages->information(kReadError + QLatin1Char('\r') + reason);
  return RuralReadResult::Failed;
}

// known is set only on a match, so the caller must start it at false.
Outcome RuralFiles::alreadyRead(const QString& table, const QString& fileName, bool& known) {
  // Compared here rather than in SQL, so that accented letters match in any case too.
  ArchiveQuery query(context_.db);
  if (!query.exec(QStringLiteral("SELECT DISTINCT NOME_FILE FROM %1").arg(table)))
    return Outcome::failure(archiveFailureMessage(query.lastError()));
  while (query.next())
    if (query.value(0).toString().compare(fileName, Qt::CaseInsensitive) == 0) {
      known = true;
      break;
    }
  return Outcome::success();
}

Outcome RuralFiles::readInTransaction(RuralKind kind, const QString& path, const QString& fileName,
                                      ReadProgress* progress) {
  ArchiveQuery insert(context_.db);
  const QString table = ruralTableName(kind);
  // One statement per kind, prepared once and re-bound for every line.
  const QString sql = kind == RuralKind::Ter   ? insertStatement(table, kTerColumns)
                      : kind == RuralKind::Tit ? insertStatement(table, kTitColumns)
                                               : insertStatement(table, kSogColumns);
  if (!insert.prepare(sql)) return Outcome::failure(archiveFailureMessage(insert.lastError()));

  // A lone line feed also ends a line, so a file whose line ends lost their carriage
  // returns on the way still gives one row per line.
  TextLineReader lines(TextLineReader::LineEnds::CarriageReturnOrLineFeed);
  // When the reader gives no error code, EIO is reported instead.
  const auto unreadable = [&] {
    return Outcome::failure(
        QStringLiteral("Impossibile leggere il file %1: %2")
            .arg(QDir::toNativeSeparators(path), systemErrorText(lines.error() != 0 ? lines.error() : EIO)));
  };
  if (!lines.openFile(path)) return unreadable();
  const QString belfiore = context_.ente ? context_.ente->belfiore.toUpper() : QString();
  std::string line;
  // number counts every line, other entes' included, so the reported line matches the file.
  for (qint64 number = 1; lines.next(line); ++number) {
    std::string_view rest = line;
    const std::string_view ente = rural::nextField(rest);
    // With no ente the code is empty, so only lines with an empty first field count as ours.
    const bool ours = fromCp1252(ente).toUpper() == belfiore;
    // No text the server stores holds a NUL byte: refused on either archive, so that both
    // hold the same rows and a backup of the file goes onto the server.
    if (ours && line.find('\0') != std::string::npos)
      return Outcome::failure(
          QStringLiteral(
              "La riga %1 del file contiene un carattere nullo, che l'archivio non ammette: il file "
              "è danneggiato, richiederne una nuova copia.")
              .arg(number));
    if (ours) {
      rural::nextField(rest);  // not used
      const QVariantList values = kind == RuralKind::Ter   ? terRow(rest)
                                  : kind == RuralKind::Tit ? titRow(rest)
                                                           : sogRow(rest);
      // Position 0 is NOME_FILE; the row's values take positions 1 onward.
      insert.bindValue(0, fileName);
      for (qsizetype i = 0; i < values.size(); ++i) insert.bindValue(int(i + 1), values[i]);
      if (!insert.exec()) return Outcome::failure(archiveFailureMessage(insert.lastError()));
    }
    // For SOG only stored lines count toward progress; for TER and TIT every line does.
    if (progress && (ours || kind != RuralKind::Sog)) progress->rowRead();
  }
  // next returning false can mean the end or a read error; failed tells the two apart.
  if (lines.failed()) return unreadable();
  return Outcome::success();
}

}  // namespace pelorin
