/*
 * Passes every box to the clerk until endRun() has been called; after that each box is written to
 * the program's log instead and each question is answered No. The log's file name is given when
 * the object is built.
 */
#include "desk/core/frame/RunMessages.h"

#include "desk/core/context/ProgramLog.h"

namespace pelorin {

bool RunMessages::shown(const QString& text) const {
  if (!ended_) return true;
  // A CR, which the texts use as a line break, is turned into a space so that the box takes one
  // line in the log.
  ProgramLog(logFile_).append({QStringLiteral("Messaggio non mostrato, il programma viene chiuso: %1")
                                   .arg(QString(text).replace(u'\r', u' '))});
  return false;
}

void RunMessages::information(const QString& text, const QString& caption) {
  if (shown(text)) clerk_.information(text, caption);
}

void RunMessages::warning(const QString& text, const QString& caption) {
  if (shown(text)) clerk_.warning(text, caption);
}

void RunMessages::error(const QString& text, const QString& caption) {
  if (shown(text)) clerk_.error(text, caption);
}

bool RunMessages::question(const QString& text, const QString& caption) {
  // When the run has ended, the && stops before the clerk is asked, so the answer is No.
  return shown(text) && clerk_.question(text, caption);
}

bool RunMessages::question(const QString& text, const QString& caption, Default byDefault, Icon icon) {
  return shown(text) && clerk_.question(text, caption, byDefault, icon);
}

void RunMessages::notice(const QString& text, const QString& caption) {
  if (shown(text)) clerk_.notice(text, caption);
}

}  // namespace pelorin
