#include "desk/core/backup/Restore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

#include <unistd.h>
#include <zip.h>

#include <memory>
#include <vector>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/SideConnection.h"
#include "desk/core/archive/whole/ArchiveWholeCheck.h"
#include "desk/core/backup/CarriedArchive.h"
#include "desk/core/backup/WorkFolder.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/context/Wait.h"
#include "desk/core/zip/SafeUnzip.h"
#include "desk/core/zip/ZipErrorText.h"

namespace pelorin {

namespace {

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct Wanted {
  zip_uint64_t index;
  QString entryName;  // as stored in the zip
  QString fileName;   // the archive's own name for it
  zip_uint64_t size;
};

// Why an unpacked file cannot be restored; `damaged` when the backup itself is at
// fault (not an archive, damaged, or lacking tables) rather than this computer, `here`
// when the data folder is (its disk full, a write refused).
struct Refusal {
  QString why;
  bool damaged = false;
  bool here = false;
  explicit operator bool() const { return !why.isEmpty(); }
};

// What the look at an unpacked file found, as the restore tells it.
Refusal refusalOf(const WholeLook& look, const QString& name) {
  using Found = WholeLook::Found;
  switch (look.found) {
    case Found::Whole: return {};
    case Found::NotRead: return {archiveErrorText(look.error)};
    case Found::NotAnArchive: return {QStringLiteral("il file %1 non è un archivio di dati").arg(name), true};
    case Found::Damaged: return {QStringLiteral("il file %1 è danneggiato").arg(name), true};
    case Found::Empty:
    case Found::NoTables:
    case Found::MissingTables:
      return {QStringLiteral("nel file %1 mancano le tabelle %2")
                  .arg(name, look.missing.join(QStringLiteral(", "))),
              true};
  }
  return {};
}

// Checks an unpacked archive file: a sound SQLite database holding the archive's tables.
Refusal checkArchiveFile(const QString& path, const QString& name) {
  // Damage met here is the backup's, told by the refusal: not the archive's.
  const ArchiveDamageWatch::Expected expected;
  const SideConnection side(path, SideConnection::Mode::ReadOnly, QLatin1String("restore-check"));
  QSqlDatabase db = side.db();
  if (!db.open()) return refusalOf(WholeLook::ofError(db.lastError()), name);
  return refusalOf(lookAtWhole(db, path, true), name);
}

struct Municipality {
  QString code;  // Belfiore, upper case
  QString name;  // from the archive's register; empty when it has none
  QString shown() const { return name.isEmpty() ? code : code + u' ' + name; }
};

// The municipalities whose data an archive holds: the Belfiore codes of its supplies
// and of its rural files. `own` is named from the same register.
QList<Municipality> municipalitiesIn(const QString& path, Municipality& own) {
  const ArchiveDamageWatch::Expected expected;
  QList<Municipality> found;
  const SideConnection side(path, SideConnection::Mode::ReadOnly, QLatin1String("restore-check"));
  QSqlDatabase db = side.db();
  if (!db.open()) return found;
  {
    ArchiveQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral(
            "SELECT DISTINCT code FROM (SELECT upper(trim(DOC_CODICE_AMM)) AS code FROM PACCHETTI "
            "UNION SELECT upper(substr(STUN, 1, 4)) FROM PACCHETTI UNION SELECT upper(substr(NOME_FILE, 1, "
            "4)) FROM TER "
            "UNION SELECT upper(substr(NOME_FILE, 1, 4)) FROM TIT UNION SELECT upper(substr(NOME_FILE, 1, "
            "4)) FROM SOG) "
            "WHERE code <> '' ORDER BY code"))) {
      while (q.next()) found << Municipality{q.value(0).toString(), QString()};
    }
    q.finish();
    ArchiveQuery name(db);
    name.prepare(QStringLiteral("SELECT NOME FROM COMUNI WHERE upper(CODICE) = ? ORDER BY ID LIMIT 1"));
    const auto nameOf = [&name](Municipality& m) {
      name.addBindValue(m.code);
      if (name.exec() && name.next()) m.name = name.value(0).toString().trimmed();
      name.finish();
    };
    nameOf(own);
    for (Municipality& m : found) nameOf(m);
  }
  return found;
}

// Asks before the data of another municipality replace this desk's; true to go on.
bool otherMunicipalityAgreed(const QString& unpacked, const QString& belfiore, Messages& messages) {
  if (belfiore.trimmed().isEmpty()) return true;
  Municipality own{belfiore.trimmed().toUpper(), QString()};
  QStringList others;
  for (const Municipality& m : municipalitiesIn(unpacked, own)) {
    if (m.code != own.code) others << m.shown();
  }
  if (others.isEmpty()) return true;
  return messages.question(
      QStringLiteral("Il salvataggio contiene i dati di un altro comune: %1.\r"
                     "Questo programma è impostato per il comune %2.\r"
                     "Continuando, i dati dell'archivio corrente saranno sostituiti con quelli di %1.\r"
                     "Continuare con il ripristino?")
          .arg(others.join(QStringLiteral(", ")), own.shown()),
      QStringLiteral("Ripristino archivio di Backup"), Messages::Default::No, Messages::Icon::Warning);
}

struct Share {
  zip_uint64_t before;  // bytes of the entries already unpacked
  zip_uint64_t total;   // bytes of all the entries to unpack
  int span;             // the percentage the unpacking takes the bar to
};

// Unpacks one entry into `path`, telling the percentage reached. Empty when done, else
// why not.
Refusal unpackEntry(zip_t* zip, const Wanted& w, const QString& path, Share share,
                    const ProgressSink& reached) {
  // The work file's own name is no name of the clerk's: the file is named as the archive's.
  // The data folder's fault: the caller names the file and the folder.
  const auto notWritten = [](const QString& why) { return Refusal{why, false, true}; };

  int fd = -1;
  if (const int error = disk::createFile(path, fd)) return notWritten(fileWriteErrorText(error));
  const auto closing = qScopeGuard([&fd] {
    if (fd >= 0) ::close(fd);
  });
  std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(zip, w.index, 0));
  if (!in) return {zipErrorText(zip_get_error(zip))};
  std::vector<char> buffer(256 * 1024);
  zip_uint64_t done = share.before;
  for (;;) {
    const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
    if (got < 0) return {zipErrorText(zip_file_get_error(in.get()))};
    if (got == 0) break;
    if (const int error = disk::writeWhole(fd, buffer.data(), got))
      return notWritten(fileWriteErrorText(error));
    done += zip_uint64_t(got);
    if (share.total > 0) reached(int(done * zip_uint64_t(share.span) / share.total));
  }
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return notWritten(fileWriteErrorText(lastSystemError()));
  return {};
}

}  // namespace

bool askRestore(Messages& messages) {
  return messages.question(
      QStringLiteral(
          "Attenzione tutti i dati dell'archivio\rcorrente saranno sostituiti con i dati di backup.\r"
          "Continuare con l'operazione di ripristino?"),
      QStringLiteral("Ripristino archivio di Backup"), Messages::Default::No, Messages::Icon::Warning);
}

namespace {

// One restore, step by step; each step tells the clerk why it stops.
class RestoreRun {
 public:
  RestoreRun(const BackupSettings& settings, const QString& source, Messages& messages,
             const BackupReport& report, const ProgramClock& clock)
      : settings_(settings),
        source_(source),
        messages_(messages),
        said_(silentWhereEmpty(report)),
        now_(clock.now()),
        carried_(CarriedArchive::of(settings)) {}

  // The archive is had alone for the whole restore, tried before anything is touched:
  // another desk's work on a shared archive would be lost under the rows put back (the
  // file's is granted at once). Given back at the end, whatever happened.
  bool run() {
    ArchiveLocks locks(settings_.archive);
    const ArchiveLocks::Alone alone(locks, QStringLiteral("Il ripristino dei dati"));
    if (!alone) {
      ProgramLog(settings_.logFile)
          .append({QStringLiteral("Ripristino dal salvataggio %1 rifiutato: %2")
                       .arg(source_, alone.answer().cause)});
      messages_.error(unchanged() + alone.answer().message);
      return false;
    }
    return runAlone();
  }

 private:
  bool runAlone() {
    // Left without its side files by an earlier failure: not replaced again in this run.
    if (const QString refused = carried_->refusal(ArchiveJob::Restore); !refused.isEmpty()) {
      messages_.error(refused);
      return false;
    }
    if (!QFileInfo(source_).isFile()) {
      messages_.error(QStringLiteral("Attenzione il file ") + source_ + QStringLiteral(" non esiste."),
                      QStringLiteral("Attenzione"));
      return false;
    }
    QString why;
    const ZipReading zip = SafeUnzip::open(source_, why);
    if (!zip) return fail(why);
    if (!inspectEntries(zip.get())) return false;
    said_.progress(0);
    const WorkFolder work(carried_->workParent(), kRestoreWork);
    if (!work.made())
      return failHere(QStringLiteral("impossibile preparare il ripristino nella %1: %2")
                          .arg(workPlace(), fileWriteErrorText(work.error())));
    if (!unpack(zip.get(), work) || !checkArchives(work) || !municipalityAgreed(work)) return false;
    QStringList files;
    for (const Wanted& w : wanted_) files << w.fileName;
    return carried_->putBack(source_, work, files, messages_, said_, now_);
  }

  static QString unchanged() { return restoreNotDoneLine(); }

  // The backup is at fault (it cannot be read, or holds what may not be restored).
  bool fail(const QString& why) {
    messages_.error(
        unchanged() +
        QStringLiteral("Il file di salvataggio %1 non si può ripristinare (%2).").arg(source_, why));
    return false;
  }

  // The data folder is at fault, not the backup: its disk, its rights. `why` names the
  // data folder or a file in it, and comes as a sentence of its own.
  bool failHere(const QString& why) {
    messages_.error(unchanged() + ownSentence(why));
    return false;
  }

  // Where the work folder lies, as the clerk knows it.
  QString workPlace() const { return carried_->workPlace(); }

  // The backup itself is at fault: another one must be chosen.
  bool damaged(const QString& why) {
    messages_.error(QStringLiteral("Ripristino non eseguito: il salvataggio %1 è danneggiato (%2).\r"
                                   "L'archivio corrente non è stato modificato.\r"
                                   "Scegliere un altro salvataggio.")
                        .arg(source_, why));
    return false;
  }

  // Every entry is looked at before anything is written; the archive's own files are
  // the ones wanted.
  bool inspectEntries(zip_t* zip) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const zip_uint64_t index = zip_uint64_t(i);
      const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
      if (!raw) return fail(QStringLiteral("file zip danneggiato"));
      const QString name = QString::fromUtf8(raw);
      const auto refuse = [&] { return fail(QStringLiteral("voce non ammessa: ") + name); };
      const auto entry = SafeUnzip::checkEntry(zip, index, name);
      if (!entry) return refuse();
      if (entry->folder) continue;
      // Folders stored in the zip are not recreated: the base name is what counts.
      const QString base = entry->relative.section(u'/', -1);
      if (!isPlainFileName(base)) return refuse();
      for (const QString& own : settings_.files) {
        if (base.compare(own, Qt::CaseInsensitive) != 0) continue;
        for (const Wanted& w : wanted_) {
          if (w.fileName == own) return fail(QStringLiteral("il file %1 vi compare più volte").arg(own));
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
          return fail(QStringLiteral("file zip danneggiato"));
        wanted_.push_back({index, name, own, st.size});
      }
    }
    if (wanted_.empty())
      return fail(QStringLiteral("non contiene l'archivio dei dati (%1)").arg(settings_.files.join(u' ')));
    return true;
  }

  // Into the work folder, on a thread of its own: the window goes on painting.
  bool unpack(zip_t* zip, const WorkFolder& work) {
    zip_uint64_t total = 0;
    for (const Wanted& w : wanted_) total += w.size;
    zip_uint64_t done = 0;
    for (const Wanted& w : wanted_) {
      said_.log(w.entryName);
      Refusal refusal;
      runAside(
          [&](const ProgressSink& reached) {
            refusal = unpackEntry(zip, w, work.filePath(w.fileName), {done, total, carried_->unpackedShare()},
                                  reached);
          },
          said_.progress);
      if (refusal.here)
        return failHere(QStringLiteral("impossibile estrarre il file %1 dal salvataggio nella %2: %3")
                            .arg(w.fileName, workPlace(), refusal.why));
      if (refusal) return fail(refusal.why);
      done += w.size;
    }
    return true;
  }

  // Each unpacked file must be a sound archive holding the archive's tables; checked
  // aside too, as a large archive takes a while.
  bool checkArchives(const WorkFolder& work) {
    for (const Wanted& w : wanted_) {
      Refusal refusal;
      runAside(
          [&](const ProgressSink&) { refusal = checkArchiveFile(work.filePath(w.fileName), w.entryName); });
      if (refusal.damaged) return damaged(refusal.why);
      // Not the backup's fault: this computer could not read what it unpacked.
      if (refusal)
        return failHere(
            QStringLiteral("impossibile controllare il file %1 estratto dal salvataggio nella %2: %3")
                .arg(w.fileName, workPlace(), refusal.why));
    }
    return true;
  }

  bool municipalityAgreed(const WorkFolder& work) {
    for (const Wanted& w : wanted_) {
      if (!otherMunicipalityAgreed(work.filePath(w.fileName), settings_.belfiore, messages_)) {
        said_.log(QStringLiteral("Ripristino annullato: l'archivio corrente non è stato modificato."));
        return false;
      }
    }
    return true;
  }

  const BackupSettings& settings_;
  const QString& source_;
  Messages& messages_;
  const BackupReport said_;
  const QDateTime now_;
  const std::unique_ptr<const CarriedArchive> carried_;
  std::vector<Wanted> wanted_;
};

}  // namespace

bool runRestore(const BackupSettings& settings, const QString& source, Messages& messages,
                const BackupReport& report, const ProgramClock& clock) {
  return RestoreRun(settings, source, messages, report, clock).run();
}

}  // namespace pelorin
