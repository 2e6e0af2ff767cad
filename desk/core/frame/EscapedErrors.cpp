/*
 * Runs a piece of work so that no exception gets past it. run() passes on the work's own result,
 * and turns any exception into false. tell() writes the exception's text to the program's log and
 * shows the clerk one of two fixed texts, one for running out of memory and one for anything else.
 */
#include "desk/core/frame/EscapedErrors.h"

#include <exception>
#include <new>

#include "desk/core/context/ProgramLog.h"

namespace pelorin {

bool EscapedErrors::run(const std::function<bool()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc& e) {
    tell(QString::fromLocal8Bit(e.what()), true);
  } catch (const std::exception& e) {
    tell(QString::fromLocal8Bit(e.what()), false);
  } catch (...) {
    tell(QStringLiteral("eccezione senza descrizione"), false);
  }
  return false;
}

QString EscapedErrors::text(bool outOfMemory) {
  if (outOfMemory)
    return QStringLiteral(
        "La memoria del computer non è bastata: l'ultima operazione potrebbe non essere stata "
        "completata.\rChiudere gli altri programmi aperti, poi controllare il risultato "
        "dell'operazione e, se serve, ripeterla.");
  return QStringLiteral(
      "Si è verificato un errore imprevisto: l'ultima operazione potrebbe non essere stata completata.\r"
      "Controllarne il risultato e, se serve, ripeterla. Se il problema si ripete, chiudere e riaprire il "
      "programma e chiamare l'assistenza: i dettagli sono nel file pelorin.log della cartella del "
      "programma.");
}

void EscapedErrors::tell(const QString& what, bool outOfMemory) {
  // Nothing may leave the window loop, not even a box that fails to show.
  try {
    // The log is written before the box, so the details are kept even when showing the box throws.
    ProgramLog(logFile_).append({QStringLiteral("Errore imprevisto: %1").arg(what)});
    messages_.error(text(outOfMemory));
  } catch (...) {
  }
}

}  // namespace pelorin
