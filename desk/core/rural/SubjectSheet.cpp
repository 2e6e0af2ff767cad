/*
 * Builds and prints the sheet of one subject. collect reads the subject's SOG row, its TIT rights
 * and the TER parcels those rights point to, and turns them into the template's variables and one
 * row per parcel. print runs collect, loads the RTF template, fills it, saves it whole and asks
 * the shell to open it. Every query goes through the context's database and every message through
 * its message sink, so collect itself shows the user nothing.
 */
#include "desk/core/rural/SubjectSheet.h"

#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlRecord>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/import/SupplyReaders.h"

namespace pelorin {

namespace {

// Shown as information rather than as an error when the subject holds no right.
const QString kNoUnits = QStringLiteral("Non vi sono unità catastali per questo soggetto");

// Maps a NULL column to an empty string, so every marker receives plain text.
QString fieldText(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// Runs a statement with its one value; on failure the archive's message goes to `error`.
bool run(ArchiveQuery& q, const QString& sql, const QVariant& value, QString& error) {
  q.prepare(sql);
  q.addBindValue(value);
  if (q.exec()) return true;
  // The message is built from the query's own last error, so callers only forward it to the user.
  error = archiveFailureMessage(q.lastError());
  return false;
}

// A right kept in memory while the parcels are read: the parcel code it points to, and the four
// values it adds to that parcel's rows.
struct Right {
  QVariant codTer;
  RtfValues values;
};

}  // namespace

// The comparison is exact, so a lower-case code or one padded with blanks gives empty text.
QString regimeText(const QString& regime) {
  if (regime == QLatin1String("C")) return QStringLiteral("comunione");
  if (regime == QLatin1String("P")) return QStringLiteral("bene personale");
  if (regime == QLatin1String("S")) return QStringLiteral("in separazione");
  if (regime == QLatin1String("D")) return QStringLiteral("in comunione De Residuo");
  return {};
}

QString SubjectSheet::municipalityNameByCode(const QString& code) {
  ArchiveQuery q(context_.db);
  // Both sides are upper-cased, so a code in any case matches. When several rows share a code, the
  // lowest ID wins. A failed query and no match both give empty text.
  q.prepare(QStringLiteral("SELECT NOME FROM COMUNI WHERE UPPER(CODICE) = UPPER(?) ORDER BY ID LIMIT 1"));
  q.addBindValue(code);
  if (!q.exec() || !q.next()) return {};
  return fieldText(q.value(0));
}

SubjectSheet::Collected SubjectSheet::collect(qint64 idSog, SubjectSheetData& data, QString& error) {
  ArchiveQuery sog(context_.db);
  if (!run(sog,
           QStringLiteral("SELECT COD_SOG, TIPO_SOG, DENOMINAZIONE, CF, LUOGONASC, NATOIL, SUPPL "
                          "FROM SOG WHERE ID_SOG = ?"),
           idSog, error))
    return Collected::Failed;
  // No SOG row with that ID; print then returns quietly, without a message.
  if (!sog.next()) return Collected::NoSubject;
  // COD_SOG, not the row's ID, links the subject to its rights and parcels in both later queries.
  const QVariant codSog = sog.value(0);

  // The subject's rights in the order they were read: a parcel shows its first one.
  ArchiveQuery rights(context_.db);
  if (!run(rights,
           QStringLiteral("SELECT COD_TER, QUOTA_NUM, QUOTA_DEN, REGIME, DIRITTO, TITOLO_NC "
                          "FROM TIT WHERE COD_SOG = ? ORDER BY ID_TIT"),
           codSog, error))
    return Collected::Failed;
  QList<Right> held;
  while (rights.next()) {
    // The share is built from the integer values, so NULLs become 0. For example, QUOTA_NUM 1 and
    // QUOTA_DEN 2 give "1/2", and two NULLs give "0/0".
    held.append({rights.value(0),
                 {{QStringLiteral("QUOTA"),
                   QStringLiteral("%1/%2").arg(rights.value(1).toInt()).arg(rights.value(2).toInt())},
                  {QStringLiteral("REGIME"), regimeText(fieldText(rights.value(3)))},
                  {QStringLiteral("DIRITTO"), fieldText(rights.value(4))},
                  {QStringLiteral("TITOLO_NC"), fieldText(rights.value(5))}}});
  }
  // Checked before any variable is built, so a subject without rights gets no sheet at all.
  if (held.isEmpty()) return Collected::NoUnits;

  // Read as an ISO date. The birth date is printed only when it is valid and later than 30
  // December 1899. An empty or bad value, or that date itself, leaves NATOIL empty.
  const QDate born = QDate::fromString(fieldText(sog.value(5)), Qt::ISODate);
  // ENTE and PROV are blank when the context has no ente. LUOGONASC costs one more query, and it
  // is empty when the code matches no municipality.
  data.variables = {
      {QStringLiteral("ENTE"), context_.ente ? context_.ente->denominazione : QString()},
      {QStringLiteral("PROV"), context_.ente ? context_.ente->provincia : QString()},
      {QStringLiteral("COD_SOG"), QString::number(codSog.toLongLong())},
      {QStringLiteral("TIPO_SOG"), fieldText(sog.value(1))},
      {QStringLiteral("DENOMINAZIONE"), fieldText(sog.value(2))},
      {QStringLiteral("CF"), fieldText(sog.value(3))},
      {QStringLiteral("LUOGONASC"), municipalityNameByCode(fieldText(sog.value(4)))},
      {QStringLiteral("NATOIL"), born.isValid() && born > QDate(1899, 12, 30)
                                     ? born.toString(QStringLiteral("dd/MM/yyyy"))
                                     : QString()},
      {QStringLiteral("SUPPL"), fieldText(sog.value(6))},
  };

  // Every TER row whose COD_TER appears in one of the subject's rights, sorted by parcel code and
  // then by read order. A parcel with several TER rows yields several sheet rows.
  ArchiveQuery parcels(context_.db);
  if (!run(parcels,
           QStringLiteral("SELECT * FROM TER WHERE COD_TER IN (SELECT COD_TER FROM TIT WHERE COD_SOG = ?) "
                          "ORDER BY COD_TER, ID_TER"),
           codSog, error))
    return Collected::Failed;
  static const QStringList rightFields{QStringLiteral("QUOTA"), QStringLiteral("REGIME"),
                                       QStringLiteral("DIRITTO"), QStringLiteral("TITOLO_NC")};
  data.rows.clear();
  while (parcels.next()) {
    RtfValues row;
    const QSqlRecord record = parcels.record();
    // The sheet's markers are the columns' names.
    for (int i = 0; i < record.count(); ++i) row.insert(record.fieldName(i), fieldText(record.value(i)));
    const qint64 codTer = record.value(QStringLiteral("COD_TER")).toLongLong();
    // Found by a linear scan of held, which keeps TIT order. A right whose COD_TER is NULL never
    // matches.
    const Right* first = nullptr;
    for (const Right& r : held)
      if (!r.codTer.isNull() && r.codTer.toLongLong() == codTer) {
        first = &r;
        break;
      }
    // With no matching right, all four values are empty strings, so the template still finds its
    // markers.
    for (const QString& f : rightFields) row.insert(f, first ? first->values.value(f) : QString());
    data.rows.append(row);
  }
  return Collected::Ready;
}

QString SubjectSheet::print(qint64 idSog) {
  SubjectSheetData data;
  QString error;
  // Each case other than Ready ends the print with an empty path. NoSubject shows nothing, NoUnits
  // shows an information message, and Failed shows the archive error.
  switch (collect(idSog, data, error)) {
    case Collected::NoSubject: return {};
    case Collected::NoUnits: context_.messages->information(kNoUnits); return {};
    case Collected::Failed: context_.messages->error(error); return {};
    case Collected::Ready: break;
  }
  // The template's name is looked up without regard to case. An empty lookup and a template that
  // fails to load both give the same message, which quotes the expected path.
  const QString templateFile = existingFileNoCase(templatePath(context_.paths));
  const std::optional<RtfTemplate> sheet =
      templateFile.isEmpty() ? std::nullopt : RtfTemplate::load(templateFile);
  if (!sheet) {
    context_.messages->error(QStringLiteral("Modello della scheda non trovato: %1")
                                 .arg(QDir::toNativeSeparators(templatePath(context_.paths))));
    return {};
  }
  const QString output = outputPath(context_.paths);
  // Written beside its name and renamed once whole: a sheet cut short is never opened,
  // and the earlier one stays.
  if (const int why =
          disk::saveWhole(output, sheet->fill(data.variables, QStringLiteral("TER"), data.rows))) {
    // A nonzero result is a system error code, turned into text for the message.
    context_.messages->error(disk::notSavedText(output, fileWriteErrorText(why)));
    return {};
  }
  // A sheet that was written but could not be opened still returns its path, because the file is
  // on disk.
  if (!context_.shell || !context_.shell->open(output))
    context_.messages->error(
        QStringLiteral("Impossibile aprire il file %1").arg(QDir::toNativeSeparators(output)));
  return output;
}

}  // namespace pelorin
