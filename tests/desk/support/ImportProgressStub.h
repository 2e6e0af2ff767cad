#pragma once
// The import's progress for tests: what the window would show, as lines ("start <items>",
// each status text not empty, "advance", "finish"), the rows read counted, and a seam
// called once at the row read `at` (1 the first).

#include <QString>
#include <QStringList>

#include <functional>

#include "desk/core/import/ImportProgress.h"

namespace pelorin::test {

struct ImportProgressStub : ImportProgress {
  void start(int items) override { log.append(QStringLiteral("start %1").arg(items)); }
  void status(const QString& text) override {
    if (!text.isEmpty()) log.append(text);
  }
  void itemPart(int) override {}  // the dialog's test follows the bar
  void advance() override { log.append(QStringLiteral("advance")); }
  void finish() override { log.append(QStringLiteral("finish")); }
  void rowRead() override {
    if (++rows == at && then) then();
  }

  QStringList log;
  int rows = 0;
  int at = 0;
  std::function<void()> then;
};

}  // namespace pelorin::test
