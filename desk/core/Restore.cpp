#include "desk/core/Restore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "desk/core/Archive.h"
#include "desk/core/ArchiveErrorText.h"
#include "desk/core/SafeUnzip.h"
#include "desk/core/Wait.h"
#include "desk/core/ZipErrorText.h"

namespace pelorin {

namespace {

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Writes all of `size` bytes; on failure, why in Italian (a full disk named as such).
bool writeWhole(QFile& out, const char* data, qint64 size, QString& why) {
  while (size > 0) {
    errno = 0;
    const qint64 put = out.write(data, size);
    if (put <= 0) {
      why = fileWriteErrorText(errno == 0 ? EIO : errno);
      return false;
    }
    data += put;
    size -= put;
  }
  return true;
}

struct Wanted {
  zip_uint64_t index;
  QString entryName;  // as stored in the zip
  QString fileName;   // the archive's own name for it
  zip_uint64_t size;
};

// Checks an unpacked archive file: a sound SQLite database holding the archive's tables.
QString checkArchiveFile(const QString& path) {
  static QAtomicInt serial;
  const QString connection = QStringLiteral("pelorin-restore-check-%1").arg(serial.fetchAndAddRelaxed(1));
  QString problem;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
      problem = archiveErrorText(db.lastError());
    } else {
      QSqlQuery q(db);
      if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        problem = archiveErrorText(q.lastError());
      } else {
        QStringList lines;
        while (q.next()) lines << q.value(0).toString();
        // The check's own lines are for the engine's people.
        if (q.lastError().isValid()) problem = archiveErrorText(q.lastError());
        else if (lines != QStringList{QStringLiteral("ok")}) problem = QStringLiteral("il salvataggio è danneggiato");
      }
      q.finish();
      if (problem.isEmpty()) {
        QStringList missing;
        QSqlQuery t(db);
        t.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"));
        for (const QString& table : Archive::tableNames()) {
          t.addBindValue(table);
          if (!t.exec() || !t.next() || t.value(0).toInt() == 0) missing << table;
        }
        if (!missing.isEmpty()) problem = QStringLiteral("tabelle mancanti: ") + missing.join(QStringLiteral(", "));
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return problem;
}

struct Share {
  zip_uint64_t before;  // bytes of the entries already unpacked
  zip_uint64_t total;   // bytes of all the entries to unpack
};

// Unpacks one entry into `path` and checks it, telling the percentage reached (the
// unpacking takes the bar to 90). Empty when done, else why not.
QString unpackChecked(zip_t* zip, const Wanted& w, const QString& path, Share share, const ProgressSink& reached) {
  QFile out(path);
  // Unbuffered: the reason of a failed write is the one the system gave for it.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
    return QStringLiteral("impossibile scrivere %1").arg(out.fileName());
  std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(zip, w.index, 0));
  if (!in) return zipErrorText(zip_get_error(zip));
  std::vector<char> buffer(256 * 1024);
  zip_uint64_t done = share.before;
  for (;;) {
    const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
    if (got < 0) return zipErrorText(zip_file_get_error(in.get()));
    if (got == 0) break;
    if (QString why; !writeWhole(out, buffer.data(), got, why))
      return QStringLiteral("impossibile scrivere %1: %2").arg(out.fileName(), why);
    done += zip_uint64_t(got);
    if (share.total > 0) reached(int(done * 90 / share.total));
  }
  if (!out.flush()) return QStringLiteral("impossibile scrivere %1: %2").arg(out.fileName(), out.errorString());
  out.close();
  const QString problem = checkArchiveFile(out.fileName());
  if (!problem.isEmpty()) return QStringLiteral("%1 non è un archivio valido:\r%2").arg(w.entryName, problem);
  return QString();
}

}  // namespace

bool askRestore(Messages& messages) {
  return messages.question(
      QStringLiteral("Attenzione tutti i dati dell'archivio\rcorrente saranno sostituiti con i dati di backup.\r"
                     "Continuare con l'operazione di ripristino?"),
      QStringLiteral("Ripristino archivio di Backup"), Messages::Default::No, Messages::Icon::Warning);
}

bool runRestore(const BackupSettings& settings, const QString& source, Messages& messages,
                const BackupReport& report) {
  const BackupReport said = silentWhereEmpty(report);
  const auto& log = said.log;
  const auto& progress = said.progress;
  if (!QFileInfo(source).isFile()) {
    messages.error(QStringLiteral("Attenzione il file ") + source + QStringLiteral(" non esiste."),
                   QStringLiteral("Attenzione"));
    return false;
  }
  const auto fail = [&messages, &source](const QString& why) {
    messages.error(QStringLiteral("Ripristino non eseguito: l'archivio corrente non è stato modificato.\r"
                                  "File di salvataggio %1:\r%2")
                       .arg(source, why));
    return false;
  };

  QString why;
  const ZipReading zip = SafeUnzip::open(source, why);
  if (!zip) return fail(why);

  // Every entry is looked at before anything is written.
  std::vector<Wanted> wanted;
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const zip_uint64_t index = zip_uint64_t(i);
    const char* raw = zip_get_name(zip.get(), index, ZIP_FL_ENC_GUESS);
    if (!raw) return fail(QStringLiteral("file zip danneggiato"));
    const QString name = QString::fromUtf8(raw);
    const auto refuse = [&] { return fail(QStringLiteral("voce non ammessa: ") + name); };
    const auto entry = SafeUnzip::checkEntry(zip.get(), index, name);
    if (!entry) return refuse();
    if (entry->folder) continue;
    // Folders stored in the zip are not recreated: the base name is what counts.
    const QString base = entry->relative.section(u'/', -1);
    if (!isPlainFileName(base)) return refuse();
    for (const QString& own : settings.files) {
      if (base.compare(own, Qt::CaseInsensitive) != 0) continue;
      for (const Wanted& w : wanted) {
        if (w.fileName == own) return fail(QStringLiteral("il file %1 vi compare più volte").arg(own));
      }
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(zip.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return fail(QStringLiteral("file zip danneggiato"));
      wanted.push_back({index, name, own, st.size});
    }
  }
  if (wanted.empty()) return fail(QStringLiteral("non contiene l'archivio dei dati (%1)").arg(settings.files.join(u' ')));

  progress(0);
  QTemporaryDir work(settings.archiveFolder + QStringLiteral(".ripristino-XXXXXX"));
  if (!work.isValid()) return fail(QStringLiteral("impossibile creare una cartella di lavoro in %1").arg(settings.archiveFolder));
  zip_uint64_t total = 0;
  for (const Wanted& w : wanted) total += w.size;
  zip_uint64_t done = 0;
  for (const Wanted& w : wanted) {
    log(w.entryName);
    // Unpacked and checked on a thread of its own: the window goes on painting.
    QString problem;
    runAside([&](const ProgressSink& reached) {
      problem = unpackChecked(zip.get(), w, work.filePath(w.fileName), {done, total}, reached);
    }, progress);
    if (!problem.isEmpty()) return fail(problem);
    done += w.size;
  }

  // The checked files take the place of the current ones, each in one step.
  for (const Wanted& w : wanted) {
    const QString from = work.filePath(w.fileName);
    const QString to = settings.archiveFolder + w.fileName;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
      return fail(QStringLiteral("impossibile sostituire %1").arg(to));
    // A journal of the replaced file must never be played into the restored one.
    for (const char* side : {"-journal", "-wal", "-shm"}) QFile::remove(to + QLatin1String(side));
  }
  progress(100);
  messages.notice(QStringLiteral("Riristino archivio eseguito con successo.\rTotale files ripristinati: ") +
                           QString::number(wanted.size()),
                       QStringLiteral("Ripristino Archivio"));
  log(QStringLiteral("Archivio ripristinato :") + source);
  log(QStringLiteral("Ripristino avvenuto con successo."));
  return true;
}

}  // namespace pelorin
