#pragma once
// An archive with two transmissions, for the transmissions' lists and their dialog:
// 7 sends document P1, 3 (the older) sends P1 and P2. On the file, or on both archives
// (TransmissionListsOnBoth).

#include <gtest/gtest.h>

#include "support/TestArchive.h"

namespace pelorin::test {

template <class Base>
class TransmissionListsOf : public Base {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    t.exec("insert into PACCHETTI (ID_PACCHETTO, DOC_PERIODO_RIF) values (1, '01/2024')");
    t.exec(
        "insert into ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO) values (1, 1, 'P1', 'AI')");
    t.exec("insert into TRASM (ID_TRASM, DATA, DESCRIZIONE, SERIALE) values (7, '2024-02-01', 'b', 2)");
    t.exec("insert into TRASM (ID_TRASM, DATA, DESCRIZIONE, SERIALE) values (3, '2024-01-01', 'a', 1)");
    t.exec("insert into TRASM_DETAIL (ID_TRASM, ID_ORVEL, PROTOCOLLO) values (7, 1, 'P1')");
    t.exec("insert into TRASM_DETAIL (ID_TRASM, ID_ORVEL, PROTOCOLLO) values (3, 1, 'P1')");
    t.exec("insert into TRASM_DETAIL (ID_TRASM, ID_ORVEL, PROTOCOLLO) values (3, 2, 'P2')");
    t.moveKeysPastRows();
  }
  TestArchive t{archiveOf<Base>()};
};
using TransmissionListsTest = TransmissionListsOf<::testing::Test>;
using TransmissionListsOnBoth = TransmissionListsOf<::testing::TestWithParam<ArchiveKind>>;

}  // namespace pelorin::test
