#pragma once
// The sheet of one subject of the rural-buildings lists: the template "mod_sog.rtf" of
// the program folder filled with the subject's data and one row per parcel on which the
// subject holds a right, written to "scheda_sog.rtf" beside it and opened in the
// program associated with RTF files.

#include <QList>
#include <QString>

#include "desk/core/context/DeskContext.h"
#include "desk/core/context/Outcome.h"
#include "desk/core/rural/RtfTemplate.h"

namespace pelorin {

struct SubjectSheetData {
  RtfValues variables;    // ENTE, PROV, COD_SOG, TIPO_SOG, DENOMINAZIONE, CF, LUOGONASC, NATOIL, SUPPL
  QList<RtfValues> rows;  // block TER: the parcel's fields, QUOTA, REGIME, DIRITTO, TITOLO_NC
};

// The text of a right's property regime ("C", "P", "S", "D"); empty for any other.
QString regimeText(const QString& regime);

class SubjectSheet {
 public:
  explicit SubjectSheet(DeskContext& context) : context_(context) {}

  // The sheet of the SOG row `idSog`: tells the user when the subject holds no right,
  // shows an error when the sheet cannot be written or opened. Returns the sheet's
  // path, empty when none was written.
  QString print(qint64 idSog);

  enum class Collected { Ready, NoSubject, NoUnits, Failed };
  // The data of the sheet; on Failed, `error` is the message to show.
  Collected collect(qint64 idSog, SubjectSheetData& data, QString& error);

  // The name of the municipality of that cadastral code, any case; empty when none.
  QString municipalityNameByCode(const QString& code);

  static QString templatePath(const AppPaths& paths) { return paths.file(QStringLiteral("mod_sog.rtf")); }
  static QString outputPath(const AppPaths& paths) { return paths.file(QStringLiteral("scheda_sog.rtf")); }

 private:
  DeskContext& context_;
};

}  // namespace pelorin
