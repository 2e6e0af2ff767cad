#pragma once
// The boxes of the desk's run: the clerk's own (the windows', or a test's) until the run is
// over beneath the clerk, as when another desk restored the archive and the clerk was told
// that the program ends. A job still on its way then ends without a word: its boxes are not
// shown but written to the program's log, and each of its questions is answered No. That
// answer stops nothing by itself: to "Annullare l'operazione?" No goes on with the work, and
// to the question whether to send an outcome No saves it without marking it to send. What
// keeps such a job from writing is the archive layer, which refuses the connection made
// again to an archive another desk restored (ServerRestoreMark.h). Jobs need not know of it:
// whatever they would have said (an archive's refusal, "not done", "finished") was said by
// the notice.

#include <QString>

#include "desk/core/context/Messages.h"

namespace pelorin {

class RunMessages : public Messages {
 public:
  RunMessages(Messages& clerk, QString logFile) : clerk_(clerk), logFile_(std::move(logFile)) {}

  // From now on no box reaches the clerk.
  void endRun() { ended_ = true; }

  void information(const QString& text, const QString& caption = QString()) override;
  void warning(const QString& text, const QString& caption = QString()) override;
  void error(const QString& text, const QString& caption = QString()) override;
  bool question(const QString& text, const QString& caption = QString()) override;
  bool question(const QString& text, const QString& caption, Default byDefault,
                Icon icon = Icon::Question) override;
  void notice(const QString& text, const QString& caption) override;

 private:
  // Whether `text` may still be shown; written to the log when not.
  bool shown(const QString& text) const;

  Messages& clerk_;
  QString logFile_;
  bool ended_ = false;
};

}  // namespace pelorin
