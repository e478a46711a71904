// What a page holds at rest, taken before a soak and compared after it:
// the same display tree, the same frame subscribers, the same live objects,
// no timer running, and no more than 16 MB of resident memory grown (where
// that figure means anything).
#pragma once

#include <gtest/gtest.h>

#include "app/mobileapp.h"
#include "platform/testing/process_stats.h"

namespace saltlab::testing_lessons {

struct AtRest {
  size_t tree, ticks, live, memory;
  explicit AtRest(const mobileapp& a)
      : tree(treeSize(a)),
        ticks(a.clock().frameSubscribers()),
        live(liveDisplayObjects()),
        memory(residentMemoryBytes()) {}
  void expectBack(const mobileapp& a) const {
    EXPECT_EQ(treeSize(a), tree);
    EXPECT_EQ(a.clock().frameSubscribers(), ticks);
    EXPECT_EQ(liveDisplayObjects(), live);
    EXPECT_EQ(a.clock().runningTimers(), 0u);
    if (residentMemoryIsMeaningful()) {
      EXPECT_LT(residentMemoryBytes(), memory + 16u * 1024 * 1024);
    }
  }
};

}  // namespace saltlab::testing_lessons
