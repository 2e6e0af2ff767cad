// A program folder moved or copied elsewhere keeps the archive's absolute supply paths
// of its old place: they are read below this installation's supplies, and nothing
// outside them is.

#include <gtest/gtest.h>

#include "desk/core/context/AppPaths.h"

namespace pelorin {
namespace {

TEST(MovedProgramFolder, StoredSupplyPathsAreReadBelowThisInstallationsSupplies) {
  AppPaths paths{QStringLiteral("/srv/nuovo/PELORIN")};
  const QString own = QStringLiteral("/srv/nuovo/PELORIN/FORNITURE");
  const struct {
    QString stored, expected;
  } cases[] = {
      {own + "/H501_202301/DOC/RM1.dat", own + "/H501_202301/DOC/RM1.dat"},
      {own + "/H501_202301", own + "/H501_202301"},
      {"/opt/PELORIN/FORNITURE/H501_202301", own + "/H501_202301"},
      {"/opt/PELORIN/FORNITURE/H501_202301/DOC/RM1.dat", own + "/H501_202301/DOC/RM1.dat"},
      {"/home/a/FORNITURE/PELORIN/FORNITURE/H501_202301/", own + "/H501_202301"},
      {"C:\\PELORIN\\forniture\\H501_202301\\DOC\\RM1.dat", own + "/H501_202301/DOC/RM1.dat"},
      // Nothing that names no supply, nor anything outside this FORNITURE.
      {"/opt/PELORIN/FORNITURE", ""},
      {"/opt/PELORIN/dati/archivio.db", ""},
      {own + "/../dati/archivio.db", ""},
      {"/opt/PELORIN/FORNITURE/../../../etc/passwd", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(paths.supplyPath(c.stored), c.expected) << c.stored.toStdString();
}

}  // namespace
}  // namespace pelorin
