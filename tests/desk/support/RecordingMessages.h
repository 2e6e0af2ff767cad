#pragma once
// Message boxes for tests: every box is recorded; questions take their answers
// from a queue the test fills beforehand.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "desk/core/context/Messages.h"

namespace pelorin::test {

class RecordingMessages : public Messages {
 public:
  enum class Kind { Information, Warning, Error, Question };
  struct Box {
    Kind kind;
    QString text;
    QString caption;
    Default byDefault = Default::Yes;  // questions: the button Enter presses
    Icon icon = Icon::Question;        // questions: the box's icon; notices: Information
  };

  void information(const QString& text, const QString& caption = QString()) override;
  void warning(const QString& text, const QString& caption = QString()) override;
  void error(const QString& text, const QString& caption = QString()) override;
  // Recorded as an information box with the information icon.
  void notice(const QString& text, const QString& caption) override;
  // Answers with the next prepared answer; with none prepared the test fails and
  // the answer is No.
  bool question(const QString& text, const QString& caption = QString()) override;
  bool question(const QString& text, const QString& caption, Default byDefault,
                Icon icon = Icon::Question) override;

  void answer(bool yes) { answers_.append(yes); }
  void answers(std::initializer_list<bool> list) {
    for (bool a : list) answers_.append(a);
  }
  int pendingAnswers() const { return int(answers_.size()); }

  const QList<Box>& boxes() const { return boxes_; }
  QStringList texts() const;
  QString lastText() const { return boxes_.isEmpty() ? QString() : boxes_.last().text; }
  bool empty() const { return boxes_.isEmpty(); }
  void clear() {
    boxes_.clear();
    answers_.clear();
  }

  // Hears every box as it is shown (a test notes when it came among other steps).
  std::function<void(const Box&)> onBox;

 private:
  void record(const Box& box);
  QList<Box> boxes_;
  QList<bool> answers_;
};

}  // namespace pelorin::test
