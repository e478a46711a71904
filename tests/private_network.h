// Tests that send multicast run inside a private network namespace of their
// own: the test starts itself again in one and checks that run's result.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/private_network.h"

inline std::string currentTestFilter() {
  auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
}

// First statement of such a test. Outside the namespace: runs the test again
// inside one and passes on its result (or skips where no namespace may be
// made). Inside: readies the network with `prepare` (loopback multicast by
// default) and goes on with the test.
#define RUN_IN_PRIVATE_NETWORK_WITH(prepare)                                                      \
  do {                                                                                           \
    if (!saltlab::startedInPrivateNetwork()) {                                                   \
      auto run = saltlab::runInPrivateNetwork({currentTestFilter()});                            \
      if (!run.allowed) GTEST_SKIP() << "network test skipped: " << run.why;                     \
      ASSERT_EQ(run.exitCode, 0) << "the run inside the private network failed (output above)"; \
      return;                                                                                    \
    }                                                                                            \
    std::string why;                                                                             \
    ASSERT_TRUE(prepare(&why)) << why;                                                           \
  } while (0)
#define RUN_IN_PRIVATE_NETWORK() RUN_IN_PRIVATE_NETWORK_WITH(saltlab::prepareLoopbackMulticast)
