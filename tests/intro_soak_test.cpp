// The introduction's topics opened and closed many times, and random input
// over the page: nothing stays behind, nothing faults.
#include <gtest/gtest.h>

#include "at_rest.h"
#include "lessons_fixture.h"
#include "platform/testing/process_stats.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

// One open and close of every topic and every colour panel, with some play
// in each: a shot in flight, a ball falling, rippling liquid.
void everyTopicOnce(Intro& t) {
  auto& a = *t.app;
  for (auto topic : {&mobileapp::qual, &mobileapp::types}) {
    t.tapTopic(topic);
    t.driver.frames(1);
    t.tapTopic(topic);
  }
  t.tapTopic(&mobileapp::identification);
  for (auto colour : {&mobileapp::chembuttonone, &mobileapp::chembuttontwo, &mobileapp::chembuttonthree,
                      &mobileapp::chembuttonfour, &mobileapp::chembuttonfive, &mobileapp::chembuttonsix}) {
    t.tap(*(a.*colour));
    t.driver.move(530, 185);  // over the liquid
    t.driver.frames(2);
    t.tap(*(a.*colour));
  }
  t.tapTopic(&mobileapp::identification);

  t.tapTopic(&mobileapp::swater);
  t.driver.move(300, 380);
  t.driver.frames(1);
  t.driver.click(300, 380);
  t.driver.frames(3);
  t.tapTopic(&mobileapp::swater);

  t.tapTopic(&mobileapp::effect);
  t.driver.drag(219, 107, 225, 110);
  t.driver.frames(2);
  t.tapTopic(&mobileapp::effect);
}

}  // namespace

TEST(IntroSoak, ThousandOpeningsOfEveryTopicAndPanelLeaveNothingBehind) {
  Intro t;
  auto& a = *t.app;
  everyTopicOnce(t);  // warm the caches
  t.driver.render();
  const AtRest atRest(a);
  for (int i = 0; i < 1000; ++i) {
    everyTopicOnce(t);
    if (i % 100 == 0) t.driver.render(0.5);
  }
  atRest.expectBack(a);
  EXPECT_TRUE(a.qualityshow && a.showing && a.buttonshow);
  EXPECT_FALSE(a.listens(PointerEventType::Click, "onstageclick"));
}

TEST(IntroMonkey, RandomInputOverTheIntroductionPage) {
  for (uint64_t seed : {11u, 12u, 13u}) {
    Intro t;
    // Keep the monkey on this page (the heating page has a monkey of its own).
    t.app->gobutton->setResponsive(false);
    Monkey monkey(t.driver, seed);
    monkey.setAim(0.8);
    size_t most = 0;
    for (int round = 0; round < 10; ++round) {
      monkey.run(500);
      most = std::max(most, treeSize(*t.app));
    }
    EXPECT_LT(most, 300u) << seed;
    // Whatever it left open, closing it leaves the page as it was built.
    auto& a = *t.app;
    if (!a.buttonshow)
      for (auto c : {a.chembuttonone, a.chembuttontwo, a.chembuttonthree, a.chembuttonfour, a.chembuttonfive,
                     a.chembuttonsix})
        if (c->visible()) {
          t.tap(*c);  // the one button of the open panel
          break;
        }
    for (auto topic : {&mobileapp::qual, &mobileapp::types, &mobileapp::identification, &mobileapp::swater,
                       &mobileapp::effect})
      if ((a.*topic)->visible() && !(topic == &mobileapp::identification ? a.showing : a.qualityshow))
        t.tapTopic(topic);
    EXPECT_TRUE(a.qualityshow && a.showing && a.buttonshow) << seed;
    EXPECT_FALSE(a.man || a.fireball || a.chembuttonone || a.example || a.stone) << seed;
  }
}

TEST(IntroMonkey, RandomInputWhileTheShootersPlayingAreaHasFocus) {
  for (uint64_t seed : {21u, 22u, 23u}) {
    Intro t;
    auto& a = *t.app;
    t.app->gobutton->setResponsive(false);
    // Shots seen in flight while the playing area had focus.
    int shots = 0;
    DisplayObject* last = nullptr;
    FrameHandler watch(a.clock(), [&] {
      if (a.stone && a.stone.get() != last && a.focus().focused() == &a) ++shots;
      last = a.stone.get();
    });
    watch.start();
    Monkey monkey(t.driver, seed);
    for (int round = 0; round < 150; ++round) {
      if (!a.man && a.qualityshow && a.showing && a.swater->visible()) t.tapTopic(&mobileapp::swater);
      if (a.man && a.focus().focused() != &a) a.focus().focus(&a);  // as Tab would bring it there
      monkey.run(20);
      ASSERT_LT(treeSize(a), 300u) << seed;
    }
    EXPECT_GT(shots, 10) << seed;
    watch.stop();
    if (a.man) t.tapTopic(&mobileapp::swater);
    EXPECT_FALSE(a.man || a.stone) << seed;
    EXPECT_FALSE(a.listens(PointerEventType::Click, "onstageclick")) << seed;
  }
}
