// The practical test's panels opened, used and closed many times, and random
// input over the page: nothing stays behind, nothing faults.
#include <gtest/gtest.h>

#include "at_rest.h"
#include "lessons_fixture.h"
#include "platform/testing/process_stats.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using Button = std::shared_ptr<videobutton> mobileapp::*;
const Button kButtons[] = {&mobileapp::watertest,     &mobileapp::heattest,      &mobileapp::hydroxidetest,
                           &mobileapp::ammoniatest,   &mobileapp::silvertest,    &mobileapp::bariumtest,
                           &mobileapp::brownringtest, &mobileapp::limewatertest, &mobileapp::observationtable,
                           &mobileapp::conclusion};

// Every panel once, closed in the middle of things: a drop in flight, the
// tube heating, an answer checked.
void everyPanelOnce(Lessons& t) {
  auto& a = *t.app;
  for (Button b : kButtons) {
    t.tapTopic(b);
    if (a.dissolvebutton) t.tap(*a.dissolvebutton);
    if (!a.testactions.empty()) t.tap(*a.testactions.back());
    if (a.sampletube) {
      Rect f = a.sampleflame->bounds(t.app.get());
      Rect r = a.sampletube->bounds(t.app.get());
      t.driver.drag(r.x + r.width / 2, r.y + r.height / 2, f.x + f.width / 2, f.y - 20);
    }
    if (a.checkanswer) {
      t.tap(*a.cationchoices.front());
      t.tap(*a.anionchoices.back());
      t.tap(*a.checkanswer);
    }
    t.driver.frames(12);
    t.tapTopic(b);
  }
}

}  // namespace

TEST(PracticalSoak, HundredsOfOpeningsOfEveryPanelLeaveNothingBehind) {
  Lessons t(Page::Practical);
  auto& a = *t.app;
  everyPanelOnce(t);  // warm the caches
  t.driver.render();
  const AtRest atRest(a);
  for (int i = 0; i < 60; ++i) {
    everyPanelOnce(t);
    if (i % 20 == 0) t.driver.render(0.5);
  }
  atRest.expectBack(a);
  EXPECT_TRUE(a.showing);
  EXPECT_TRUE(a.practicalpanelparts.empty());
}

TEST(PracticalMonkey, RandomInputOverThePracticalPage) {
  for (uint64_t seed : {31u, 32u, 33u}) {
    Lessons t(Page::Practical);
    auto& a = *t.app;
    const size_t atRest = treeSize(a);
    Monkey monkey(t.driver, seed);
    monkey.setAim(0.8);
    for (int round = 0; round < 6; ++round) monkey.run(400);
    // Whatever it left open, closing it leaves the page as it was built.
    t.driver.release(0, 0);
    if (!a.showing)
      for (Button b : kButtons)
        if ((a.*b)->visible()) {
          t.tapTopic(b);
          break;
        }
    EXPECT_TRUE(a.showing) << seed;
    EXPECT_EQ(treeSize(a), atRest) << seed;
    EXPECT_EQ(a.clock().runningTimers(), 0u) << seed;
    EXPECT_TRUE(a.practicalpanelparts.empty()) << seed;
    for (Button b : kButtons) EXPECT_TRUE((a.*b)->visible()) << seed;
  }
}
