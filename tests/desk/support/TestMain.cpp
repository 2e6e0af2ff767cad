#include <gtest/gtest.h>

#include "support/TestApp.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  pelorin::test::ensureApplication();
  return RUN_ALL_TESTS();
}
