#include "desk/core/context/SystemErrorText.h"

#include <cerrno>
#include <optional>

namespace pelorin {

namespace {

// The reasons a disk or folder gives that an office can act on.
std::optional<QString> knownReason(int code) {
  switch (code) {
    case ENOENT: return QStringLiteral("file o cartella inesistente");
    case EACCES:
    case EPERM: return QStringLiteral("permesso negato");
    case ENOSPC: return QStringLiteral("spazio su disco esaurito");
    case EDQUOT: return QStringLiteral("spazio disponibile all'utente esaurito");
    case EROFS: return QStringLiteral("disco in sola lettura");
    case EIO: return QStringLiteral("errore del disco");
    case EISDIR: return QStringLiteral("è una cartella");
    case ENOTDIR: return QStringLiteral("una parte del percorso non è una cartella");
    case ENAMETOOLONG: return QStringLiteral("nome troppo lungo");
    case EMFILE:
    case ENFILE: return QStringLiteral("troppi file aperti");
    case EBUSY: return QStringLiteral("file in uso");
    case EFBIG: return QStringLiteral("file troppo grande");
    default: return std::nullopt;
  }
}

}  // namespace

QString systemErrorText(int code) {
  return knownReason(code).value_or(QStringLiteral("errore di sistema %1").arg(code));
}

QString fileWriteErrorText(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file may not grow: to the office, a disk that is full
      return QStringLiteral("spazio su disco esaurito: liberare spazio sul disco e ripetere l'operazione");
    default:
      return knownReason(code).value_or(
          QStringLiteral("errore di scrittura sul disco (errore di sistema %1)").arg(code));
  }
}

}  // namespace pelorin
