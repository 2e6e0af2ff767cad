/*
 * Imports supplies from a folder of zips into the archive. For each ticked item it inserts a
 * PACCHETTI row, unpacks the supply's packages into a hidden temporary folder under FORNITURE,
 * reads the document, census and metric lists into ORVEL and the UIU, DM and SC tables, moves the
 * folder into place and fills in the PACCHETTI row, all inside one transaction. Unpacking runs on
 * a PackageUnpacking thread while the calling thread reads each list as soon as its package is
 * ready. Any failure rolls back and removes the temporary folder and, once moved, the supply
 * folder unless another supply's row points to it.
 */
#include "desk/core/SupplyImport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "desk/core/ArchiveErrorText.h"
#include "desk/core/SafeUnzip.h"

namespace pelorin {

namespace {

namespace fs = std::filesystem;

// %1 takes the STUN.
const QString kAlreadyAcquired = QStringLiteral("Fornitura:%1 già acquisita in precedenza");
const QString kReadError = QStringLiteral("Si è verificato un errore nella lettura dei file");
const QString kNothingToImport = QStringLiteral("Non vi sono elementi da importare");
const QString kDone = QStringLiteral("Procedura di lettura terminata");
const QString kNoBelfiore = QStringLiteral("Codice Ente non ancora impostato nella scheda impostazioni");

// Outside names (zip names, then the folder made from them) are matched by hand: the
// municipality's code is a literal, only the rest of the pattern has wildcards.
bool matchesSupplyName(const QString& name, const QString& belfiore, QStringView pattern) {
  if (name.size() != belfiore.size() + pattern.size()) return false;
  if (QStringView(name).left(belfiore.size()).compare(belfiore, Qt::CaseInsensitive) != 0) return false;
  const QStringView rest = QStringView(name).mid(belfiore.size());
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == QLatin1Char('?')) continue;
    if (rest[i].toLower() != pattern[i].toLower()) return false;
  }
  return true;
}

// Empty text gives false, so at least one digit is needed.
bool allDigits(QStringView text) {
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return !text.isEmpty();
}

// The identifier names the supply's folder: it must be the municipality's code, an
// underscore, the year and the month, and nothing that could lead elsewhere.
bool validStun(const QString& stun, const QString& belfiore) {
  // Example layout: the 4-character code, '_', then 6 digits, which importInTransaction later
  // reads as year (characters 5 to 8) and month (9 and 10).
  return stun.size() == 11 && belfiore.size() == 4 && isPlainFileName(stun) &&
         stun.left(4).compare(belfiore, Qt::CaseInsensitive) == 0 && stun.at(4) == QLatin1Char('_') &&
         allDigits(QStringView(stun).mid(5, 6));
}

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// A supply is unpacked into FORNITURE/.<STUN>.part-<random> before it moves into place.
const QString kUnpackingMark = QStringLiteral(".part-");

bool isUnpackingName(const QString& name) {
  return name.startsWith(QLatin1Char('.')) && name.contains(kUnpackingMark);
}

// A fresh folder beside the supply's own; empty when none could be made.
QString makeUnpackingFolder(const QString& forniture, const QString& stun) {
  // Up to 100 tries with a random base-36 suffix; mkdir fails when the name is taken, so a path
  // returned is a folder just created here.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString path = QDir(forniture).filePath(
        QLatin1Char('.') + stun + kUnpackingMark + QString::number(QRandomGenerator::global()->generate(), 36));
    if (QDir().mkdir(path)) return path;  // false when it is already there
  }
  return {};
}

// The first of `folders` that is a symbolic link; empty when none is.
QString firstLink(const QStringList& folders) {
  // Checks in the order given, so the outermost link on the way is the one reported.
  std::error_code ec;
  for (const QString& folder : folders)
    if (fs::is_symlink(fs::symlink_status(toPath(folder), ec))) return folder;
  return {};
}

Outcome linkRefused(const QString& folder) {
  return Outcome::failure(
      QStringLiteral("La cartella %1 è un collegamento simbolico: la fornitura non viene importata")
          .arg(QDir::toNativeSeparators(folder)));
}

// A date that is not valid becomes a null string QVariant, stored as NULL.
QVariant sqlDate(const QDate& date) {
  return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

Outcome sqlFailure(const QSqlQuery& query) {
  return Outcome::failure(QStringLiteral("Errore del database: %1").arg(archiveErrorText(query.lastError())));
}

// Example: for a layout with columns A and B on table T gives 'INSERT INTO T (ID_PACCHETTO, A, B)
// VALUES (?, ?, ?)'; the supply's key is always the first placeholder.
QString insertStatement(const QString& table, FieldLayout layout) {
  QStringList columns{QStringLiteral("ID_PACCHETTO")};
  for (const FieldSpec& field : layout) columns.append(QString::fromLatin1(field.column));
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// One statement on the archive's own SQLite connection, prepared once and bound by
// position: binding through QSqlQuery names every value again for each row.
class RowStatement {
 public:
  RowStatement() = default;
  RowStatement(const RowStatement&) = delete;
  RowStatement& operator=(const RowStatement&) = delete;
  ~RowStatement() { sqlite3_finalize(stmt_); }

  Outcome prepare(sqlite3* db, const QString& sql) {
    // db is kept so failure() can read the connection's last error code.
    db_ = db;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK) return failure();
    return Outcome::success();
  }

  // The supply's key, then the values as the readers give them, as QtSql would bind
  // them: texts as texts, integers, numbers, dates as yyyy-mm-dd.
  Outcome insert(qint64 supplyId, const QVariantList& values) {
    // Position 1 is ID_PACCHETTO as insertStatement puts it; value i goes to position i + 2. The
    // reset after the step, whatever its result, readies the statement for the next row.
    sqlite3_bind_int64(stmt_, 1, supplyId);
    for (qsizetype i = 0; i < values.size(); ++i) bind(int(i + 2), values[i]);
    const int stepped = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    return stepped == SQLITE_DONE ? Outcome::success() : failure();
  }

 private:
  void bind(int index, const QVariant& value) {
    switch (value.typeId()) {
      case QMetaType::Int:
        sqlite3_bind_int(stmt_, index, value.toInt());
        return;
      case QMetaType::Double:
        sqlite3_bind_double(stmt_, index, value.toDouble());
        return;
      case QMetaType::QDate: {
        int year = 0, month = 0, day = 0;
        // Written by hand as yyyy-mm-dd; year 987 gives the digits 0 9 8 7, month and day two
        // digits each. Years outside 1 to 9999, dates that are not valid included, fall through to
        // NULL.
        value.toDate().getDate(&year, &month, &day);  // all 0 for a date that is not valid
        if (year < 1 || year > 9999) break;
        char iso[10];
        iso[0] = char('0' + year / 1000);
        iso[1] = char('0' + year / 100 % 10);
        iso[2] = char('0' + year / 10 % 10);
        iso[3] = char('0' + year % 10);
        iso[4] = '-';
        iso[5] = char('0' + month / 10);
        iso[6] = char('0' + month % 10);
        iso[7] = '-';
        iso[8] = char('0' + day / 10);
        iso[9] = char('0' + day % 10);
        // SQLITE_TRANSIENT makes SQLite copy the text, since iso is a local array.
        sqlite3_bind_text(stmt_, index, iso, 10, SQLITE_TRANSIENT);
        return;
      }
      case QMetaType::QString: {
        // The row's values outlive the step that reads them; each row binds anew.
        const QString& text = *static_cast<const QString*>(value.constData());
        // A null QString binds NULL; an empty one binds an empty text.
        if (text.isNull()) break;
        // The length is in bytes, two for each UTF-16 unit.
        sqlite3_bind_text16(stmt_, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
        return;
      }
      default: {
        // Every other type, 64-bit integers included, is bound as the UTF-8 of its string form; a
        // null value binds NULL.
        if (value.isNull()) break;
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
      }
    }
    sqlite3_bind_null(stmt_, index);
  }

  Outcome failure() const {
    return Outcome::failure(QStringLiteral("Errore del database: %1").arg(archiveErrorText(sqlite3_extended_errcode(db_))));
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// The archive's SQLite connection under QtSql; null when the driver is another.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
  // Qt's SQLite driver hands over its connection as a QVariant whose type name is 'sqlite3*'; any
  // other name means another driver.
  const QVariant handle = db.driver()->handle();
  if (qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.data());
}

// The rows one supply adds, through statements prepared once.
class SupplyRows {
 public:
  // The ORVEL queries run through QtSql on the same connection whose SQLite handle the
  // RowStatements use, so every row falls in the caller's transaction.
  SupplyRows(const QSqlDatabase& db, qint64 supplyId)
      : db_(db), supplyId_(supplyId), orvelInsert_(db), orvelUpdate_(db) {}

  // The QtSql statements are prepared first; a driver that is not SQLite then fails before any row
  // is written.
  Outcome prepare() {
    const std::pair<QSqlQuery*, QString> statements[] = {
        {&orvelInsert_, QStringLiteral("INSERT INTO ORVEL (ID_PACCHETTO, PROTOCOLLO, DESCRIZIONE, PATH) "
                                       "VALUES (?, ?, ?, ?)")},
        {&orvelUpdate_, QStringLiteral("UPDATE ORVEL SET PROTOCOLLO = ?, DESCRIZIONE = ?, PATH = ? "
                                       "WHERE ID_ORVEL = ?")},
    };
    for (const auto& [query, sql] : statements)
      if (!query->prepare(sql)) return sqlFailure(*query);
    sqlite3* handle = sqliteHandle(db_);
    if (!handle) return Outcome::failure(QStringLiteral("Errore del database: l'archivio non è un database SQLite"));
    const std::pair<RowStatement*, QString> rows[] = {
        {&uiu_, insertStatement(QStringLiteral("UIU"), censusLayout())},
        {&dm_, insertStatement(QStringLiteral("DM"), polygonLayout())},
        {&sc_, insertStatement(QStringLiteral("SC"), sheetLayout())},
    };
    for (const auto& [statement, sql] : rows)
      if (Outcome prepared = statement->prepare(handle, sql); !prepared) return prepared;
    return Outcome::success();
  }

  // A protocol listed twice (in any letter case) edits the row of its first listing.
  Outcome document(const QString& protocol, const QString& description, const QString& path) {
    // documents_ maps the upper-cased protocol to the ORVEL row made for it; example: 'ab1' then
    // 'AB1' inserts once, then updates that row with the second listing's spelling, description
    // and path.
    const QString key = protocol.toUpper();
    const auto found = documents_.constFind(key);
    if (found != documents_.cend()) {
      orvelUpdate_.bindValue(0, protocol);
      orvelUpdate_.bindValue(1, description);
      orvelUpdate_.bindValue(2, path);
      orvelUpdate_.bindValue(3, *found);
      if (!orvelUpdate_.exec()) return sqlFailure(orvelUpdate_);
      return Outcome::success();
    }
    orvelInsert_.bindValue(0, supplyId_);
    orvelInsert_.bindValue(1, protocol);
    orvelInsert_.bindValue(2, description);
    orvelInsert_.bindValue(3, path);
    if (!orvelInsert_.exec()) return sqlFailure(orvelInsert_);
    documents_.insert(key, orvelInsert_.lastInsertId().toLongLong());
    return Outcome::success();
  }

  // Each adds one row keyed to supplyId_, with the values in their layout's column order.
  Outcome unit(const QVariantList& values) { return uiu_.insert(supplyId_, values); }
  Outcome polygon(const QVariantList& values) { return dm_.insert(supplyId_, values); }
  Outcome sheet(const QVariantList& values) { return sc_.insert(supplyId_, values); }

 private:
  QSqlDatabase db_;
  qint64 supplyId_;
  QSqlQuery orvelInsert_, orvelUpdate_;
  RowStatement uiu_, dm_, sc_;
  QHash<QString, qint64> documents_;
};

// The zips of a package: <base>.zip, or else <base>_1.zip, <base>_2.zip ... while they exist.
QStringList packageZips(const QString& base) {
  // Example: for base X, X.zip alone when it is found; otherwise X_1.zip, X_2.zip and on, stopping
  // at the first number not found, so X_1 and X_3 without X_2 give only X_1. Neither gives an
  // empty list.
  const QString whole = existingFileNoCase(base + QStringLiteral(".zip"));
  if (!whole.isEmpty()) return {whole};
  QStringList parts;
  for (int n = 1;; ++n) {
    const QString part = existingFileNoCase(base + QStringLiteral("_%1.zip").arg(n));
    if (part.isEmpty()) return parts;
    parts.append(part);
  }
}

// The supply's packages, unpacked in order on a thread of their own while the calling
// thread reads the rows (creating the files is most of an import's time, and it does
// not go faster over more threads). Only the calling thread tells the progress, of the
// entries the other one counts.
class PackageUnpacking {
 public:
  struct Package {
    QString base;  // of the package's zips
    QString target;
  };

  // When no thread can be started, run() unpacks everything inside the constructor, so each
  // waitFor finds the work already done.
  explicit PackageUnpacking(std::vector<Package> packages) : packages_(std::move(packages)) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      run();  // no thread to spare: unpacked here and now
    }
  }
  PackageUnpacking(const PackageUnpacking&) = delete;
  PackageUnpacking& operator=(const PackageUnpacking&) = delete;
  // Joining here makes destruction wait for the unpacking thread to end, even after an early
  // return.
  ~PackageUnpacking() {
    if (thread_.joinable()) thread_.join();
  }

  // Once the first `count` packages are unpacked: the failure of the first of them that
  // failed. The progress hears of the entries written meanwhile.
  Outcome waitFor(size_t count, ReadProgress* progress) {
    // Wakes at least every 20 ms to pass the entries written so far to the progress, outside the
    // lock; returns once count packages are unpacked or one has failed. Example: waitFor(2) after
    // the first package failed returns that failure at once.
    std::unique_lock lock(mutex_);
    while (unpacked_ < count && !failure_) {
      changed_.wait_for(lock, std::chrono::milliseconds(20));
      lock.unlock();
      report(progress);
      lock.lock();
    }
    const Outcome outcome = unpacked_ >= count ? Outcome::success() : *failure_;
    lock.unlock();
    report(progress);
    return outcome;
  }

  // A failure of the calling thread is the one to tell when the unpacking, which
  // one at a time would have come first, went well.
  Outcome failedAfterUnpacking(const Outcome& failure, ReadProgress* progress) {
    // Waits for every package, so an unpacking failure takes precedence over the reading failure
    // passed in.
    if (Outcome unpacked = waitFor(packages_.size(), progress); !unpacked) return unpacked;
    return failure;
  }

 private:
  // Packages go in order; each one's zips extract into its target, the first failed zip ending it,
  // and a failure stops every later package. The fourth package's zip lies inside the third's
  // target, which is why the order matters.
  void run() {
    // Relaxed order is enough: the value is only a count for the progress.
    const auto count = [this] { written_.fetch_add(1, std::memory_order_relaxed); };
    for (const Package& package : packages_) {
      Outcome outcome = Outcome::success();
      for (const QString& zip : packageZips(package.base)) {
        outcome = SafeUnzip::extract(zip, package.target, count);
        if (!outcome) break;
      }
      const std::lock_guard lock(mutex_);
      if (outcome) {
        ++unpacked_;
      } else {
        failure_ = outcome;
      }
      changed_.notify_all();
      if (!outcome) return;
    }
  }

  // Calls rowRead once for each entry written since the last report; reported_ is used only on the
  // calling thread.
  void report(ReadProgress* progress) {
    for (const qint64 written = written_.load(); reported_ < written; ++reported_)
      if (progress) progress->rowRead();
  }

  const std::vector<Package> packages_;
  std::atomic<qint64> written_{0};
  qint64 reported_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  // unpacked_ and failure_ are read and written only under mutex_.
  size_t unpacked_ = 0;
  std::optional<Outcome> failure_;
  std::thread thread_;
};

}  // namespace

SupplyImport::SupplyImport(DeskContext& context)
    : context_(context) {}

// Empty when no municipality is loaded; listSupplies then lists nothing.
QString SupplyImport::belfiore() const { return context_.ente ? context_.ente->belfiore : QString(); }

bool SupplyImport::belfioreReady() {
  // Exactly four characters are required, as validStun also checks; otherwise the user is told and
  // false is returned.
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
    if (matchesSupplyName(name, code, u"_??????_40_1.zip")) items.append(name.left(16) + QStringLiteral(".zip"));
  return items;
}

QList<SupplyResult> SupplyImport::importSupplies(const QString& folder, const QList<SupplyItem>& items,
                                                 ImportProgress* progress) {
  QList<SupplyResult> results;
  // An unticked item still advances the progress, so the progress covers every item; the results
  // list holds one entry per item in order.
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
  // The first 11 characters are taken as the STUN; validStun checks them inside the transaction.
  const QString stun = item.left(11);
  // Removes temporary folders left by earlier runs before this supply makes its own.
  removeStaleUnpacking();

  QSqlQuery known(context_.db);
  known.prepare(QStringLiteral("SELECT 1 FROM PACCHETTI WHERE STUN = ?"));
  known.bindValue(0, stun);
  // A failed query counts as not known, and the import goes ahead.
  if (known.exec() && known.next()) {
    context_.messages->information(kAlreadyAcquired.arg(stun));
    if (progress) progress->advance();
    return SupplyResult::AlreadyAcquired;
  }

  SupplyResult result = SupplyResult::Imported;
  Unpacking unpacking;
  if (!context_.db.transaction()) {
    lastError_ = archiveErrorText(context_.db.lastError());
    result = SupplyResult::Failed;
  } else {
    const Outcome outcome = importInTransaction(folder, stun, progress, unpacking);
    if (outcome && context_.db.commit()) {
      result = SupplyResult::Imported;
    } else {
      // A failed commit leaves outcome successful, so the database's own error is reported
      // instead.
      lastError_ = outcome ? archiveErrorText(context_.db.lastError()) : outcome.message;
      context_.db.rollback();
      const QString supplyFolder = context_.paths.supplyFolder(stun);
      // The reader's messages name the temporary folder; they are rewritten to name the supply's
      // own.
      if (!unpacking.temporary.isEmpty()) lastError_.replace(unpacking.temporary, supplyFolder);
      // After the rollback this supply's row is gone, so only another supply's row pointing to the
      // folder keeps it from removal.
      if (unpacking.inPlace && !folderInUse(supplyFolder)) {
        std::error_code ec;
        fs::remove_all(toPath(supplyFolder), ec);
      }
      result = SupplyResult::Failed;
    }
  }
  // moveIntoPlace clears the temporary path, so here it is set only when the folder never moved.
  if (!unpacking.temporary.isEmpty()) {
    std::error_code ec;
    fs::remove_all(toPath(unpacking.temporary), ec);
  }
  if (result == SupplyResult::Failed) {
    qWarning().noquote() << QStringLiteral("Lettura della fornitura %1 non riuscita: %2").arg(item, lastError_);
    context_.messages->information(kReadError);
  }
  if (progress) {
    progress->advance();
    progress->rowRead();
  }
  return result;
}

Outcome SupplyImport::importInTransaction(const QString& folder, const QString& stun,
                                          ImportProgress* progress, Unpacking& unpacking) {
  QSqlQuery query(context_.db);
  // Inserted with defaults first to get the key that every other row references; the row is filled
  // in at the end.
  if (!query.exec(QStringLiteral("INSERT INTO PACCHETTI DEFAULT VALUES"))) return sqlFailure(query);
  const qint64 supplyId = query.lastInsertId().toLongLong();

  if (!validStun(stun, belfiore()))
    return Outcome::failure(QStringLiteral("Identificativo di fornitura non valido: %1").arg(stun));
  const int anno = stun.mid(5, 4).toInt();
  const int mese = stun.mid(9, 2).toInt();

  // Rows name the supply's own folder; the files are read where they were unpacked.
  const QString forniture = context_.paths.forniture();
  const QString supplyFolder = context_.paths.supplyFolder(stun);
  // Every level the files will end up under is checked for a link before anything is unpacked.
  const QString onTheWay = firstLink({forniture, supplyFolder, supplyFolder + QStringLiteral("/DOC"),
                                      supplyFolder + QStringLiteral("/DC"), supplyFolder + QStringLiteral("/PL"),
                                      supplyFolder + QStringLiteral("/PL/TIFF")});
  if (!onTheWay.isEmpty()) return linkRefused(onTheWay);
  if (!QDir().mkpath(forniture))
    return Outcome::failure(QStringLiteral("Impossibile creare la cartella %1").arg(forniture));
  unpacking.temporary = makeUnpackingFolder(forniture, stun);
  if (unpacking.temporary.isEmpty())
    return Outcome::failure(QStringLiteral("Impossibile creare una cartella temporanea in %1").arg(forniture));
  const QString unpacked = unpacking.temporary;
  const QString docFolder = unpacked + QStringLiteral("/DOC");
  const QString dcFolder = unpacked + QStringLiteral("/DC");
  const QString plFolder = unpacked + QStringLiteral("/PL");
  const QString docFolderKept = supplyFolder + QStringLiteral("/DOC");
  const QString base = QDir(folder).filePath(stun);
  // The plan zip comes out of the metric package.
  PackageUnpacking packages({
      {base + QStringLiteral("_40_1"), docFolder},
      {base + QStringLiteral("_41_1"), dcFolder},
      {base + QStringLiteral("_42_1"), plFolder},
      {plFolder + QLatin1Char('/') + stun + QStringLiteral("_PL"), plFolder + QStringLiteral("/TIFF")},
  });
  // Each file is read once its package is unpacked.
  enum : size_t { kDocuments = 1, kCensus, kMetric, kAll };
  // Every reading failure first waits for the unpacking, so an unpacking failure, earlier in the
  // order, is the one reported.
  auto failed = [&](const Outcome& failure) { return packages.failedAfterUnpacking(failure, progress); };

  SupplyRows rows(context_.db, supplyId);
  if (Outcome prepared = rows.prepare(); !prepared) return failed(prepared);

  // An unpacking failure is returned as it is, without waiting for later packages.
  if (Outcome unpacked = packages.waitFor(kDocuments, progress); !unpacked) return unpacked;
  DocumentListHeader doc;
  Outcome read = readDocumentList(
      docFolder + QLatin1Char('/') + stun + QStringLiteral("_DOC.LIS"), doc,
      [&](const QString& protocol) {
        // Each protocol names a .dat file; the stored path is under the supply's final DOC folder,
        // not the temporary one.
        const QString file = protocol + QStringLiteral(".dat");
        if (!isPlainFileName(file))
          return Outcome::failure(QStringLiteral("Numero di protocollo non valido: %1").arg(protocol));
        return rows.document(protocol, QStringLiteral("Fornitura relativa a: ") + doc.periodoRif,
                             docFolderKept + QLatin1Char('/') + file);
      },
      progress);
  if (!read) return failed(read);

  if (Outcome unpacked = packages.waitFor(kCensus, progress); !unpacked) return unpacked;
  CensusHeader dc;
  read = readCensusData(dcFolder + QLatin1Char('/') + stun + QStringLiteral("_DC.LIS"), dc,
                        [&](const QVariantList& values) { return rows.unit(values); }, progress);
  if (!read) return failed(read);

  if (Outcome unpacked = packages.waitFor(kMetric, progress); !unpacked) return unpacked;
  MetricHeader pl;
  constexpr int kPlanName = 5, kSheetNumber = 6;
  read = readMetricData(
      plFolder + QLatin1Char('/') + stun + QStringLiteral("_DM.DAT"), pl,
      [&](const QVariantList& values) { return rows.polygon(values); },
      [&](const QVariantList& values) {
        // Example: plan name 'P' and sheet 7 give 'P.007', which must be a plain file name for the
        // row to be added.
        const QString plan = values[kPlanName].toString() + QLatin1Char('.') +
                             QStringLiteral("%1").arg(values[kSheetNumber].toInt(), 3, 10, QLatin1Char('0'));
        if (!isPlainFileName(plan))
          return Outcome::failure(QStringLiteral("Nome di planimetria non valido: %1").arg(plan));
        return rows.sheet(values);
      },
      progress);
  if (!read) return failed(read);

  if (Outcome unpacked = packages.waitFor(kAll, progress); !unpacked) return unpacked;
  // The folder moves into place only after every package is unpacked and every list read.
  if (Outcome moved = moveIntoPlace(stun, unpacking); !moved) return moved;
  query.prepare(QStringLiteral(
      "UPDATE PACCHETTI SET STUN = ?, ANNO = ?, MESE = ?, PATH = ?, "
      "DOC_PERIODO_RIF = ?, DOC_CODICE_AMM = ?, DOC_DENOMINAZIONE = ?, DOC_DATA_ESTRAZIONE = ?, "
      "DOC_NUMDOCUMENTI = ?, DC_CODICE_AMM = ?, DC_DATA_ESTRAZIONE = ?, DC_NUMUIU = ?, "
      "PL_CODICE_AMM = ?, PL_DATA_ESTRAZIONE = ?, PL_NUMUIU_DM = ?, PL_NUMUIU_SC = ?, "
      "PL_NUMREC_DM = ?, PL_NUMREC_SC = ?, PL_NUMFILE_PL = ? WHERE ID_PACCHETTO = ?"));
  // The order follows the placeholders above, with supplyId last for the WHERE.
  const QVariantList values{stun,          anno,           mese,           supplyFolder,
                            doc.periodoRif, doc.codiceAmm, doc.denominazione, sqlDate(doc.dataEstrazione),
                            doc.numDocumenti, dc.codiceAmm, sqlDate(dc.dataEstrazione), dc.numUiu,
                            pl.codiceAmm,  sqlDate(pl.dataEstrazione), pl.numUiuDm, pl.numUiuSc,
                            pl.numRecDm,   pl.numRecSc,    pl.numFilePl,   supplyId};
  for (qsizetype i = 0; i < values.size(); ++i) query.bindValue(int(i), values[i]);
  if (!query.exec()) return sqlFailure(query);
  return Outcome::success();
}

// Unpacks the package's zips in order, calling rowRead after each file and after each zip; the
// first failure ends it.
Outcome SupplyImport::unpackPackage(const QString& base, const QString& target, ReadProgress* progress) {
  auto keepAlive = [progress] {
    if (progress) progress->rowRead();
  };
  for (const QString& zip : packageZips(base)) {
    if (Outcome unpacked = SafeUnzip::extract(zip, target, keepAlive); !unpacked) return unpacked;
    keepAlive();
  }
  return Outcome::success();
}

// On success clears the temporary path and sets inPlace, so a failed commit makes importSupply
// remove the supply folder instead of the temporary one.
Outcome SupplyImport::moveIntoPlace(const QString& stun, Unpacking& unpacking) {
  const QString supplyFolder = context_.paths.supplyFolder(stun);
  const fs::path target = toPath(supplyFolder);
  std::error_code ec;
  const fs::file_status present = fs::symlink_status(target, ec);
  if (fs::is_symlink(present)) return linkRefused(supplyFolder);
  if (fs::exists(present)) {
    // Left by an import that never reached its commit: replaced whole.
    if (folderInUse(supplyFolder))
      return Outcome::failure(QStringLiteral("La cartella %1 appartiene a un'altra fornitura").arg(supplyFolder));
    fs::remove_all(target, ec);
    if (ec) return Outcome::failure(QStringLiteral("Impossibile sostituire la cartella %1").arg(supplyFolder));
  }
  // The temporary folder is a sibling in FORNITURE, so the rename only renames it.
  fs::rename(toPath(unpacking.temporary), target, ec);
  if (ec) return Outcome::failure(QStringLiteral("Impossibile creare la cartella %1").arg(supplyFolder));
  unpacking.temporary.clear();
  unpacking.inPlace = true;
  return Outcome::success();
}

bool SupplyImport::folderInUse(const QString& supplyFolder) {
  // A folder that an imported supply points to is never touched; nor is one whose
  // use cannot be told.
  QSqlQuery used(context_.db);
  used.prepare(QStringLiteral("SELECT 1 FROM PACCHETTI WHERE PATH = ?"));
  used.bindValue(0, supplyFolder);
  // A failed query counts as in use.
  return !used.exec() || used.next();
}

void SupplyImport::removeStaleUnpacking() {
  const fs::path forniture = toPath(context_.paths.forniture());
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(forniture, ec))) return;  // a link there is never followed
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(forniture, ec), end; !ec && it != end; it.increment(ec)) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
    // Only real folders with a hidden '.part-' name are collected; removal waits until the walk is
    // over.
    if (isUnpackingName(name) && fs::is_directory(it->symlink_status(ec))) stale.push_back(it->path());
  }
  for (const fs::path& path : stale) fs::remove_all(path, ec);
}

}  // namespace pelorin
