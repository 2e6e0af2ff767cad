#include "desk/core/backup/Backup.h"

#include <QFileInfo>

#include <cerrno>
#include <memory>

#include "desk/core/backup/CarriedArchive.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

// The second line of a folder the backup could not make.
QString folderNotMadeReason(int error) {
  if (error == ENOENT)
    return QStringLiteral(
        "La cartella che deve contenerla non esiste: scegliere una cartella esistente o crearla prima.");
  QString reason = fileWriteErrorText(error) + u'.';
  reason[0] = reason[0].toUpper();
  return reason;
}

}  // namespace

QString backupFileName(const BackupSettings& settings, const QDate& today, bool withDate) {
  if (!withDate) return settings.baseName + u'.' + settings.extension;
  return settings.baseName + u'_' + today.toString(QStringLiteral("ddMMyy")) + u'.' + settings.extension;
}

QString backupTarget(const BackupSettings& settings, const QDate& today, bool withDate) {
  return settings.backupFolder + backupFileName(settings, today, withDate);
}

namespace {

const QString kErrorCaption = QStringLiteral("Errore");

// The target as the clerk gave it: a file name in a folder that exists (made, if missing,
// when the clerk agrees), replacing a file of that name only when the clerk agrees.
bool targetAccepted(const QString& target, Messages& messages) {
  const QString askCaption = QStringLiteral("Attenzione");
  const qsizetype slash = target.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QStringLiteral("./") : target.left(slash + 1);
  const QString name = target.mid(slash + 1);
  if (target.trimmed().isEmpty() || name.isEmpty() || QFileInfo(target).isDir()) {
    messages.error(QStringLiteral("Attenzione la directory di destinazione non non è valida."),
                   kErrorCaption);
    return false;
  }
  if (!QFileInfo(folder).isDir()) {
    if (!messages.question(QStringLiteral("Attenzione la directory ") + folder +
                               QStringLiteral(" non esiste. Creare la directory?"),
                           askCaption, Messages::Default::Yes, Messages::Icon::Warning))
      return false;
    // Only the last folder is made: its parent must exist.
    if (const int error = disk::makeFolder(folder)) {
      messages.error(QStringLiteral("Errore durante la creazione della directory ") + folder + u'\r' +
                         folderNotMadeReason(error),
                     kErrorCaption);
      return false;
    }
  }
  // The old file is replaced only once the new one is complete.
  return !QFileInfo::exists(target) ||
         messages.question(QStringLiteral("Attenzione il file ") + target +
                               QStringLiteral(" già esiste. Sovrascrivere il file?"),
                           askCaption, Messages::Default::Yes, Messages::Icon::Warning);
}

}  // namespace

bool runBackup(const BackupSettings& settings, const QString& target, Messages& messages,
               const BackupReport& report) {
  const std::unique_ptr<const CarriedArchive> carried = CarriedArchive::of(settings);
  // Not whole without its side files: no zip of it, whichever window called.
  if (const QString refused = carried->refusal(ArchiveJob::Backup); !refused.isEmpty()) {
    messages.error(refused);
    return false;
  }
  if (!targetAccepted(target, messages)) return false;
  return carried->save(target, messages, silentWhereEmpty(report));
}

}  // namespace pelorin
