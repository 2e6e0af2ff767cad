#pragma once
// Message boxes as the logic sees them; the windows answer them with real boxes,
// the tests with a double that records the texts and gives the next answer.

#include <QString>
#include <QStringList>

namespace pelorin {

// A text as the last sentences of a box: each of its lines ends with a full stop.
inline QString asSentences(const QString& text) {
  QStringList lines = text.split(u'\r');
  for (QString& line : lines)
    if (!line.isEmpty() && !line.endsWith(u'.')) line += u'.';
  return lines.join(u'\r');
}

// A cause told as a sentence of its own in a box: a capital first, a full stop ending it and
// each line after it (its step, where it comes with one).
inline QString ownSentence(QString cause) {
  if (cause.isEmpty()) return cause;
  cause[0] = cause[0].toUpper();
  return asSentences(cause);
}

class Messages {
 public:
  virtual ~Messages() = default;
  // The plain box most texts go through: no icon, one "OK", the program name as caption
  // unless one is given. A carriage return starts a new line in every box.
  virtual void information(const QString& text, const QString& caption = QString()) = 0;
  virtual void warning(const QString& text, const QString& caption = QString()) = 0;
  virtual void error(const QString& text, const QString& caption = QString()) = 0;
  // Yes/No question: true for Yes. Enter answers Yes.
  virtual bool question(const QString& text, const QString& caption = QString()) = 0;

  // The same with the button Enter presses chosen by the caller, and the box's icon.
  enum class Default { Yes, No };
  enum class Icon { Question, Information, Warning };
  virtual bool question(const QString& text, const QString& caption, Default byDefault,
                        Icon icon = Icon::Question) {
    (void)byDefault;
    (void)icon;
    return question(text, caption);
  }
  // A box with the information icon and one "OK", for the few texts that carry it.
  virtual void notice(const QString& text, const QString& caption) { information(text, caption); }
};

}  // namespace pelorin
