/*
 * Turns libzip error codes into Italian texts for the user. zipText maps each libzip code to a
 * fixed phrase. Codes whose macros the installed libzip may lack are compiled in only when
 * defined, and any other code is shown by its number. The zip_error overload prefers the system's
 * reason when the error carries one, and routes the steps that write through fileWriteErrorText so
 * the advice suits the place `where`. The int overload wraps a zip_open() code in a temporary
 * zip_error and takes the same path.
 */
#include "desk/core/zip/ZipErrorText.h"

#include <zip.h>

#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

QString zipText(int code) {
  switch (code) {
    case ZIP_ER_OK: return QStringLiteral("nessun errore");
    case ZIP_ER_MULTIDISK:
      return QStringLiteral("il file zip è diviso in più parti, che il programma non sa leggere");
    case ZIP_ER_RENAME: return QStringLiteral("impossibile rinominare il file temporaneo");
    case ZIP_ER_CLOSE: return QStringLiteral("impossibile chiudere il file zip");
    case ZIP_ER_SEEK: return QStringLiteral("errore di posizionamento nel file");
    case ZIP_ER_READ: return QStringLiteral("errore di lettura");
    case ZIP_ER_WRITE: return QStringLiteral("errore di scrittura");
    case ZIP_ER_CRC: return QStringLiteral("dati danneggiati (controllo CRC non superato)");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("il file zip è già stato chiuso");
    case ZIP_ER_NOENT: return QStringLiteral("file inesistente");
    case ZIP_ER_EXISTS: return QStringLiteral("il file esiste già");
    case ZIP_ER_OPEN: return QStringLiteral("impossibile aprire il file");
    case ZIP_ER_TMPOPEN: return QStringLiteral("impossibile creare il file temporaneo");
    case ZIP_ER_ZLIB: return QStringLiteral("errore di compressione");
    case ZIP_ER_MEMORY: return QStringLiteral("memoria insufficiente");
    case ZIP_ER_CHANGED: return QStringLiteral("la voce è stata modificata");
    case ZIP_ER_COMPNOTSUPP:
      return QStringLiteral("il file è compresso in un modo che il programma non sa leggere");
    case ZIP_ER_EOF: return QStringLiteral("il file finisce prima del previsto");
    case ZIP_ER_INVAL: return QStringLiteral("parametro non valido");
    case ZIP_ER_NOZIP: return QStringLiteral("non è un file zip");
    case ZIP_ER_INTERNAL: return QStringLiteral("errore interno della libreria zip");
    case ZIP_ER_INCONS: return QStringLiteral("file zip danneggiato o incoerente");
    case ZIP_ER_REMOVE: return QStringLiteral("impossibile eliminare il file");
    case ZIP_ER_DELETED: return QStringLiteral("la voce è stata eliminata");
    case ZIP_ER_ENCRNOTSUPP:
      return QStringLiteral("il file è cifrato in un modo che il programma non sa leggere");
    case ZIP_ER_RDONLY: return QStringLiteral("file zip in sola lettura");
    case ZIP_ER_NOPASSWD: return QStringLiteral("il file zip è protetto da password");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("password errata");
    case ZIP_ER_OPNOTSUPP:
      return QStringLiteral("il programma non può eseguire questa operazione sul file zip");
    case ZIP_ER_INUSE: return QStringLiteral("risorsa ancora in uso");
    case ZIP_ER_TELL: return QStringLiteral("errore nel leggere la posizione nel file");
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("dati compressi non validi");
    case ZIP_ER_CANCELLED: return QStringLiteral("operazione annullata");
#ifdef ZIP_ER_DATA_LENGTH
    case ZIP_ER_DATA_LENGTH: return QStringLiteral("lunghezza dei dati errata");
#endif
#ifdef ZIP_ER_NOT_ALLOWED
    case ZIP_ER_NOT_ALLOWED: return QStringLiteral("operazione non ammessa");
#endif
    // A code the table lacks still reaches the user with its number, e.g. code 40 gives "errore 40
    // della libreria zip".
    default: return QStringLiteral("errore %1 della libreria zip").arg(code);
  }
}

}  // namespace

QString zipErrorText(const zip_error* error, WrittenTo where) {
  // A null error is read as the library's internal error rather than being dereferenced.
  if (!error) return zipText(ZIP_ER_INTERNAL);
  const int code = zip_error_code_zip(error);
  // zlib's own codes mean nothing to an office; the system's do, and the library's step
  // (its temporary file, its close) adds only another heading before them.
  const int system = zip_error_code_system(error);
  // Only a system part of the errno kind with a nonzero value replaces the library's own text; a
  // zlib code or a zero falls back to zipText, e.g. ZIP_ER_ZLIB carrying a zlib code shows "errore
  // di compressione".
  if (zip_error_system_type(error) != ZIP_ET_SYS || system == 0) return zipText(code);
  // These four codes are the steps that put bytes on the disk, so only they get
  // fileWriteErrorText's advice; a read or open failure shows the bare system reason.
  const bool writing =
      code == ZIP_ER_WRITE || code == ZIP_ER_TMPOPEN || code == ZIP_ER_CLOSE || code == ZIP_ER_RENAME;
  return writing ? fileWriteErrorText(system, where) : systemErrorText(system);
}

QString zipErrorText(int zipOpenCode, WrittenTo where) {
  zip_error_t error;
  // zip_open reports only an int, so it is wrapped in a zip_error to follow the same rules;
  // zip_error_fini releases it once the text has been built.
  zip_error_init_with_code(&error, zipOpenCode);
  QString text = zipErrorText(&error, where);
  zip_error_fini(&error);
  return text;
}

}  // namespace pelorin
