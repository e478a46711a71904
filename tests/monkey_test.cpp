// Random input over the start screen: nothing faults, the tree stays bounded.
#include <gtest/gtest.h>

#include "app/mobileapp.h"
#include "platform/headless.h"
#include "platform/inert_services.h"

using namespace saltlab;

TEST(StartMonkey, RandomInputLeavesTheStageSound) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    Clock clock;
    InertServices services;
    auto app = std::make_shared<mobileapp>(clock, services.services(), Addresses::fromBuild());
    Driver driver(*app);
    Monkey monkey(driver, seed);
    monkey.run(2000);
    EXPECT_LT(treeSize(*app), 200u) << seed;
  }
}
