/*
 * Opens the PDF document for a job by loading the library, setting the document limits and
 * creating the document. The first step that fails puts its message on the job and returns 1.
 */
#include "engine/core/page/DocumentCreation.h"

#include "engine/core/page/PdfSession.h"

namespace engine {

int createJobDocument(PrintJobArea& job) {
  auto& session = PdfSession::instance();
  if (!session.loadLibrary()) {
    job.fail("ERRORE CARICAMENTO LIBRERIA");
    return 1;
  }
  if (session.api().PdfSetDocumentLimits(2000, 100, 100, 100, 10000) != 1) {
    job.fail("ERRORE NEI LIMITI DEL DOCUMENTO");
    return 1;
  }
  if (session.api().PdfCreateDoc() != 1) {
    job.fail("ERRORE NELLA INIZIALIZZAZIONE\\CREAZIONE");
    return 1;
  }
  return 0;
}

}  // namespace engine
