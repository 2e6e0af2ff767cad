#pragma once
// Two documents of one supply, keys of their own: 1 (P1, marked to send) and 2 (P2, not), for
// the tests of what another desk did to a document's row.

#include <gtest/gtest.h>

#include "support/TestArchive.h"

namespace pelorin::test {

inline void seedTwoDocuments(TestArchive& t) {
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.exec("insert into PACCHETTI (ID_PACCHETTO, DOC_PERIODO_RIF) values (1, '01/2024')");
  t.exec("insert into ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, DA_INVIARE) values (1, 1, 'P1', 'S')");
  t.exec("insert into ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, DA_INVIARE) values (2, 1, 'P2', 'N')");
  t.moveKeysPastRows();
}

}  // namespace pelorin::test
