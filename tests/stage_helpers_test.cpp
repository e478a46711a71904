// The small mechanisms every page uses: siblings, drag-and-drop pairs,
// writing an observation.
#include <gtest/gtest.h>

#include "app/stage_helpers.h"
#include "platform/display/stage.h"
#include "platform/testing/headless.h"

using namespace saltlab;

namespace {
// Checks the stage helpers on real display objects: box gives a drawn 20 by 20 square already on
// the stage, and the tests read back positions, scales, text and listeners. The drag test sends
// its pointer events through the Driver, so they pass through the stage before the handlers hear
// them. Each test builds its own objects, so nothing carries over between them.
ContainerPtr box(Stage& stage, double x, double y) {
  auto b = make<Container>();
  b->graphics().beginFill(0x336699);
  b->graphics().drawRect(0, 0, 20, 20);
  b->graphics().endFill();
  b->setPosition(x, y);
  stage.addChild(b);
  return b;
}
}  // namespace

TEST(StageHelpers, OthersThanKeepsOrderAndDropsSelfAndEmptyEntries) {
  Container a, b, c;
  auto others = othersThan({&a, nullptr, &b, &c}, &b);
  EXPECT_EQ(others, (std::vector<DisplayObject*>{&a, &c}));
  // With a null self there is nothing to leave out, so both entries stay.
  EXPECT_EQ(othersThan({&a, &b}, nullptr).size(), 2u);
}

TEST(StageHelpers, DragAndDropCarriesTheObjectThenRunsTheDropHandler) {
  Clock clock;
  Stage stage(clock);
  Driver driver(stage);
  auto tube = box(stage, 100, 100);
  std::vector<std::string> heard;
  dragAndDrop(*tube, {.press = "ontubedrag", .release = "ontubedrop"},
              [&](const PointerEvent&) { heard.push_back(stage.dragged() ? "press while held" : "press"); },
              [&](const PointerEvent&) { heard.push_back(stage.dragged() ? "drop while held" : "drop"); });
  EXPECT_TRUE(tube->draggable());
  EXPECT_TRUE(tube->listens(PointerEventType::Press, "ontubedrag"));
  // The box is grabbed 5,5 inside its corner, so letting go at 205,155 puts its origin at 200,150.
  driver.drag(105, 105, 205, 155);
  // Moved with the pointer, keeping the grab offset; put down before the drop handler runs.
  EXPECT_EQ(tube->x(), 200);
  EXPECT_EQ(tube->y(), 150);
  EXPECT_EQ(heard, (std::vector<std::string>{"press while held", "drop"}));

  undrag(*tube, {.press = "ontubedrag", .release = "ontubedrop"});
  EXPECT_FALSE(tube->draggable());
  // The same grab point as before: without the listeners neither the position nor the count of two
  // may change.
  driver.drag(205, 155, 305, 155);
  EXPECT_EQ(tube->x(), 200);
  EXPECT_EQ(heard.size(), 2u);
}

TEST(StageHelpers, WriteTextMovesTheFieldOnlyWhenGivenAPlace) {
  auto field = makeTextField({.font = "arial", .size = 12});
  field->setPosition(10, 20);
  writeText(field, "it turns blue litmus paper red");
  EXPECT_EQ(field->text(), "it turns blue litmus paper red");
  EXPECT_EQ((Point{field->x(), field->y()}), (Point{10, 20}));
  writeText(field, "is has no effect", Point{220, 53});
  EXPECT_EQ((Point{field->x(), field->y()}), (Point{220, 53}));
  EXPECT_FALSE(field->selectable());
  EXPECT_EQ(field->autoSize(), AutoSize::Left);
  writeText(nullptr, "nothing happens");
}

TEST(StageHelpers, GrowByChangesTheShownSizeThroughTheScaleAndStopsAtZero) {
  Clock clock;
  Stage stage(clock);
  auto b = box(stage, 0, 0);  // 20 x 20
  b->setScaleX(0.5);          // shows 10 wide
  // The amounts are in shown units: 10 - 0.2 gives 9.8 wide, 20 + 0.1 gives 20.1 high.
  growBy(*b, -0.2, 0.1);
  EXPECT_NEAR(b->bounds(&stage).width, 9.8, 1e-9);
  EXPECT_NEAR(b->bounds(&stage).height, 20.1, 1e-9);
  // Shrinking past nothing must stop at scale 0, since a negative scale would mirror the box.
  growBy(*b, -50, -50);
  EXPECT_EQ(b->scaleX(), 0);
  EXPECT_EQ(b->scaleY(), 0);
  Container empty;
  growBy(empty, 5, 5);  // draws nothing: nothing to size
  EXPECT_EQ(empty.scaleX(), 1);
}
