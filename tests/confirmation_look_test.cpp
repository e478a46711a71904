// The confirmation page's liquids as rendered: each keeps to its glass.
// (Pixels: only in the test binary that renders with the toolkit.)
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "confirmation_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = mobileapp;

}  // namespace

// However hard a liquid is stirred, nothing of it (nor of its backing) is
// drawn outside its tube's outline, and left alone for a minute it lies
// still again.
TEST(ConfirmationLook, AStirredLiquidStaysInsideItsTubeAndSettles) {
  constexpr double kScale = 3;
  for (auto button : {&A::chlorideionone, &A::carbonateionone}) {
    Confirmation t;
    auto& a = *t.app;
    t.tap(*(a.*button));
    struct Liquid {
      Ripple* liquid;
      DisplayObject* back;  // may be none
      DisplayObject* tube;
    };
    std::vector<Liquid> liquids;
    if (button == &A::chlorideionone)
      liquids = {{a.sulphatewater.get(), a.leftliquidback.get(), a.sulphatetube.get()},
                 {a.chloridewater.get(), a.rightliquidback.get(), a.chlorinetube.get()}};
    else
      liquids = {{a.limewater.get(), nullptr, a.limewatertube.get()}};
    for (const Liquid& l : liquids) ASSERT_TRUE(l.liquid && l.tube);
    auto showLiquids = [&](bool shown) {
      for (const Liquid& l : liquids) {
        l.liquid->setVisible(shown);
        if (l.back) l.back->setVisible(shown);
      }
    };
    // Inside a tube's outline, in stage units, give or take a device pixel.
    auto insideSomeTube = [&](double x, double y) {
      const double slack = 1 / kScale;
      for (const Liquid& l : liquids) {
        const Rect g = t.box(*l.tube);
        if (x < g.x - slack || x > g.right() + slack || y < g.y - slack || y > g.bottom() + slack) continue;
        const double r = g.width / 2, cx = g.x + r, cy = g.bottom() - r;
        if (y <= cy || std::hypot(x - cx, y - cy) <= r + slack) return true;
      }
      return false;
    };
    for (int round = 0; round < 12; ++round) {
      for (const Liquid& l : liquids)
        for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {29, 49}, {0, 49}, {15, 25}, {27, 40}, {3, 45}})
          l.liquid->myRippler->drawRipple(x, y, 15, 5);
      t.ticks(2 + round);
      const BitmapSurface with = t.driver.render(kScale);
      showLiquids(false);
      const BitmapSurface without = t.driver.render(kScale);
      showLiquids(true);
      ASSERT_EQ(with.width(), without.width());
      int differing = 0;
      for (int py = 0; py < with.height(); ++py)
        for (int px = 0; px < with.width(); ++px) {
          if (with.getPixel32(px, py) == without.getPixel32(px, py)) continue;
          ++differing;
          ASSERT_TRUE(insideSomeTube((px + 0.5) / kScale, (py + 0.5) / kScale))
              << "liquid drawn at (" << (px + 0.5) / kScale << ", " << (py + 0.5) / kScale << ") after round "
              << round;
        }
      EXPECT_GT(differing, 0) << "the liquids show at all";
    }
    t.clock.advance(60000);
    for (const Liquid& l : liquids) {
      const BitmapSurface& map = *l.liquid->myRippler->getRippleImage();
      for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) ASSERT_EQ(map.getPixel(x, y), 0x808080u) << "still at (" << x << ", " << y << ")";
    }
  }
}
