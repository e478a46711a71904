// Random input and availability reports over the start screen: nothing
// faults, the tree stays bounded.
#include <gtest/gtest.h>

#include <set>

#include "app/mobileapp.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/testing/process_stats.h"
#include "platform/toolkit.h"

using namespace saltlab;

TEST(StartMonkey, RandomInputLeavesTheStageSound) {
  size_t objectsBefore = liveDisplayObjects();
  size_t memoryBefore = 0;
  std::set<mobileapp::StartState> seen;
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    if (seed == 2) {
      reclaimMemory();
      memoryBefore = residentMemoryBytes();  // after the first run has warmed the caches
    }
    Clock clock;
    InertServices services;
    // The last run on a build that names no address (the note of the link buttons).
    Addresses addresses = seed < 4 ? Addresses{"https://d.test/", "https://m.test/", "https://c.test/"} : Addresses{};
    auto app = std::make_shared<mobileapp>(clock, services.services(), addresses);
    Driver driver(*app);
    Monkey monkey(driver, seed);
    monkey.setReports([&](bool available) {
      for (ScriptedMonitor* m : services.monitors) m->report(available);
      seen.insert(app->startState());
    });
    monkey.run(2000);
    // It may click on through the pages: an open ion panel holds about 420
    // objects (three precipitates of a hundred particles each).
    EXPECT_LT(treeSize(*app), 600u) << seed;
  }
  // The reports took the start screen through all its states.
  for (auto state : {mobileapp::StartState::Offline, mobileapp::StartState::WebPanel,
                     mobileapp::StartState::Introduction})
    EXPECT_TRUE(seen.count(state)) << int(state);
  EXPECT_EQ(liveDisplayObjects(), objectsBefore);
  reclaimMemory();
  if (residentMemoryIsMeaningful()) {
    EXPECT_LT(residentMemoryBytes(), memoryBefore + 16u * 1024 * 1024);
  }
}
