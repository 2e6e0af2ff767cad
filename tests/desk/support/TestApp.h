#pragma once
// QtSql loads its driver only with an application object; widget tests need a
// QApplication. Both come from here, made once per test program.

#include <QString>

namespace pelorin::test {

// Makes a QApplication (platform "offscreen" unless QT_QPA_PLATFORM is set) if the
// program has no application object yet.
void ensureApplication();

// The archive structure script of the source tree.
QString schemaFile();

}  // namespace pelorin::test
