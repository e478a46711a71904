// The gas panels opened and closed many times, and random input over the gas
// page: nothing stays behind, nothing faults.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/gas_tests.h"
#include "at_rest.h"
#include "lessons_fixture.h"
#include "platform/testing/process_stats.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

void carry(Lessons& t, const DisplayObject& o, Point to) {
  Rect r = o.bounds(t.app.get());
  t.driver.drag(r.x + r.width / 2, r.y + r.height / 2, to.x, to.y);
}

// What one opening made that must be gone once it closes.
struct Made {
  std::weak_ptr<DisplayObject> plume, liquid, nose, eye;
  std::weak_ptr<BitmapSurface> noise, still, picture;
  bool gone() const {
    return plume.expired() && liquid.expired() && nose.expired() && eye.expired() && noise.expired() &&
           still.expired() && picture.expired();
  }
};

// One opening of a gas's panel with every test played, then its close.
Made playOnce(Lessons& t, const GasTest& g) {
  auto& a = *t.app;
  t.tap(*(a.*g.button));
  t.driver.frames(2);
  carry(t, *a.redlitmuspapergas, {250, 180});
  carry(t, *a.bluelitmuspapergas, {320, 230});
  t.tap(*a.eyecolor);
  t.tapCentre(*a.eyetestgas);
  t.tap(*a.smelltest);
  Rect nose = a.nosep->bounds(&a);
  t.driver.drag(nose.right() - 15, nose.y + 20, 285, 130);
  t.tap(*a.confirmatorytest);
  t.driver.frames(2);
  Made m{a.generalgas, a.waterclipping, a.nosep, a.eyetestgas, a.waterbitmapdata, a.waterstill,
         a.generalgas->flame};
  t.tap(*(a.*g.button));
  return m;
}

}  // namespace

TEST(GasSoak, AThousandOpeningsOfEveryPanelLeaveNothingBehind) {
  Lessons t(Page::Gases);
  auto& a = *t.app;
  for (const auto& g : gasTests()) playOnce(t, g);  // warm the caches
  t.driver.render();
  const AtRest atRest(a);
  for (int i = 0; i < 1000; ++i) {
    for (const auto& g : gasTests()) {
      Made m = playOnce(t, g);
      if (!m.gone()) {
        ADD_FAILURE() << g.caption << " left something of its panel alive, round " << i;
        return;
      }
    }
    if (i % 100 == 0) t.driver.render(0.5);
  }
  atRest.expectBack(a);
  EXPECT_TRUE(a.gaspanelparts.empty());
  EXPECT_TRUE(a.showing && a.buttonshow && a.noseshow && a.back);
}

TEST(GasMonkey, RandomInputOverTheGasPage) {
  for (uint64_t seed : {21u, 22u, 23u}) {
    Lessons t(Page::Gases);
    auto& a = *t.app;
    // The ion page may not be there yet: keep the monkey on this page.
    a.nextbuttonthree->setResponsive(false);
    // The fixture enters the lessons without the enter button, which a real
    // start releases on its press; here it would lie under the page.
    release(a.lesson);
    size_t live = liveDisplayObjects(), ticks = a.clock().frameSubscribers();
    Monkey monkey(t.driver, seed);
    monkey.setAim(0.8);
    size_t most = 0;
    for (int round = 0; round < 10; ++round) {
      monkey.run(500);
      most = std::max(most, treeSize(a));
    }
    EXPECT_LT(most, 300u) << seed;
    // Whatever it left open, the open gas's button closes it (pressed here
    // directly: the monkey may have left a strip lying over it).
    if (!a.showing)
      for (const auto& g : gasTests())
        if ((a.*g.button)->visible()) {
          toggleGasPanel(a, g);
          break;
        }
    EXPECT_TRUE(a.showing && a.buttonshow && a.noseshow && a.back) << seed;
    EXPECT_FALSE(a.generalgas || a.nosep || a.eyetestgas || a.waterclipping) << seed;
    EXPECT_EQ(a.clock().runningTimers(), 0u) << seed;
    EXPECT_EQ(a.clock().frameSubscribers(), ticks) << seed;
    EXPECT_EQ(liveDisplayObjects(), live) << seed;
    for (auto* b : a.gasButtons()) EXPECT_TRUE(b->visible()) << seed;
  }
}
