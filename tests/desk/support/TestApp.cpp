#include "support/TestApp.h"

#include <QApplication>

namespace pelorin::test {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "desk_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the test program ends
}

QString schemaFile() { return QStringLiteral(PELORIN_SCHEMA_SQL); }

}  // namespace pelorin::test
