/*
 * Records every box shown into one list, in order, and answers questions from a queue the test
 * fills. The short question() goes through the full one with Yes as its default.
 */
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

namespace pelorin::test {

void RecordingMessages::information(const QString& text, const QString& caption) {
  record({Kind::Information, text, caption});
}

void RecordingMessages::notice(const QString& text, const QString& caption) {
  // Unlike information(), whose box keeps the Question icon, a notice carries the Information
  // icon.
  record({Kind::Information, text, caption, Default::Yes, Icon::Information});
}

void RecordingMessages::warning(const QString& text, const QString& caption) {
  record({Kind::Warning, text, caption});
}

void RecordingMessages::error(const QString& text, const QString& caption) {
  record({Kind::Error, text, caption});
}

bool RecordingMessages::question(const QString& text, const QString& caption) {
  return question(text, caption, Default::Yes);
}

bool RecordingMessages::question(const QString& text, const QString& caption, Default byDefault, Icon icon) {
  record({Kind::Question, text, caption, byDefault, icon});
  // The box is recorded before the queue is checked, so an unexpected question still shows in
  // boxes().
  if (answers_.isEmpty()) {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return false;
  }
  return answers_.takeFirst();
}

void RecordingMessages::record(const Box& box) {
  boxes_.append(box);
  // onBox hears the box only after it is appended, so boxes() already holds it.
  if (onBox) onBox(box);
}

QStringList RecordingMessages::texts() const {
  QStringList list;
  for (const Box& b : boxes_) list << b.text;
  return list;
}

}  // namespace pelorin::test
