/*
 * Reads one document of a response from the archive. readDocument loads its ORVEL outcome row.
 * readBuildings and readUnits load its ESITOFAB and ESITOUIU incoherence rows through the shared
 * readRows template, writing each row's attachment blob to the work folder as they go. The first
 * archive or disk failure stops the read and comes back as an Outcome. The attachments counter
 * grows by one per attachment saved, and the tick callback runs once per row read.
 */
#include "desk/core/transmissions/ResponseDocumentReader.h"

#include <QByteArray>
#include <QDate>
#include <QSqlError>
#include <QVariant>

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/transmissions/TransmissionWorkFolder.h"

namespace pelorin {

namespace {

// Columns are read by name. A NULL or absent column gives empty text.
QString text(const ArchiveQuery& q, const char* field) { return q.value(QLatin1String(field)).toString(); }

// Only an exact "S" is yes. NULL, lower case or any other value is no.
bool isYes(const ArchiveQuery& q, const char* field) { return text(q, field) == QLatin1String("S"); }

QDate dateOf(const ArchiveQuery& q, const char* field) {
  return QDate::fromString(text(q, field), Qt::ISODate);  // NULL or a bad date: not set
}

// Shared by both incoherence tables. A column the row lacks reads as empty text.
CadastralReference referenceOf(const ArchiveQuery& q) {
  return {text(q, "SEZIONE_AMM"),  text(q, "SEZIONE"),    text(q, "FOGLIO"),      text(q, "NUMERO"),
          text(q, "DENOMINATORE"), text(q, "SUBALTERNO"), text(q, "EDIFICIALITA")};
}

// F0000012.PDF, U0000003.DOC: the row's key as seven digits and the attachment's kind.
QString attachmentName(QChar prefix, qint64 id, const QString& kind) {
  // The key is zero-padded to seven digits: prefix F, key 12 and kind "PDF" give F0000012.PDF. A
  // key longer than seven digits is written whole.
  return QString(prefix) + QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0')) + QLatin1Char('.') + kind;
}

}  // namespace

ResponseDocumentReader::ResponseDocumentReader(QSqlDatabase db, const TransmissionWorkFolder& folder,
                                               ArchiveAdvice advice, std::function<void()> tick)
    : db_(std::move(db)), folder_(folder), advice_(advice), tick_(std::move(tick)) {}

Outcome ResponseDocumentReader::readDocument(qint64 idOrvel, std::optional<ResponseDocument>& into) {
  ArchiveQuery q(db_);
  q.prepare(
      QStringLiteral("select ID_ORVEL, PROTOCOLLO, ESITOCONTROLLO, TIPOCOERENZA from ORVEL "
                     "where ID_ORVEL = :id"));
  q.bindValue(QStringLiteral(":id"), idOrvel);
  if (!q.exec()) return Outcome::failure(archiveFailureMessage(q.lastError(), advice_));
  // Cleared only after the query ran. A failed query therefore leaves `into` as the caller had it,
  // while a missing row leaves it empty with success.
  into.reset();
  if (!q.next()) return Outcome::success();
  ResponseDocument& doc = into.emplace();
  doc.protocollo = text(q, "PROTOCOLLO");
  doc.esitoControllo = text(q, "ESITOCONTROLLO");
  doc.tipoCoerenza = text(q, "TIPOCOERENZA");
  return Outcome::success();
}

// The document's rows of an outcome table in its key's order: the reference, the
// fields `fill` reads, and the attachment saved under `prefix` and the row's key.
template <typename Row, typename Fill>
Outcome ResponseDocumentReader::readRows(const char16_t* table, const char16_t* key, QChar prefix,
                                         qint64 idOrvel, std::vector<Row>& into, Fill fill) {
  const QString keyName = QString::fromUtf16(key);
  ArchiveQuery q(db_);
  // The rows are read once, in order, so the result need not be scrollable.
  q.setForwardOnly(true);
  // Table and key names cannot be bound, so they are spliced into the text. They come only from
  // the two fixed callers below.
  q.prepare(QStringLiteral("select * from %1 where ID_ORVEL = :id order by %2")
                .arg(QString::fromUtf16(table), keyName));
  q.bindValue(QStringLiteral(":id"), idOrvel);
  if (!q.exec()) return Outcome::failure(archiveFailureMessage(q.lastError(), advice_));
  while (q.next()) {
    Row row;
    row.ref = referenceOf(q);
    fill(q, row);
    // The attachment is saved before the row is kept, and the saved file's name is filled into the
    // row. A failed save returns at once, leaving the rows already pushed in `into`.
    const Outcome saved = attachment(q, prefix, q.value(keyName).toLongLong(), row.nomeAllegato);
    if (!saved) return saved;
    into.push_back(row);
    // Ticks once per row pushed, including rows without an attachment.
    tick_();
  }
  // Once next() returns false, a valid last error means the loop stopped on a fetch failure rather
  // than at the end of the rows.
  return q.lastError().isValid() ? Outcome::failure(archiveFailureMessage(q.lastError(), advice_))
                                 : Outcome::success();
}

Outcome ResponseDocumentReader::readBuildings(qint64 idOrvel, std::vector<BuildingIncoherence>& into) {
  return readRows(u"ESITOFAB", u"ID_ESITOFAB", QLatin1Char('F'), idOrvel, into,
                  [](const ArchiveQuery& q, BuildingIncoherence& row) {
                    row.sopralluogo = isYes(q, "SOPRALLUOGO");
                    row.ultimazioneLavori = dateOf(q, "ULTIMAZ_LAVORI");
                  });
}

Outcome ResponseDocumentReader::readUnits(qint64 idOrvel, std::vector<UnitIncoherence>& into) {
  return readRows(u"ESITOUIU", u"ID_ESITOUIU", QLatin1Char('U'), idOrvel, into,
                  [](const ArchiveQuery& q, UnitIncoherence& row) {
                    row.consistenza = isYes(q, "FLAG_CONSISTENZA");
                    row.destinazione = isYes(q, "FLAG_DESTINAZIONE");
                    row.classamento = isYes(q, "FLAG_CLASSAMENTO");
                    row.planimetria = isYes(q, "FLAG_PLANIMETRIA");
                    row.ultimazioneLavori = dateOf(q, "ULTIMAZ_LAVORI");
                    row.sopralluogo = isYes(q, "SOPRALLUOGO");
                  });
}

Outcome ResponseDocumentReader::attachment(const ArchiveQuery& q, QChar prefix, qint64 id, QString& name) {
  const QByteArray data = q.value(QStringLiteral("ALLEGATO")).toByteArray();
  // An empty or NULL ALLEGATO means no attachment. The row's name stays empty, and nothing is
  // written or counted.
  if (data.isEmpty()) return Outcome::success();
  name = attachmentName(prefix, id, text(q, "TIPO_ALLEGATO"));
  const Outcome saved = folder_.save(name, data);
  // Counted only after a successful save, so the counter never includes a file that failed.
  if (saved) ++attachments;
  return saved;
}

}  // namespace pelorin
