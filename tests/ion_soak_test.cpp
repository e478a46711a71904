// The ion page's panels opened and closed many times with every dropper, and
// random input over the page: nothing stays behind, nothing faults.
#include <gtest/gtest.h>

#include "at_rest.h"
#include "ion_fixture.h"
#include "platform/testing/process_stats.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

// One opening of every panel with every dropper clicked, closed at once,
// while the drops fall, while the timers run, with a finger on a liquid, or
// (now and then) after every change has finished and a further drop is on
// its way.
void everyPanelOnce(Ions& i, int round) {
  for (IonButton b : Ions::kButtons) {
    i.open(b);
    for (int s = 1; s <= 3; ++s)
      if (i.dropper(s)) i.click(s);
    if (round % 50 == 49) {
      i.t.driver.frames(23);
      i.t.driver.advance(9000);
      for (int s = 1; s <= 3; ++s)
        if (i.dropper(s)) i.click(s);
      i.t.driver.frames(10);
    } else if (round % 4 == 1) {
      i.t.driver.frames(3);
    } else if (round % 4 == 2) {
      i.t.driver.frames(23);
      i.t.driver.advance(1100);
    } else if (round % 4 == 3) {
      i.t.driver.move(130, 300);
      i.t.driver.frames(1);
    }
    i.close(b);
  }
}

}  // namespace

TEST(IonSoak, AThousandOpeningsOfEveryPanelWithEveryDropperLeaveNothingBehind) {
  Ions i;
  auto& a = i.a;
  for (int round = 0; round < 4; ++round) everyPanelOnce(i, round);  // warm the caches
  everyPanelOnce(i, 49);
  i.t.driver.render();
  const AtRest atRest(a);
  for (int round = 0; round < 1000; ++round) {
    everyPanelOnce(i, round);
    if (round % 100 == 0) i.t.driver.render(0.5);
  }
  atRest.expectBack(a);
  EXPECT_TRUE(a.showing);
  EXPECT_EQ(a.confirm->text(), "");
  EXPECT_EQ(a.reporttext->text(), "");
}

TEST(IonMonkey, RandomInputOverTheIonPage) {
  for (uint64_t seed : {21u, 22u, 23u}) {
    Ions i;
    auto& a = i.a;
    // The confirmation page is not there yet: keep the monkey on this page.
    a.nextbuttonfour->setResponsive(false);
    const size_t ticks = a.clock().frameSubscribers();
    Monkey monkey(i.t.driver, seed);
    monkey.setAim(0.85);
    size_t most = 0;
    for (int round = 0; round < 10; ++round) {
      monkey.run(500);
      most = std::max(most, treeSize(a));
    }
    EXPECT_LT(most, 1500u) << seed;
    // Whatever it left open, its one visible ion button closes it.
    if (!a.showing)
      for (IonButton b : Ions::kButtons)
        if ((a.*b)->visible()) {
          i.close(b);
          break;
        }
    EXPECT_TRUE(a.showing) << seed;
    EXPECT_FALSE(a.blackboard->visible()) << seed;
    for (IonButton b : Ions::kButtons) EXPECT_TRUE((a.*b)->visible()) << seed;
    EXPECT_FALSE(a.dropperone || a.whitesolid || a.waterdropping || a.dropfallone) << seed;
    EXPECT_EQ(a.clock().frameSubscribers(), ticks) << seed;
    EXPECT_EQ(a.clock().runningTimers(), 0u) << seed;
  }
}
