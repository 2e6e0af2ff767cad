#pragma once
// What the response file says of one document, read from the archive: its outcome row,
// and for an incoherent one its building and unit incoherence rows, their attachments
// saved in the transmission's work folder.

#include <QChar>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/context/Outcome.h"
#include "desk/core/transmissions/ResponseXmlWriter.h"

namespace pelorin {

class ArchiveQuery;
class TransmissionWorkFolder;

class ResponseDocumentReader {
 public:
  // `tick` is called after every incoherence row read. `advice`: whether an archive
  // cause ends with its own step.
  ResponseDocumentReader(QSqlDatabase db, const TransmissionWorkFolder& folder, ArchiveAdvice advice,
                         std::function<void()> tick);

  // The attachments saved so far.
  int attachments = 0;

  // The outcome of one document; nothing when it is gone from the archive.
  Outcome readDocument(qint64 idOrvel, std::optional<ResponseDocument>& into);
  Outcome readBuildings(qint64 idOrvel, std::vector<BuildingIncoherence>& into);
  Outcome readUnits(qint64 idOrvel, std::vector<UnitIncoherence>& into);

 private:
  template <typename Row, typename Fill>
  Outcome readRows(const char16_t* table, const char16_t* key, QChar prefix, qint64 idOrvel,
                   std::vector<Row>& into, Fill fill);
  Outcome attachment(const ArchiveQuery& q, QChar prefix, qint64 id, QString& name);

  QSqlDatabase db_;
  const TransmissionWorkFolder& folder_;
  ArchiveAdvice advice_;
  std::function<void()> tick_;
};

}  // namespace pelorin
