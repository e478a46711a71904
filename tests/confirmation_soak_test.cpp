// The confirmation page's panels opened, played with and closed many times,
// and random input over the page: nothing stays behind, nothing faults.
#include <gtest/gtest.h>

#include "at_rest.h"
#include "confirmation_fixture.h"
#include "platform/testing/process_stats.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = mobileapp;
// One opening of every panel, closed in the middle of things: drops in
// flight, a group moved, the burner heating, the gas given off.
void everyPanelOnce(Confirmation& t) {
  auto& a = *t.app;
  using Dropper = ContainerPtr A::*;
  for (auto button : kTestButtons) {
    t.tap(*(a.*button));
    for (Dropper d : {Dropper{&A::droppertestone}, Dropper{&A::droppertesttwo}, Dropper{&A::dropperthree}})
      if (a.*d) t.tapCentre(*(a.*d));
    t.ticks(110);
    if (a.fireholder) t.dragBurner(-240, 0);
    if (a.droppertesttwo) t.tapCentre(*a.droppertesttwo);
    t.driver.move(100, 250);  // over a liquid
    t.ticks(30);
    t.tap(*(a.*button));
  }
}

}  // namespace

TEST(ConfirmationSoak, HundredsOfOpeningsOfEveryPanelLeaveNothingBehind) {
  Confirmation t;
  auto& a = *t.app;
  everyPanelOnce(t);  // warm the caches
  t.driver.render();
  const AtRest atRest(a);
  for (int i = 0; i < 100; ++i) {
    everyPanelOnce(t);
    if (i % 25 == 0) t.driver.render(0.5);
  }
  atRest.expectBack(a);
  EXPECT_TRUE(a.showing);
  EXPECT_TRUE(a.confirmpanelparts.empty());
}

TEST(ConfirmationMonkey, RandomInputOverTheConfirmationPage) {
  for (uint64_t seed : {21u, 22u, 23u}) {
    Confirmation t;
    auto& a = *t.app;
    // Keep the monkey on this page.
    a.nextvideobutton->setResponsive(false);
    const size_t atRest = treeSize(a);
    Monkey monkey(t.driver, seed);
    monkey.setAim(0.8);
    size_t most = 0;
    for (int round = 0; round < 10; ++round) {
      monkey.run(400);
      most = std::max(most, treeSize(a));
    }
    // A panel is at most a few hundred objects (a precipitate is a hundred dots).
    EXPECT_LT(most, atRest + 400) << seed;
    // Whatever it left open, closing it leaves the page as it was built.
    t.driver.release(0, 0);
    if (!a.showing)
      for (auto button : kTestButtons)
        if ((a.*button)->visible()) {
          t.tap(*(a.*button));
          break;
        }
    EXPECT_TRUE(a.showing) << seed;
    EXPECT_EQ(treeSize(a), atRest) << seed;
    EXPECT_EQ(a.clock().runningTimers(), 0u) << seed;
    EXPECT_TRUE(a.confirmpanelparts.empty()) << seed;
    for (auto button : kTestButtons) EXPECT_TRUE((a.*button)->visible()) << seed;
  }
}
