#pragma once
// Message boxes as the logic sees them; the windows answer them with real boxes,
// the tests with a double that records the texts and gives the next answer.

#include <QString>

namespace pelorin {

class Messages {
 public:
  virtual ~Messages() = default;
  virtual void information(const QString& text, const QString& caption = QString()) = 0;
  virtual void warning(const QString& text, const QString& caption = QString()) = 0;
  virtual void error(const QString& text, const QString& caption = QString()) = 0;
  // Yes/No question: true for Yes.
  virtual bool question(const QString& text, const QString& caption = QString()) = 0;
};

}  // namespace pelorin
