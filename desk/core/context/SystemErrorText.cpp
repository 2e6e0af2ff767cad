/*
 * Turns system error numbers (errno) into short Italian reasons for the messages about files and
 * folders. One switch holds the known codes, letting several codes share one text, and reports an
 * unknown code as empty. systemErrorText falls back to an "unexpected" text that carries the
 * number. fileWriteErrorText first swaps a few write-related codes for texts that also say what to
 * do, then uses the same table. lastSystemError gives both of them a code to work with after a
 * failed call.
 */
#include "desk/core/context/SystemErrorText.h"

#include <cerrno>
#include <optional>

namespace pelorin {

namespace {

// The reasons a disk or folder gives that an office can act on.
std::optional<QString> knownReason(int code) {
  // Codes that mean the same thing to the clerk share one text: EACCES and EPERM both give the
  // permission text, and eight network codes give the single "not responding" text.
  switch (code) {
    case ENOENT: return QStringLiteral("file o cartella inesistente");
    case EACCES:
    case EPERM: return QStringLiteral("permesso negato");
    case ENOSPC: return QStringLiteral("spazio su disco esaurito");
    case EDQUOT: return QStringLiteral("lo spazio su disco assegnato all'utente è esaurito");
    case EROFS: return QStringLiteral("disco in sola lettura");
    case EIO: return QStringLiteral("errore del disco");
    case EISDIR: return QStringLiteral("è una cartella");
    case ENOTDIR: return QStringLiteral("una parte del percorso non è una cartella");
    case ENAMETOOLONG: return QStringLiteral("nome troppo lungo");
    case EMFILE:
    case ENFILE: return QStringLiteral("troppi file aperti");
    case EBUSY: return QStringLiteral("file in uso");
    case EFBIG: return QStringLiteral("il file supera la dimensione massima ammessa da questo disco");
    case EINVAL: return QStringLiteral("operazione non ammessa su questo disco");
    case ENOTSUP:
    case ENOSYS: return QStringLiteral("questo disco non permette l'operazione");
    case EEXIST: return QStringLiteral("esiste già un file con lo stesso nome");
    case ENOTEMPTY: return QStringLiteral("la cartella non è vuota");
    case EXDEV: return QStringLiteral("i file si trovano su dischi diversi");
    case EMLINK: return QStringLiteral("troppi collegamenti al file");
    case ELOOP: return QStringLiteral("troppi collegamenti simbolici nel percorso");
    case ETXTBSY: return QStringLiteral("file in uso");
    case EAGAIN: return QStringLiteral("risorsa momentaneamente non disponibile");
    case EINTR: return QStringLiteral("operazione interrotta");
    case ENOMEM: return QStringLiteral("memoria insufficiente");
    case ENXIO:
    case ENODEV: return QStringLiteral("il disco non risulta collegato");
    case ESTALE: return QStringLiteral("il file non è più disponibile nella cartella di rete");
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOLINK: return QStringLiteral("la cartella di rete non risponde");
    // An unlisted code gives nullopt rather than a text, so each caller chooses its own fallback
    // wording.
    default: return std::nullopt;
  }
}

}  // namespace

QString systemErrorText(int code) {
  // value_or takes its argument eagerly, so the fallback text is formatted even for a known code.
  // An unlisted code n gives the unexpected-error text ending in "(codice n)".
  return knownReason(code).value_or(QStringLiteral("errore imprevisto del sistema (codice %1)").arg(code));
}

QString fileWriteErrorText(int code, WrittenTo where) {
  // Only ENOSPC, EDQUOT, EFBIG, ENXIO and ENODEV get write-specific texts. Every other code reads
  // as in systemErrorText except for the write wording of its fallback.
  switch (code) {
    case ENOSPC:
      return QStringLiteral("spazio su disco esaurito: liberare spazio sul disco e ripetere l'operazione");
    case EDQUOT:
      return QStringLiteral(
          "lo spazio su disco assegnato all'utente è esaurito: eliminare i file non più necessari o "
          "chiedere più spazio al tecnico, poi ripetere l'operazione");
    case EFBIG:  // a file system's own limit (4 GB on a FAT32 stick): freeing space does not help
      // The program picked the folder, so the clerk has no other disk to offer and the text sends
      // them to support instead.
      if (where == WrittenTo::ProgramFolder)
        return QStringLiteral(
            "il file supera la dimensione massima ammessa da questo disco: liberare spazio non serve, "
            "chiamare l'assistenza");
      return QStringLiteral(
          "il file supera la dimensione massima ammessa da questo disco (su molte chiavette USB è di "
          "4 GB): liberare spazio non serve, occorre salvare su un disco che accetti file più grandi");
    case ENXIO:
    case ENODEV:
      return QStringLiteral("il disco non risulta collegato: ricollegarlo e ripetere l'operazione");
    default:
      return knownReason(code).value_or(
          QStringLiteral("errore imprevisto nella scrittura sul disco (codice %1)").arg(code));
  }
}

// The result is never zero: a failure that left errno at 0 still yields EIO, so callers always
// have a code to format.
int lastSystemError() { return errno != 0 ? errno : EIO; }

}  // namespace pelorin
