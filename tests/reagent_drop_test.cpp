// The falling reagent drop on its own: it lands on the first tick its box
// meets the liquid's, waits at its rest place, and a second fall request
// while it falls changes nothing.
#include <gtest/gtest.h>

#include "app/reagent_drop.h"
#include "platform/display/stage.h"

using namespace saltlab;

namespace {

ContainerPtr boxAt(Stage& stage, double x, double y, double w, double h) {
  auto b = make<Container>();
  b->graphics().beginFill(0xFFFFFF);
  b->graphics().drawRect(0, 0, w, h);
  b->graphics().endFill();
  b->setPosition(x, y);
  stage.addChild(b);
  return b;
}

struct Bench {
  Clock clock{24};
  Stage stage{clock};
  ContainerPtr drop = boxAt(stage, 100, 0, 4, 6);
  ContainerPtr liquid = boxAt(stage, 90, 100, 30, 50);
  int landings = 0;
  ReagentDrop fall{clock, "onstartmoving", drop, liquid, DropPath{.step = {0, 5}, .rest = {100, 2}},
                   [this] { ++landings; }};
  int ticksToLand() {
    int n = 0;
    while (fall.falling() && n < 1000) {
      clock.advance(clock.frameInterval());
      ++n;
    }
    return n;
  }
};

}  // namespace

TEST(ReagentDrop, LandsOnTheFirstTickItsBoxMeetsTheLiquidThenRestsUnderTheDropper) {
  Bench b;
  b.fall.fall();
  // Bottom edge 6 + 5n must pass the liquid's top at 100: n = 19.
  EXPECT_EQ(b.ticksToLand(), 19);
  EXPECT_EQ(b.landings, 1);
  EXPECT_EQ((Point{b.drop->x(), b.drop->y()}), (Point{100, 2}));
  b.fall.fall();  // from the rest place, 1 tick more
  EXPECT_EQ(b.ticksToLand(), 19);
  EXPECT_EQ(b.landings, 2);
}

TEST(ReagentDrop, AskingAFallingDropToFallNeitherSpeedsItNorRestartsIt) {
  Bench b;
  const uint64_t start = b.clock.frames();
  b.fall.fall();
  while (b.clock.frames() - start < 10) b.clock.advance(b.clock.frameInterval());
  b.fall.fall();
  EXPECT_EQ(b.clock.frameSubscribers(), 1u);
  b.ticksToLand();
  EXPECT_EQ(b.clock.frames() - start, 19u);
  EXPECT_EQ(b.landings, 1);
}

TEST(ReagentDrop, ADropThatMissesKeepsFallingUntilStoppedAndAGoneLiquidEndsTheMotion) {
  Bench b;
  b.drop->setX(300);  // nowhere above the liquid
  b.fall.fall();
  b.clock.advance(100 * b.clock.frameInterval());
  EXPECT_TRUE(b.fall.falling());
  EXPECT_GT(b.drop->y(), 400);
  b.fall.stop();
  EXPECT_EQ(b.clock.frameSubscribers(), 0u);

  b.fall.fall();
  b.liquid->removeFromParent();
  b.liquid.reset();
  b.clock.advance(b.clock.frameInterval());
  EXPECT_FALSE(b.fall.falling());
  EXPECT_EQ(b.landings, 0);
}
