#include "desk/core/import/SupplyImport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QVariant>
#include <QtDebug>

#include <cerrno>
#include <optional>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ListStatistics.h"
#include "desk/core/archive/whole/ArchiveTables.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/import/PackageUnpacking.h"
#include "desk/core/import/SupplyFolders.h"
#include "desk/core/import/SupplyNames.h"
#include "desk/core/import/SupplyProgress.h"
#include "desk/core/import/SupplyReaders.h"
#include "desk/core/import/SupplyRows.h"
#include "desk/core/zip/SafeUnzip.h"

namespace pelorin {

namespace {

const QString kAlreadyAcquired = QStringLiteral("Fornitura:%1 già acquisita in precedenza");
const QString kReadError = QStringLiteral("Si è verificato un errore nella lettura dei file");
const QString kNothingToImport = QStringLiteral("Non vi sono elementi da importare");
const QString kDone = QStringLiteral("Procedura di lettura terminata");
const QString kNoBelfiore = QStringLiteral("Codice Ente non ancora impostato nella scheda impostazioni");

const QStringList& importTables() {
  static const QStringList tables{QStringLiteral("DM"), QStringLiteral("SC")};
  return tables;
}

QVariant sqlDate(const QDate& date) {
  return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

}  // namespace

SupplyImport::SupplyImport(DeskContext& context) : context_(context) {}

SupplyImport::Unpacking::Unpacking() = default;
SupplyImport::Unpacking::~Unpacking() = default;

QString SupplyImport::belfiore() const { return context_.ente ? context_.ente->belfiore : QString(); }

Outcome SupplyImport::openTables() {
  if (!context_.tables) return Outcome::success();
  for (const QString& table : importTables())
    if (Outcome opened = context_.tables->openTableWithRepair(table); !opened) return opened;
  return Outcome::success();
}

bool SupplyImport::belfioreReady() {
  if (context_.ente && context_.ente->belfiore.size() == 4) return true;
  context_.messages->information(kNoBelfiore);
  return false;
}

QStringList SupplyImport::listSupplies(const QString& folder) const {
  QStringList items;
  const QString code = belfiore();
  if (code.isEmpty()) return items;
  const QStringList names =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : names)
    if (matchesSupplyName(name, code, u"_??????_40.zip")) items.append(name);
  for (const QString& name : names)
    if (matchesSupplyName(name, code, u"_??????_40_1.zip"))
      items.append(name.left(16) + QStringLiteral(".zip"));
  return items;
}

QList<SupplyResult> SupplyImport::importSupplies(const QString& folder, const QList<SupplyItem>& items,
                                                 ImportProgress* progress) {
  QList<SupplyResult> results;
  if (progress) progress->start(int(items.size()));
  for (const SupplyItem& item : items) {
    if (!item.ticked) {
      results.append(SupplyResult::NotTicked);
      if (progress) {
        progress->status(QString());
        progress->advance();
        progress->rowRead();
      }
      continue;
    }
    results.append(importSupply(folder, item.name, progress));
  }
  if (progress) progress->finish();
  context_.messages->information(items.isEmpty() ? kNothingToImport : kDone);
  return results;
}

SupplyResult SupplyImport::importSupply(const QString& folder, const QString& item,
                                        ImportProgress* progress) {
  if (progress) progress->status(QStringLiteral("Elaborazione di: ") + item);
  const QString stun = item.left(11);

  SupplyResult result = SupplyResult::Failed;
  Unpacking unpacking;
  rowsError_ = QSqlError();
  ArchiveTransaction transaction(context_.db);
  if (!transaction.begin()) {
    lastError_ = archiveFailureMessage(transaction.error());
  } else if (const std::optional<SupplyResult> decided = claimSupply(transaction, stun)) {
    result = *decided;
  } else {
    Outcome outcome = importInTransaction(folder, stun, progress, unpacking);
    if (outcome) outcome = onTheDisk(unpacking, context_.paths.supplyFolder(stun));
    if (outcome && beforeCommit_) beforeCommit_();
    result = commitSupply(transaction, outcome, stun, unpacking);
  }
  if (!unpacking.temporary.isEmpty()) removeFolder(unpacking.temporary);
  if (result == SupplyResult::Failed) {
    // The clerk is told why (a full disk says what to do); the log keeps which supply.
    log(QStringLiteral("Lettura della fornitura %1 non riuscita: %2").arg(item, lastError_));
    context_.messages->information(kReadError + QLatin1Char('\r') + lastError_);
  }
  if (progress) {
    progress->advance();
    if (result != SupplyResult::AlreadyAcquired && result != SupplyResult::InUse) progress->rowRead();
  }
  return result;
}

void SupplyImport::log(QString line) const {
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  qWarning().noquote() << line;
  ProgramLog(ProgramLog::fileIn(context_.paths.programFolder)).append({line});
}

// Inside the import's transaction, before anything is written: the supply is claimed
// from the other desks, then looked for in the archive (a desk that imported it before
// gave its claim back only with its commit). A supply not to import ends the
// transaction before the clerk is told, so that no box keeps the claim.
std::optional<SupplyResult> SupplyImport::claimSupply(ArchiveTransaction& transaction, const QString& stun) {
  ArchiveLocks locks(context_.db);
  const ArchiveLocks::Answer claim = locks.claimSupply(stun);
  if (claim.result == ArchiveLocks::Answer::Result::Held) {
    transaction.rollback();
    log(QStringLiteral("Fornitura %1 non letta: %2").arg(stun, claim.cause));
    context_.messages->information(claim.message);
    return SupplyResult::InUse;
  }
  if (!claim) {
    lastError_ = claim.message;
    return SupplyResult::Failed;
  }
  // What an import of this supply killed before left aside: no desk works on it now.
  removeStaleUnpacking(context_.paths.forniture(), [&stun](const QString& of) { return of == stun; });
  ArchiveQuery known(context_.db);
  known.prepare(QStringLiteral("SELECT 1 FROM PACCHETTI WHERE STUN = ?"));
  known.bindValue(0, stun);
  if (!known.exec()) {
    lastError_ = archiveFailureMessage(known.lastError());
    return SupplyResult::Failed;
  }
  if (!known.next()) return std::nullopt;
  known.finish();
  transaction.rollback();
  context_.messages->information(kAlreadyAcquired.arg(stun));
  return SupplyResult::AlreadyAcquired;
}

// The server's own cause where it gave one (its shutdown notice), else the connection's.
QString SupplyImport::lostConnectionText(const QString& stun, bool folderRemoved, const QSqlError& cause) {
  const bool stopped = cause.nativeErrorCode().startsWith(QLatin1String("57"));
  return QStringLiteral(
             "La fornitura %1 non è stata registrata: durante la lettura %2, e il server ha annullato quanto "
             "era stato scritto; l'archivio è rimasto com'era%3.\rLeggere di nuovo la fornitura%4; se il "
             "problema si ripete, rivolgersi a chi gestisce il server.")
      .arg(stun, archiveFailureCause(stopped ? cause : connectionClosedError(), ArchiveAdvice::Left),
           folderRemoved ? QStringLiteral(" e la cartella della fornitura è stata rimossa") : QString(),
           stopped ? QStringLiteral(" quando il server sarà di nuovo in funzione") : QString());
}

// The supply is kept when its rows are committed, also where the disk did not confirm
// the commit (the clerk is told); otherwise its rows and its folder go. A COMMIT whose
// answer the server never gave is found out first (ArchiveTransaction.h).
SupplyResult SupplyImport::commitSupply(ArchiveTransaction& transaction, const Outcome& outcome,
                                        const QString& stun, const Unpacking& unpacking) {
  const QString supplyFolder = context_.paths.supplyFolder(stun);
  const ArchiveWrite written =
      outcome ? transaction.commit({QStringLiteral("PACCHETTI"), QStringLiteral("STUN"), stun})
              : ArchiveWrite::NotDone;
  if (written == ArchiveWrite::NotDone) {
    // The server took the transaction with the connection: nothing of the supply is kept.
    // A cause the server gave before it went (a full disk, with which it may stop) is told
    // as it is.
    const QSqlError cause = outcome ? transaction.error() : rowsError_;
    const bool lost = lostConnectionIsCause(context_.db, cause);
    lastError_ = outcome ? archiveFailureMessage(transaction.error()) : outcome.message;
    transaction.rollback();
    if (!unpacking.temporary.isEmpty()) lastError_.replace(unpacking.temporary, supplyFolder);
    if (unpacking.inPlace && !supplyFolderInUse(context_.db, supplyFolder)) removeFolder(supplyFolder);
    if (lost) lastError_ = lostConnectionText(stun, !QFileInfo::exists(supplyFolder), cause);
    return SupplyResult::Failed;
  }
  // The server could not say: the folder keeps its mark, and the next reading of the
  // supply, or the next start, keeps or removes it as the archive has the supply or not.
  if (written == ArchiveWrite::Unknown) {
    context_.messages->warning(
        writeUnknownText(transaction.error(), QStringLiteral("la fornitura %1").arg(stun),
                         QStringLiteral("Più tardi, leggere di nuovo la fornitura %1: se è già "
                                        "nell'archivio, il programma lo dirà")
                             .arg(stun)));
    return SupplyResult::Unknown;
  }
  if (context_.tables) context_.tables->noteSoundAfterCommit(importTables());
  refreshListStatistics(context_.db);
  clearUnfinished(supplyFolder);
  if (written == ArchiveWrite::DiskUnconfirmed)
    context_.messages->warning(diskUnconfirmedText(
        context_.db, QStringLiteral("La fornitura %1 è stata letta e registrata nell'archivio").arg(stun),
        QStringLiteral("Se dopo un'interruzione di corrente la fornitura %1 mancasse dall'elenco delle "
                       "forniture, leggerla di nuovo")
            .arg(stun)));
  return SupplyResult::Imported;
}

// The rows about to be committed point to the supply's files: those files and the
// folders' new names are on the disk first. One sync of the file system serves the
// thousands of files of a supply; it goes through the descriptor opened before the
// first of them was written, so a write that failed meanwhile is told to it.
Outcome SupplyImport::onTheDisk(Unpacking& unpacking, const QString& supplyFolder) {
  int error = unpacking.writtenAheadError;
  if (error == 0) error = unpacking.sync ? unpacking.sync->sync() : EIO;
  if (error != 0)
    return Outcome::failure(QStringLiteral("Impossibile registrare sul disco i file della cartella %1: %2")
                                .arg(QDir::toNativeSeparators(supplyFolder), fileWriteErrorText(error)));
  return Outcome::success();
}

// What the three lists' headers say of the supply.
struct SupplyImport::SupplyHeaders {
  DocumentListHeader doc;
  CensusHeader dc;
  MetricHeader pl;
};

Outcome SupplyImport::importInTransaction(const QString& folder, const QString& stun,
                                          ImportProgress* progress, Unpacking& unpacking) {
  ArchiveQuery query(context_.db);
  if (!query.prepareInsert(QStringLiteral("INSERT INTO PACCHETTI DEFAULT VALUES"),
                           QStringLiteral("ID_PACCHETTO")) ||
      !query.exec())
    return Outcome::failure(archiveFailureMessage(query.lastError()));
  const qint64 supplyId = query.insertedKey();
  if (!validStun(stun, belfiore()))
    return Outcome::failure(QStringLiteral("Identificativo di fornitura non valido: %1").arg(stun));

  if (Outcome made = makeFolders(stun, unpacking); !made) return made;
  SupplyHeaders headers;
  if (Outcome read = unpackAndRead(folder, stun, supplyId, progress, unpacking, headers); !read) return read;
  // Marked until the commit: a kill before it leaves a folder the next start removes.
  const QString supplyFolder = context_.paths.supplyFolder(stun);
  if (Outcome moved = moveIntoPlace(context_.db, unpacking.temporary, supplyFolder); !moved) return moved;
  unpacking.temporary.clear();
  unpacking.inPlace = true;
  return recordSupply(supplyId, stun, supplyFolder, headers);
}

// The supply is unpacked beside its own folder, on a way without links.
Outcome SupplyImport::makeFolders(const QString& stun, Unpacking& unpacking) {
  const QString forniture = context_.paths.forniture();
  const QString supplyFolder = context_.paths.supplyFolder(stun);
  const QString onTheWay = firstLink(
      {forniture, supplyFolder, supplyFolder + QStringLiteral("/DOC"), supplyFolder + QStringLiteral("/DC"),
       supplyFolder + QStringLiteral("/PL"), supplyFolder + QStringLiteral("/PL/TIFF")});
  if (!onTheWay.isEmpty()) return linkRefused(onTheWay);
  const QString where = QDir::toNativeSeparators(forniture);
  if (const int error = disk::makeFolders(forniture))
    return Outcome::failure(
        QStringLiteral("Impossibile creare la cartella %1: %2").arg(where, fileWriteErrorText(error)));
  unpacking.sync = std::make_unique<disk::FileSystemSync>(forniture);  // before the supply's first write
  int error = 0;
  unpacking.temporary = makeUnpackingFolder(forniture, stun, error);
  if (unpacking.temporary.isEmpty())
    return Outcome::failure(QStringLiteral("Impossibile creare la cartella della fornitura in %1: %2")
                                .arg(where, fileWriteErrorText(error)));
  return Outcome::success();
}

// The packages are unpacked aside while the three lists are read into rows, each once
// its package is there. Rows name the supply's own folder; the files are read where
// they were unpacked.
Outcome SupplyImport::unpackAndRead(const QString& folder, const QString& stun, qint64 supplyId,
                                    ImportProgress* progress, Unpacking& unpacking, SupplyHeaders& headers) {
  const QString unpacked = unpacking.temporary;
  const QString docFolder = unpacked + QStringLiteral("/DOC");
  const QString dcFolder = unpacked + QStringLiteral("/DC");
  const QString plFolder = unpacked + QStringLiteral("/PL");
  const QString docFolderKept = context_.paths.supplyFolder(stun) + QStringLiteral("/DOC");
  const QString base = QDir(folder).filePath(stun);
  // The plan zip comes out of the metric package.
  PackageUnpacking packages(
      {
          {base + QStringLiteral("_40_1"), docFolder},
          {base + QStringLiteral("_41_1"), dcFolder},
          {base + QStringLiteral("_42_1"), plFolder},
          {plFolder + QLatin1Char('/') + stun + QStringLiteral("_PL"), plFolder + QStringLiteral("/TIFF")},
      },
      *unpacking.sync);
  SupplyProgress part(progress, [&packages] { return packages.permille(); });
  ReadProgress* const reading = progress ? &part : nullptr;
  enum : size_t { kDocuments = 1, kCensus, kMetric, kAll };
  SupplyRows rows(context_.db, supplyId);
  auto failed = [&](const Outcome& failure) {
    rowsError_ = rows.serverError();
    return packages.failedAfterUnpacking(failure, reading);
  };

  if (Outcome prepared = rows.prepare(); !prepared) return failed(prepared);

  if (Outcome unpackedDoc = packages.waitFor(kDocuments, reading); !unpackedDoc) return unpackedDoc;
  int documents = 0, units = 0;
  DocumentListHeader& doc = headers.doc;
  Outcome read = readDocumentList(
      docFolder + QLatin1Char('/') + stun + QStringLiteral("_DOC.LIS"), doc,
      [&](const QString& protocol) {
        const QString file = protocol + QStringLiteral(".dat");
        if (!isPlainFileName(file))
          return Outcome::failure(QStringLiteral("Numero di protocollo non valido: %1").arg(protocol));
        part.documents(++documents, doc.numDocumenti);
        return rows.document(protocol, QStringLiteral("Fornitura relativa a: ") + doc.periodoRif,
                             docFolderKept + QLatin1Char('/') + file);
      },
      reading);
  if (!read) return failed(read);
  if (Outcome sent = rows.send(); !sent) return failed(sent);

  if (Outcome unpackedDc = packages.waitFor(kCensus, reading); !unpackedDc) return unpackedDc;
  CensusHeader& dc = headers.dc;
  read = readCensusData(
      dcFolder + QLatin1Char('/') + stun + QStringLiteral("_DC.LIS"), dc,
      [&](const QVariantList& values) {
        part.units(++units, dc.numUiu);
        return rows.unit(values);
      },
      reading);
  if (!read) return failed(read);
  if (Outcome sent = rows.send(); !sent) return failed(sent);

  if (Outcome unpackedPl = packages.waitFor(kMetric, reading); !unpackedPl) return unpackedPl;
  constexpr int kPlanName = 5, kSheetNumber = 6;
  read = readMetricData(
      plFolder + QLatin1Char('/') + stun + QStringLiteral("_DM.DAT"), headers.pl,
      [&](const QVariantList& values) { return rows.polygon(values); },
      [&](const QVariantList& values) {
        const QString plan = values[kPlanName].toString() + QLatin1Char('.') +
                             QStringLiteral("%1").arg(values[kSheetNumber].toInt(), 3, 10, QLatin1Char('0'));
        if (!isPlainFileName(plan))
          return Outcome::failure(QStringLiteral("Nome di planimetria non valido: %1").arg(plan));
        return rows.sheet(values);
      },
      reading);
  if (!read) return failed(read);
  if (Outcome sent = rows.send(); !sent) return failed(sent);

  if (Outcome unpackedAll = packages.waitFor(kAll, reading); !unpackedAll) return unpackedAll;
  unpacking.writtenAheadError = packages.finish();
  return Outcome::success();
}

// The supply's own row, with what the three lists' headers say.
Outcome SupplyImport::recordSupply(qint64 supplyId, const QString& stun, const QString& supplyFolder,
                                   const SupplyHeaders& headers) {
  const DocumentListHeader& doc = headers.doc;
  const CensusHeader& dc = headers.dc;
  const MetricHeader& pl = headers.pl;
  ArchiveQuery query(context_.db);
  query.prepare(QStringLiteral(
      "UPDATE PACCHETTI SET STUN = ?, ANNO = ?, MESE = ?, PATH = ?, "
      "DOC_PERIODO_RIF = ?, DOC_CODICE_AMM = ?, DOC_DENOMINAZIONE = ?, DOC_DATA_ESTRAZIONE = ?, "
      "DOC_NUMDOCUMENTI = ?, DC_CODICE_AMM = ?, DC_DATA_ESTRAZIONE = ?, DC_NUMUIU = ?, "
      "PL_CODICE_AMM = ?, PL_DATA_ESTRAZIONE = ?, PL_NUMUIU_DM = ?, PL_NUMUIU_SC = ?, "
      "PL_NUMREC_DM = ?, PL_NUMREC_SC = ?, PL_NUMFILE_PL = ? WHERE ID_PACCHETTO = ?"));
  const QVariantList values{stun,
                            stun.mid(5, 4).toInt(),
                            stun.mid(9, 2).toInt(),
                            supplyFolder,
                            doc.periodoRif,
                            doc.codiceAmm,
                            doc.denominazione,
                            sqlDate(doc.dataEstrazione),
                            doc.numDocumenti,
                            dc.codiceAmm,
                            sqlDate(dc.dataEstrazione),
                            dc.numUiu,
                            pl.codiceAmm,
                            sqlDate(pl.dataEstrazione),
                            pl.numUiuDm,
                            pl.numUiuSc,
                            pl.numRecDm,
                            pl.numRecSc,
                            pl.numFilePl,
                            supplyId};
  for (qsizetype i = 0; i < values.size(); ++i) query.bindValue(int(i), values[i]);
  if (!query.exec()) return Outcome::failure(archiveFailureMessage(query.lastError()));
  return Outcome::success();
}

}  // namespace pelorin
