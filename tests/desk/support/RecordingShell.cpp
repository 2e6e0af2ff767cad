/*
 * Records each open and run call for a test to read back; run answers through onRun with the
 * recorded entry when one is set, else with exitCode.
 */
#include "support/RecordingShell.h"

namespace pelorin::test {

bool RecordingShell::open(const QString& pathOrUrl) {
  opened << pathOrUrl;
  return openResult;
}

int RecordingShell::run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                        std::chrono::milliseconds timeLimit) {
  runs.append({program, arguments, workingFolder, timeLimit});
  return onRun ? onRun(runs.last()) : exitCode;
}

}  // namespace pelorin::test
