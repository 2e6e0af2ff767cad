#include "desk/core/transmissions/Transmissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ServerRestoreMark.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/context/Wait.h"
#include "desk/core/transmissions/ResponseDocumentReader.h"
#include "desk/core/transmissions/ResponseXmlWriter.h"
#include "desk/core/transmissions/TransmissionWorkFolder.h"
#include "desk/core/zip/ZipWriter.h"

namespace pelorin {

namespace {

const QString kNothingToSend = QStringLiteral("Al momento non vi sono esiti da trasmettere");

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// The transmission's serial and its documents, in the detail's order.
struct Sent {
  int seriale = 0;
  std::vector<qint64> documents;
};

// A failure without a message when there is no such transmission: nothing to do.
// `advice`: whether an archive cause ends with its own step.
Outcome readSent(QSqlDatabase db, qint64 idTrasm, Sent& into, ArchiveAdvice advice) {
  ArchiveQuery q(db);
  q.prepare(QStringLiteral("select SERIALE from TRASM where ID_TRASM = :id"));
  q.bindValue(QStringLiteral(":id"), idTrasm);
  if (!q.exec()) return Outcome::failure(archiveFailureMessage(q.lastError(), advice));
  if (!q.next()) return Outcome::failure(QString());
  into.seriale = q.value(0).toInt();
  ArchiveQuery d(db);
  d.setForwardOnly(true);
  d.prepare(
      QStringLiteral("select ID_ORVEL from TRASM_DETAIL where ID_TRASM = :id order by ID_TRASM_DETAIL"));
  d.bindValue(QStringLiteral(":id"), idTrasm);
  if (!d.exec()) return Outcome::failure(archiveFailureMessage(d.lastError(), advice));
  while (d.next()) into.documents.push_back(d.value(0).toLongLong());
  return Outcome::success();
}

using Advance = std::function<void(int value, const QString& text)>;

// The response file `xmlName` of the documents in the work folder, their attachments
// beside it.
Outcome writeResponse(QSqlDatabase db, const TransmissionWorkFolder& folder, const QString& belfiore,
                      const QString& xmlName, const std::vector<qint64>& documents, const Advance& progress,
                      ArchiveAdvice advice) {
  QFile file;
  if (Outcome made = folder.create(xmlName, file); !made) return made;
  ResponseXmlWriter xml(&file);
  xml.begin(belfiore);
  progress(0, QString());
  int done = 0;
  QString current;
  ResponseDocumentReader reader(db, folder, advice, [&] { progress(done, current); });
  for (qint64 idOrvel : documents) {
    std::optional<ResponseDocument> doc;
    if (Outcome read = reader.readDocument(idOrvel, doc); !read) return read;
    if (!doc) continue;
    current = QStringLiteral("Elaborazione di ") + doc->protocollo;
    progress(++done, current);
    if (doc->esitoControllo == QLatin1String("DI")) {
      if (Outcome r = reader.readBuildings(idOrvel, doc->buildings); !r) return r;
      if (Outcome r = reader.readUnits(idOrvel, doc->units); !r) return r;
    }
    errno = 0;
    xml.writeDocument(*doc);
    if (xml.hasError()) return folder.failed(lastSystemError());
  }
  errno = 0;
  xml.end(reader.attachments);
  if (xml.hasError() || !file.flush()) return folder.failed(lastSystemError());
  file.close();
  if (file.error() != QFileDevice::NoError) return folder.failed(lastSystemError());
  return Outcome::success();
}

// Every file of the work folder into `zip`, compressed on a thread of its own; the bar
// goes by the bytes.
Outcome zipFolder(const TransmissionWorkFolder& folder, const QString& zip,
                  const Transmissions::Progress& progress) {
  ZipWriter writer(zip, WrittenTo::ProgramFolder);
  const QFileInfoList files = QDir(folder.path()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QFileInfo& f : files) writer.addFile(f.absoluteFilePath(), f.fileName());
  const QString zipping = QStringLiteral("Compressione di ") + QFileInfo(zip).fileName();
  QString zipError;
  bool zipped = false;
  runAside([&](const ProgressSink& reached) { zipped = writer.write(&zipError, reached); },
           [&](int percent) {
             if (progress) progress(percent, 100, zipping);
           });
  return zipped ? Outcome::success() : Outcome::failure(zipError);
}

// A document marked to send, as a new transmission carries it.
struct Pending {
  qint64 idOrvel;
  QString protocollo;
  QString periodo;
};

// The documents marked to send. A document whose supply is gone is not gathered, and so
// is not marked sent. `lock` ends the select (the rows' lock, or nothing).
Outcome readPending(QSqlDatabase db, std::vector<Pending>& into, const QString& lock = {}) {
  ArchiveQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("select D.ID_ORVEL, D.PROTOCOLLO, P.DOC_PERIODO_RIF as PERIODO from ORVEL D "
                             "join PACCHETTI P on (D.ID_PACCHETTO = P.ID_PACCHETTO) "
                             "where (D.DA_INVIARE = 'S') order by D.PROTOCOLLO, D.ID_ORVEL") +
              lock))
    return Outcome::failure(archiveFailureMessage(q.lastError()));
  while (q.next()) into.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
  return Outcome::success();
}

// Inside the transmission's transaction, the documents marked to send, held for it. A
// document another user holds (its outcome open and being changed) is never waited for: it
// is left out, in `held`, and stays marked for the next transmission.
Outcome takePending(QSqlDatabase db, std::vector<Pending>& into, QStringList& held) {
  const QString lock = lockedSkippingHeld(db, QStringLiteral("D"));
  if (Outcome read = readPending(db, into, lock); !read || lock.isEmpty()) return read;
  std::vector<Pending> marked;
  if (Outcome read = readPending(db, marked); !read) return read;
  for (const Pending& m : marked)
    if (std::none_of(into.begin(), into.end(), [&m](const Pending& p) { return p.idOrvel == m.idOrvel; }))
      held << m.protocollo;
  return Outcome::success();
}

QString heldDocuments(const QStringList& held) {
  return (held.size() == 1 ? QStringLiteral("il documento ") : QStringLiteral("i documenti ")) +
         held.join(QStringLiteral(", "));
}

// A transmission made without the documents another user holds.
QString leftOutText(const QString& serial, const QStringList& held) {
  return QStringLiteral(
             "La trasmissione n. %1 non comprende %2, in uso da un altro utente (per esempio ne sta "
             "modificando l'esito): %3 da inviare.\rCreare una nuova trasmissione quando l'altro utente "
             "avrà terminato.")
      .arg(serial, heldDocuments(held),
           held.size() == 1 ? QStringLiteral("resta") : QStringLiteral("restano"));
}

// None made: every document to send is held by another user.
QString allHeldText(const QStringList& held) {
  return QStringLiteral(
             "Al momento non vi sono esiti da trasmettere: %1 da inviare %2 in uso da un altro utente (per "
             "esempio ne sta modificando l'esito).\rCreare la trasmissione quando l'altro utente avrà "
             "terminato.")
      .arg(heldDocuments(held), held.size() == 1 ? QStringLiteral("è") : QStringLiteral("sono"));
}

// The transmission's detail rows, its documents marked sent on `today`. A document is
// carried only when this transmission's own mark finds it still to send: one another desk
// carried or unmarked meanwhile stays where it is. `carried` counts the documents carried.
Outcome addDetails(QSqlDatabase db, qint64 idTrasm, const QString& today, const std::vector<Pending>& pending,
                   int& carried) {
  ArchiveQuery detail(db);
  detail.prepare(
      QStringLiteral("insert into TRASM_DETAIL (ID_TRASM, ID_ORVEL, PROTOCOLLO, PERIODO) "
                     "values (:trasm, :orvel, :prot, :periodo)"));
  ArchiveQuery sent(db);
  sent.prepare(
      QStringLiteral("update ORVEL set DA_INVIARE = 'N', DATA_INVIO = :di where ID_ORVEL = :id and "
                     "DA_INVIARE = 'S'"));
  carried = 0;
  for (const Pending& p : pending) {
    sent.bindValue(QStringLiteral(":di"), today);
    sent.bindValue(QStringLiteral(":id"), p.idOrvel);
    if (!sent.exec()) return Outcome::failure(archiveFailureMessage(sent.lastError()));
    if (sent.numRowsAffected() < 1) continue;
    detail.bindValue(QStringLiteral(":trasm"), idTrasm);
    detail.bindValue(QStringLiteral(":orvel"), p.idOrvel);
    detail.bindValue(QStringLiteral(":prot"), p.protocollo);
    detail.bindValue(QStringLiteral(":periodo"), p.periodo);
    if (!detail.exec()) return Outcome::failure(archiveFailureMessage(detail.lastError()));
    ++carried;
  }
  return Outcome::success();
}

// A transmission recorded whose commit the disk did not confirm. Should a power cut take
// it back, its documents are marked to send again: a new transmission carries them.
QString diskUnconfirmedTransmissionText(const QSqlDatabase& db, const QString& serial) {
  return diskUnconfirmedText(
      db, QStringLiteral("La trasmissione n. %1 è stata registrata nell'archivio").arg(serial),
      QStringLiteral("Se dopo un'interruzione di corrente la trasmissione n. %1 mancasse dall'elenco "
                     "delle trasmissioni, crearla di nuovo con \"Crea nuova trasmissione\"")
          .arg(serial));
}

// A transmission the server could not be asked about: one that is in the list needs its file.
QString unknownTransmissionText(const QSqlError& lost, const QString& serial) {
  return writeUnknownText(
      lost, QStringLiteral("la trasmissione n. %1").arg(serial),
      QStringLiteral("Più tardi, riaprire la creazione dei file di risposta: se la trasmissione n. %1 è "
                     "nell'elenco, crearne il file con \"Crea file XML\", altrimenti crearla di nuovo con "
                     "\"Crea nuova trasmissione\"")
          .arg(serial));
}

// The cause of a transmission's file not written, with one step: "Crea file XML". A cause
// that ends by repeating the operation (a full disk: "liberare spazio ... e ripetere
// l'operazione") has it in that place, since here that is what repeating means.
QString fileStepText(const QString& cause) {
  static const QString repeat = QStringLiteral("ripetere l'operazione");
  static const QString create = QStringLiteral("creare il file con \"Crea file XML\"");
  if (const qsizetype at = cause.lastIndexOf(repeat); at >= 0)
    return QString(cause).replace(at, repeat.size(), create);
  return cause + QStringLiteral("\rIl file potrà essere creato con \"Crea file XML\".");
}

// SQLite's error of the record; none when done.
QSqlError recordZip(QSqlDatabase db, qint64 idTrasm, const QString& zip) {
  ArchiveQuery u(db);
  u.prepare(QStringLiteral("update TRASM set ZIPFILE = :zip where ID_TRASM = :id"));
  u.bindValue(QStringLiteral(":zip"), zip);
  u.bindValue(QStringLiteral(":id"), idTrasm);
  return u.exec() ? QSqlError() : u.lastError();
}

}  // namespace

Transmissions::Transmissions(DeskContext& ctx, Clock clock) : ctx_(ctx), clock_(std::move(clock)) {}

QString Transmissions::serialText(int seriale) {
  return QStringLiteral("%1").arg(seriale, 4, 10, QLatin1Char('0'));
}

QString Transmissions::zipPath(int seriale) const {
  const QString belfiore = ctx_.ente ? ctx_.ente->belfiore : QString();
  return QDir(ctx_.paths.trasmissioni())
      .filePath(belfiore + QLatin1Char('_') + serialText(seriale) + QStringLiteral(".zip"));
}

std::optional<int> Transmissions::nextSerial(QString* why) const {
  ArchiveQuery q(ctx_.db);
  if (!q.exec(QStringLiteral("select max(SERIALE) from TRASM")) || !q.next()) {
    if (why) *why = archiveFailureMessage(q.lastError());
    return std::nullopt;
  }
  return q.value(0).isNull() ? 1 : q.value(0).toInt() + 1;
}

qint64 Transmissions::createNew(const AskDescription& askDescription) {
  std::vector<Pending> pending;
  if (const Outcome read = readPending(ctx_.db, pending); !read) {
    ctx_.messages->error(
        QStringLiteral("Impossibile leggere gli esiti da trasmettere:\r%1").arg(read.message));
    return 0;
  }
  if (pending.empty()) {
    ctx_.messages->information(kNothingToSend);
    return 0;
  }

  const QDate today = clock_().date();
  const std::optional<QString> description =
      askDescription(QStringLiteral("Trasmissione del ") + today.toString(QStringLiteral("dd/MM/yyyy")));
  if (!description) return 0;

  int seriale = 0;
  const qint64 idTrasm = record(*description, today.toString(Qt::ISODate), seriale);
  if (idTrasm <= 0) return 0;

  // The box below gives the step: the archive's cause comes without its own.
  const Written written = writeFile(idTrasm, ArchiveAdvice::Left);
  // Another desk's restore replaced the archive meanwhile, the transmission with it.
  if (!written.outcome && restoredByAnother(ctx_.db)) {
    ctx_.messages->error(
        QStringLiteral(
            "La trasmissione n. %1 era stata registrata, ma un altro utente ha poi ripristinato "
            "l'archivio dei dati da un salvataggio, che ha sostituito anche le trasmissioni: il file "
            "di risposta non è stato creato.\rAvviato di nuovo il programma, la trasmissione n. %1 "
            "è nell'elenco solo se il salvataggio la conteneva; se non c'è, i documenti sono da "
            "trasmettere come li segna il salvataggio.")
            .arg(serialText(seriale)));
    return 0;
  }
  if (!written.outcome) {
    // The transmission is made and its documents are marked sent: say so, and how
    // to get its file once the cause is removed.
    ctx_.messages->error(
        QStringLiteral("La trasmissione n. %1 è stata registrata, ma il file di risposta non è "
                       "stato creato:\r%2")
            .arg(serialText(seriale), fileStepText(written.outcome.message)));
    return idTrasm;
  }
  report(written);
  return idTrasm;
}

// In the transmissions' turn, which another desk creating one at the same time waits for:
// the documents are gathered again inside it, so none is carried by two transmissions and
// the number follows the other's.
qint64 Transmissions::record(const QString& description, const QString& todayIso, int& seriale) {
  QSqlDatabase db = ctx_.db;
  ArchiveTransaction transaction(db);
  auto failed = [&](const QString& why) -> qint64 {
    transaction.rollback();
    ctx_.messages->error(
        QStringLiteral("Impossibile creare la nuova trasmissione; l'archivio non è stato modificato.\r%1")
            .arg(why));
    return 0;
  };
  QStringList held;
  // Another desk carried them all meanwhile, or holds those left.
  auto nothingLeft = [&]() -> qint64 {
    transaction.rollback();
    ctx_.messages->information(held.isEmpty() ? kNothingToSend : allHeldText(held));
    return 0;
  };
  if (!transaction.begin()) return failed(archiveFailureMessage(transaction.error()));
  ArchiveLocks locks(db);
  locks.setTurnWait(turnWait_);
  if (const ArchiveLocks::Answer turn = locks.takeTransmissionsTurn(); !turn) {
    logArchiveError(QSqlError(QString(), turn.cause), QStringLiteral("Crea nuova trasmissione"));
    return failed(turn.message);
  }
  std::vector<Pending> pending;
  if (const Outcome read = takePending(db, pending, held); !read) return failed(read.message);
  if (pending.empty()) return nothingLeft();

  QString why;
  const std::optional<int> next = nextSerial(&why);
  if (!next) return failed(why);
  seriale = *next;
  ArchiveQuery q(db);
  q.prepareInsert(
      QStringLiteral("insert into TRASM (DATA, DESCRIZIONE, SERIALE) values (:data, :descr, :ser)"),
      QStringLiteral("ID_TRASM"));
  q.bindValue(QStringLiteral(":data"), todayIso);
  q.bindValue(QStringLiteral(":descr"), description);
  q.bindValue(QStringLiteral(":ser"), seriale);
  if (!q.exec()) return failed(archiveFailureMessage(q.lastError()));
  const qint64 idTrasm = q.insertedKey();
  int carried = 0;
  if (Outcome added = addDetails(db, idTrasm, todayIso, pending, carried); !added)
    return failed(added.message);
  if (carried == 0) return nothingLeft();
  switch (transaction.commit({QStringLiteral("TRASM"), QStringLiteral("ID_TRASM"), idTrasm})) {
    case ArchiveWrite::NotDone: return failed(archiveFailureMessage(transaction.error()));
    case ArchiveWrite::Unknown:
      // The server could not be asked: nor could its documents be read for the file.
      ctx_.messages->warning(unknownTransmissionText(transaction.error(), serialText(seriale)));
      return 0;
    case ArchiveWrite::DiskUnconfirmed:
      ctx_.messages->warning(diskUnconfirmedTransmissionText(db, serialText(seriale)));
      // The transmission is made and its documents marked sent: its file is written all the same.
      break;
    case ArchiveWrite::Done: break;
  }
  if (!held.isEmpty()) {
    logArchiveError(
        QSqlError(QString(), QStringLiteral("documenti in uso da un altro utente, non compresi: ") +
                                 held.join(QStringLiteral(", "))),
        QStringLiteral("Crea nuova trasmissione"));
    ctx_.messages->warning(leftOutText(serialText(seriale), held));
  }
  return idTrasm;
}

bool Transmissions::writeResponseFile(qint64 idTrasm) {
  if (idTrasm <= 0) return false;
  const Written written = writeFile(idTrasm, ArchiveAdvice::Given);
  if (!written.outcome) {
    if (!written.outcome.message.isEmpty())
      ctx_.messages->error(
          QStringLiteral("Il file di risposta non è stato creato.\r%1").arg(written.outcome.message));
    return false;
  }
  report(written);
  return true;
}

void Transmissions::showInfo(qint64 idTrasm) {
  ArchiveQuery q(ctx_.db);
  q.prepare(QStringLiteral("select ZIPFILE from TRASM where ID_TRASM = :id"));
  q.bindValue(QStringLiteral(":id"), idTrasm);
  if (!q.exec() || !q.next()) return;
  const QString zip = q.value(0).toString();
  if (!zip.isEmpty())
    ctx_.messages->information(QStringLiteral("File nella posizione: ") + zip);
  else
    ctx_.messages->information(
        QStringLiteral("Nessuna informazione disponibile sul file creato per questa trasmissione"));
}

void Transmissions::report(const Written& written) {
  // The zip is there and its place recorded, but a power cut could take the record back.
  if (written.placeUnconfirmed)
    ctx_.messages->warning(diskUnconfirmedText(
        ctx_.db,
        QStringLiteral("Il file %1 è stato creato e la sua posizione registrata nella trasmissione n. %2")
            .arg(nativePath(written.zipPath), serialText(written.seriale)),
        QStringLiteral("Se dopo un'interruzione di corrente \"Info file\" non indicasse questo file, crearlo "
                       "di nuovo con \"Crea file XML\"")));
  const QString& zip = written.zipPath;
  ctx_.messages->information(
      QStringLiteral("Creazione file terminata in: ") + nativePath(zip) + QLatin1Char('\r') +
      QStringLiteral("Adesso sarà aperta una sessione di esplora risorse da dove è possibile "
                     "prelevare il file"));
  ctx_.shell->open(QFileInfo(zip).absolutePath());
}

Transmissions::Written Transmissions::writeFile(qint64 idTrasm, ArchiveAdvice advice) {
  // Events are processed while the file is written: a second write meanwhile is refused.
  if (writing_) return {Outcome::failure(QString()), {}};
  writing_ = true;
  const std::unique_ptr<bool, void (*)(bool*)> writing(&writing_, [](bool* flag) { *flag = false; });
  Sent sent;
  if (Outcome read = readSent(ctx_.db, idTrasm, sent, advice); !read) return {read, {}};

  const QString belfiore = ctx_.ente ? ctx_.ente->belfiore : QString();
  const QString zip = zipPath(sent.seriale);
  const int total = int(sent.documents.size());
  // The archive connection belongs to this thread, so the documents are read here and
  // the window's events are processed between them.
  EventPump pump;
  const Advance progress = [&](int value, const QString& text) {
    if (progress_) progress_(value, total, text);
    pump();
  };

  // Beside another desk's transmission being written the folder holds its work: what a
  // killed transmission left goes only while no other desk uses the archive.
  ArchiveLocks locks(ctx_.db);
  if (const ArchiveLocks::Alone alone(locks, QString()); alone)
    TransmissionWorkFolder::removeStaleWork(ctx_.paths.trasmissioni());
  Outcome outcome;
  ArchiveWrite recorded = ArchiveWrite::NotDone;
  {
    // Whatever happens, the work folder goes at the end of this block.
    TransmissionWorkFolder folder(ctx_.paths.trasmissioni(), clock_(), QFileInfo(zip).fileName());
    outcome = folder.make();
    if (outcome) {
      const QString xmlName = belfiore + QLatin1Char('_') + serialText(sent.seriale) + QStringLiteral(".xml");
      outcome = writeResponse(ctx_.db, folder, belfiore, xmlName, sent.documents, progress, advice);
    }
    if (outcome) {
      progress(0, QString());
      outcome = zipFolder(folder, zip, progress_);
    }
    if (outcome) {
      const QSqlError error = writeWithBoundedWait(ctx_.db, [&] { return recordZip(ctx_.db, idTrasm, zip); });
      recorded = archiveWriteOf(error);
      if (recorded == ArchiveWrite::NotDone) outcome = Outcome::failure(archiveFailureMessage(error, advice));
    }
  }
  progress(0, QString());
  return {outcome, zip, sent.seriale, recorded == ArchiveWrite::DiskUnconfirmed};
}

}  // namespace pelorin
