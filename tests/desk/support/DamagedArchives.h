#pragma once
// An archive to damage, for the damage's tests and the repair dialog's, and the copies
// of a damaged archive that the desk keeps aside.

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "support/TestArchive.h"

namespace pelorin::test {

inline QStringList keptCopies(TestArchive& t) {
  return QDir(t.context().paths.dati()).entryList({"archivio-danneggiato-*.db"}, QDir::Files);
}

// Three documents of one supply, as the clerk left them.
inline void addSupply(TestArchive& t) {
  ASSERT_TRUE(t.exec("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202601')"));
  t.addDocuments(3);
}

}  // namespace pelorin::test
