// Bounding boxes in any space and the overlap test on them.
#include <gtest/gtest.h>

#include "platform/display/stage.h"

using namespace saltlab;

namespace {
// The rectangle is drawn at x, y in the container's own space and the container itself stays
// unplaced, so a test can set position and scale separately from the drawing offset.
ContainerPtr rect(double x, double y, double w, double h) {
  auto c = make<Container>();
  c->graphics().beginFill(0xFF0000);
  c->graphics().drawRect(x, y, w, h);
  return c;
}
}  // namespace

// The name becomes the suffix of the generated test's name, so it must be unique in its suite and
// hold only letters, digits and underscores.
struct BoundsCase {
  const char* name;
  double px, py, pscale;  // parent placement on the stage
  double cx, cy, cscale;  // child placement in the parent
  Rect own, onStage;      // parent's box in its own space and on the stage
};

class Bounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(Bounds, CoverEverythingDrawnWithOffsetsAndScales) {
  auto c = GetParam();
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto parent = rect(0, 0, 10, 10);
  parent->setPosition(c.px, c.py);
  parent->setScale(c.pscale);
  auto child = rect(5, 5, 20, 10);
  child->setPosition(c.cx, c.cy);
  child->setScale(c.cscale);
  parent->addChild(child);
  stage->addChild(parent);
  // Without an argument the box is in the parent's own space, so px, py and pscale must not show
  // in it, while the child's placement must.
  EXPECT_EQ(parent->bounds(), c.own);
  EXPECT_EQ(parent->bounds(stage.get()), c.onStage);
}

// In scaled_child the drawn 5..25 by 5..15 halves to 2.5..12.5 by 2.5..7.5, then moves right by 10
// to end at 22.5; joined with the parent's own 10 by 10 square that gives 22.5 by 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bounds,
    testing::Values(BoundsCase{"plain", 0, 0, 1, 0, 0, 1, {0, 0, 25, 15}, {0, 0, 25, 15}},
                    BoundsCase{"offset_child", 100, 50, 1, 30, 40, 1, {0, 0, 55, 55}, {100, 50, 55, 55}},
                    BoundsCase{"scaled_parent", 100, 50, 2, 0, 0, 1, {0, 0, 25, 15}, {100, 50, 50, 30}},
                    BoundsCase{"scaled_child", 0, 0, 1, 10, 0, 0.5, {0, 0, 22.5, 10}, {0, 0, 22.5, 10}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Bounds, InvisibleAndTransparentChildrenCount) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto parent = rect(0, 0, 10, 10);
  auto hidden = rect(50, 50, 10, 10);
  hidden->setVisible(false);
  auto clear = make<Container>();
  clear->graphics().beginFill(0, 0);  // fully transparent fill
  clear->graphics().drawRect(-20, 0, 5, 1);
  parent->addChild(hidden);
  parent->addChild(clear);
  stage->addChild(parent);
  // The clear strip sets the left edge at -20 and the hidden square the right and bottom edges at
  // 60, so leaving out either child would change the box.
  EXPECT_EQ(parent->bounds(), (Rect{-20, 0, 80, 60}));
}

TEST(Bounds, EmptyContainerHasAnEmptyBoxAtItsOrigin) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto empty = make<Container>();
  empty->setPosition(30, 40);
  stage->addChild(empty);
  Rect r = empty->bounds(stage.get());
  EXPECT_TRUE(r.empty());
  // Even with no size, the box carries the container's origin mapped to the stage, not 0, 0.
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 40);
}

// bx and by are where b's corner lands on the stage, not its position in its holder.
struct OverlapCase {
  const char* name;
  double bx, by;
  bool aVisible, bVisible;
  bool expected;
};

class Overlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, ComparesStageBoxesAndIgnoresVisibility) {
  auto c = GetParam();
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto a = rect(0, 0, 20, 20);
  auto holder = make<Container>();
  holder->setPosition(100, 100);
  auto b = rect(0, 0, 20, 20);
  b->setPosition(c.bx - 100, c.by - 100);  // nested: b's stage box is what counts
  holder->addChild(b);
  stage->addChild(a);
  stage->addChild(holder);
  a->setVisible(c.aVisible);
  b->setVisible(c.bVisible);
  // Asked both ways round, since the answer must not depend on which object is the caller.
  EXPECT_EQ(a->overlaps(*b), c.expected);
  EXPECT_EQ(b->overlaps(*a), c.expected);
}

// Box a spans 0..20, so b at 20 shares only an edge and does not count, while b at 19, 19 shares a
// one by one square and does.
INSTANTIATE_TEST_SUITE_P(Cases, Overlap,
                         testing::Values(OverlapCase{"apart", 40, 0, true, true, false},
                                         OverlapCase{"touching_edge", 20, 0, true, true, false},
                                         OverlapCase{"overlapping", 19, 19, true, true, true},
                                         OverlapCase{"hidden_a", 10, 10, false, true, true},
                                         OverlapCase{"both_hidden", 10, 10, false, false, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Overlap, AnEmptyBoxOverlapsNothing) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto a = rect(0, 0, 100, 100);
  auto empty = make<Container>();
  // This point lies well inside a's box, so only the lack of size can make the answer false.
  empty->setPosition(50, 50);
  stage->addChild(a);
  stage->addChild(empty);
  EXPECT_FALSE(a->overlaps(*empty));
}

TEST(Overlap, AOneUnitStripCounts) {
  // The burner flame's base is a transparent strip one unit high.
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto flame = make<Container>();
  flame->graphics().beginFill(0, 0);
  flame->graphics().drawRect(-15, 0, 40, 1);
  flame->setPosition(515, 290);
  auto tube = rect(0, 0, 20, 60);
  // The tube's bottom comes to 290.75 and the strip covers 290..291, so they share just 0.75 of a
  // unit in height.
  tube->setPosition(505, 290.5 - 60 + 0.25);
  stage->addChild(flame);
  stage->addChild(tube);
  EXPECT_TRUE(tube->overlaps(*flame));
}
