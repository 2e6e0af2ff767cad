#include "desk/core/backup/FileRestore.h"

#include <QDir>

#include <memory>
#include <vector>

#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ArchiveReplacement.h"
#include "desk/core/archive/ArchiveStranded.h"

namespace pelorin {

namespace {

class FileReplace {
 public:
  FileReplace(const BackupSettings& settings, const QString& source, const WorkFolder& work,
              const QStringList& files, Messages& messages, const BackupReport& said, const QDateTime& now)
      : settings_(settings),
        source_(source),
        work_(work),
        files_(files),
        messages_(messages),
        said_(said),
        now_(now) {}

  bool run() { return keepReplaced() && replace() && reportDone(); }

 private:
  QString dataFolder() const { return QDir::toNativeSeparators(QDir::cleanPath(settings_.archiveFolder)); }

  // The data folder is at fault: its disk, its rights. `why` comes as a sentence of its own.
  bool failHere(const QString& why) {
    messages_.error(restoreNotDoneLine() + ownSentence(why));
    return false;
  }

  // The archive replaced stays beside the restored one: a wrong or older backup can be
  // undone. Where there is none yet, nothing is kept.
  bool keepReplaced() {
    for (const QString& file : files_) {
      replacements_.push_back(
          std::make_unique<ArchiveReplacement>(settings_.archiveFolder + file, kReplacedLabel, now_));
      if (!replacements_.back()->keep()) {
        const QString why = replacements_.back()->why();
        replacements_.pop_back();
        forgetKept(0);
        return failHere(why);
      }
    }
    return true;
  }

  // The kept names of the files from `first` on, whose replace is not going to come.
  void forgetKept(size_t first) {
    for (size_t i = first; i < replacements_.size(); ++i) replacements_[i]->forget();
  }

  // The checked files take the place of the current ones, each in one step once its
  // bytes are on the disk; success is said only once the new names are there too.
  bool replace() {
    using Result = ArchiveReplacement::Result;
    for (size_t i = 0; i < size_t(files_.size()); ++i) {
      ArchiveReplacement& replacement = *replacements_[i];
      const QString to = settings_.archiveFolder + files_[qsizetype(i)];
      const Result result = replacement.replaceBy(work_.filePath(files_[qsizetype(i)]));
      if (result != Result::Replaced) forgetKept(i + 1);
      switch (result) {
        case Result::Replaced: break;
        case Result::Unchanged: return failHere(replacement.why());
        // Done, but not confirmed: a warning, as every such case.
        case Result::NotRecorded: messages_.warning(notRecordedText(replacement)); return false;
        // The stranded words tell the failure, what happened and what to do.
        case Result::Stranded:
          messages_.error(QStringLiteral("Ripristino non eseguito.\r") + strandedText(to));
          return false;
      }
      if (!replacement.kept().isEmpty())
        pruneKeptCopies(to, kReplacedLabel, kReplacedArchivesKept, replacement.kept());
    }
    return true;
  }

  // The restored archive is in use and the replaced one kept, but the disk did not
  // confirm the new name: a power cut could bring the replaced one back.
  QString notRecordedText(const ArchiveReplacement& replacement) const {
    QStringList lines{
        QStringLiteral("L'archivio è stato ripristinato dal salvataggio %1 ed è in uso, ma il disco "
                       "non ha confermato di averlo registrato: %2.")
            .arg(source_, replacement.why())};
    if (!replacement.kept().isEmpty()) lines << keptAsText(kReplacedLabel, replacement.kept());
    lines << (replacement.kept().isEmpty()
                  ? QStringLiteral(
                        "Se dopo un'interruzione di corrente l'archivio ripristinato mancasse, ripetere il "
                        "ripristino; se il problema si ripete, far controllare il disco della cartella dei "
                        "dati %1.")
                  : QStringLiteral(
                        "Se dopo un'interruzione di corrente ricomparisse l'archivio sostituito, ripetere "
                        "il ripristino; se il problema si ripete, far controllare il disco della cartella "
                        "dei dati %1."))
                 .arg(dataFolder());
    return lines.join(u'\r');
  }

  bool reportDone() {
    said_.progress(100);
    QString text = QStringLiteral("Riristino archivio eseguito con successo.\rTotale files ripristinati: ") +
                   QString::number(files_.size());
    QStringList kept;
    for (const auto& replaced : replacements_)
      if (!replaced->kept().isEmpty()) kept << replaced->kept();
    for (const QString& copy : kept) text += u'\r' + keptAsText(kReplacedLabel, copy);
    messages_.notice(text, QStringLiteral("Ripristino Archivio"));
    said_.log(QStringLiteral("Archivio ripristinato :") + source_);
    for (const QString& copy : kept) said_.log(QStringLiteral("Archivio sostituito conservato come ") + copy);
    said_.log(QStringLiteral("Ripristino avvenuto con successo."));
    return true;
  }

  const BackupSettings& settings_;
  const QString& source_;
  const WorkFolder& work_;
  const QStringList& files_;
  Messages& messages_;
  const BackupReport& said_;
  const QDateTime now_;
  // Per file, the archive it replaces kept by a second name (none when there was none).
  std::vector<std::unique_ptr<ArchiveReplacement>> replacements_;
};

}  // namespace

bool replaceArchiveFiles(const BackupSettings& settings, const QString& source, const WorkFolder& work,
                         const QStringList& files, Messages& messages, const BackupReport& said,
                         const QDateTime& now) {
  return FileReplace(settings, source, work, files, messages, said, now).run();
}

}  // namespace pelorin
