// Pointer input: targeting, bubbling, click after release, drags, and
// positions no real pointer has.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/ripple.h"
#include "platform/testing/headless.h"
#include "platform/display/stage.h"
#include "platform/text/text.h"

using namespace saltlab;

namespace {

// The grey rectangle gives the container an area to be hit. It is drawn from the local origin, so
// the position is its top left corner.
ContainerPtr box(double x, double y, double w, double h, const std::string& name) {
  auto c = make<Container>();
  c->name = name;
  c->graphics().beginFill(0x808080);
  c->graphics().drawRect(0, 0, w, h);
  c->setPosition(x, y);
  return c;
}

struct Fixture {
  Clock clock{24};
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(clock);
  Driver driver{*stage};
  std::vector<std::string> log;
  // Logs entries such as "press:front<inner": the object whose handler ran, then the object the
  // event was aimed at. Tests add further handlers for the same event under other keys, so these
  // stay in place beside them.
  void listen(DisplayObject& o) {
    for (auto t : {PointerEventType::Press, PointerEventType::Release, PointerEventType::Click}) {
      const char* k = t == PointerEventType::Press ? "press" : t == PointerEventType::Release ? "release" : "click";
      o.on(t, "log", [this, &o, k](const PointerEvent& e) {
        log.push_back(std::string(k) + ":" + o.name + "<" + e.target->name);
      });
    }
  }
};

}  // namespace

TEST(Pointer, PressAndReleaseBubbleFromTheTopmostShownObject) {
  Fixture f;
  f.stage->name = "stage";
  auto back = box(0, 0, 100, 100, "back");
  auto front = box(50, 50, 100, 100, "front");
  auto inner = box(10, 10, 20, 20, "inner");
  front->addChild(inner);
  f.stage->addChild(back);
  f.stage->addChild(front);
  for (auto* o : {(DisplayObject*)f.stage.get(), (DisplayObject*)back.get(), (DisplayObject*)front.get(),
                  (DisplayObject*)inner.get()})
    f.listen(*o);
  // In stage units inner covers 60 to 80 and front 50 to 150. Back lies under the point too, but
  // it is no ancestor of inner, so it must not appear in the log.
  f.driver.click(65, 65);  // inner, inside front, above back
  EXPECT_EQ(f.log, (std::vector<std::string>{"press:inner<inner", "press:front<inner", "press:stage<inner",
                                             "release:inner<inner", "release:front<inner", "release:stage<inner",
                                             "click:inner<inner", "click:front<inner", "click:stage<inner"}));
}

struct TargetCase {
  const char* name;
  bool frontVisible, frontResponsive;
  const char* expected;  // target of a press at the overlap
};

class Targeting : public testing::TestWithParam<TargetCase> {};

TEST_P(Targeting, HiddenAndUnresponsiveObjectsPassThePointerOn) {
  auto c = GetParam();
  Fixture f;
  f.stage->name = "stage";
  auto back = box(0, 0, 100, 100, "back");
  auto front = box(50, 50, 100, 100, "front");
  front->setVisible(c.frontVisible);
  front->setResponsive(c.frontResponsive);
  f.stage->addChild(back);
  f.stage->addChild(front);
  // (75, 75) lies in both boxes, (120, 120) in front alone and (300, 300) in neither, where the
  // stage itself is the target.
  EXPECT_EQ(f.stage->targetAt({75, 75})->name, c.expected);
  EXPECT_EQ(f.stage->targetAt({120, 120})->name, c.frontVisible && c.frontResponsive ? "front" : "stage");
  EXPECT_EQ(f.stage->targetAt({300, 300})->name, "stage");
}

INSTANTIATE_TEST_SUITE_P(Cases, Targeting,
                         testing::Values(TargetCase{"shown", true, true, "front"},
                                         TargetCase{"hidden", false, true, "back"},
                                         TargetCase{"unresponsive", true, false, "back"},
                                         TargetCase{"hidden_unresponsive", false, false, "back"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Pointer, AnObjectScaledToNothingTakesNoPointer) {
  // A precipitate shrunk away: its dots, drawn round their origins, cover
  // nothing, however the scale went to nothing.
  for (Point scale : {Point{0, 0}, Point{0, 1}, Point{1, 0}}) {
    Fixture f;
    f.stage->name = "stage";
    auto back = box(0, 0, 100, 100, "back");
    auto cloud = make<Container>();
    cloud->name = "cloud";
    auto dot = make<Container>();
    dot->graphics().beginFill(0xFFFFFF);
    dot->graphics().drawCircle(0, 0, 2);
    cloud->addChild(dot);
    cloud->setPosition(50, 50);
    // With either factor at zero the cloud's transform has no inverse, so a stage point cannot be
    // carried back into its space. The point (50, 50) is the hard one: it is exactly where the dot
    // has collapsed to.
    cloud->setScaleX(scale.x);
    cloud->setScaleY(scale.y);
    f.stage->addChild(back);
    f.stage->addChild(cloud);
    EXPECT_EQ(f.stage->targetAt({75, 75})->name, "back");
    EXPECT_EQ(f.stage->targetAt({50, 50})->name, "back");
    EXPECT_EQ(f.stage->targetAt({300, 300})->name, "stage");
  }
}

TEST(Pointer, ClickFollowsReleaseEvenAfterADrag) {
  Fixture f;
  auto tube = box(100, 100, 20, 60, "tube");
  f.stage->addChild(tube);
  f.listen(*tube);
  tube->on(PointerEventType::Press, "drag", [&](const PointerEvent&) { f.stage->startDrag(*tube); });
  // The press is 5 right of and 10 below the tube's corner, so a release at (305, 210) leaves the
  // corner at (300, 200).
  f.driver.drag(105, 110, 305, 210);
  EXPECT_EQ(tube->x(), 300);  // no centring: the grab offset is kept
  EXPECT_EQ(tube->y(), 200);
  EXPECT_EQ(f.log, (std::vector<std::string>{"press:tube<tube", "release:tube<tube", "click:tube<tube"}));
}

TEST(Pointer, AnyReleaseEndsTheDragAndOnlyTheSameObjectGetsAClick) {
  Fixture f;
  auto a = box(0, 0, 50, 50, "a");
  auto b = box(200, 0, 50, 50, "b");
  f.stage->addChild(a);
  f.stage->addChild(b);
  f.listen(*a);
  f.listen(*b);
  f.driver.press(10, 10);
  // The pointer is at (10, 10) and b at (200, 0), so b is held 190 to the right of the pointer and
  // 10 above it. The release at x = 400 therefore leaves it at 590.
  f.stage->startDrag(*b);  // someone else's drag
  f.driver.release(400, 300);  // over nothing
  EXPECT_EQ(f.stage->dragged(), nullptr);
  f.driver.move(0, 0);
  EXPECT_EQ(b->x(), 590);  // moved with the pointer until the release, not after
  f.driver.press(10, 10);
  // Pressed on a, released on b: b gets the release, but neither gets a click.
  f.driver.release(b->x() + 5, b->y() + 5);
  EXPECT_EQ(f.log, (std::vector<std::string>{"press:a<a", "press:a<a", "release:b<b"}));
}

TEST(Pointer, StageTakesClicksOverNothing) {
  Fixture f;
  int clicks = 0;
  f.stage->on(PointerEventType::Click, "anywhere", [&](const PointerEvent&) { ++clicks; });
  f.driver.click(300, 300);
  EXPECT_EQ(clicks, 1);
}

TEST(Pointer, HandlersMayRemoveAndReleaseObjectsDuringDispatch) {
  Fixture f;
  auto a = box(0, 0, 50, 50, "a");
  std::weak_ptr<Container> weak = a;
  f.stage->addChild(a);
  int stageSaw = 0;
  f.stage->on(PointerEventType::Press, "s", [&](const PointerEvent&) { ++stageSaw; });
  // The handler takes `a` by reference, so its reset drops the test's own pointer. The object may
  // then live only as long as the dispatch holds it, and the weak pointer shows that nothing keeps
  // it afterwards.
  a->on(PointerEventType::Press, "gone", [&](const PointerEvent&) {
    a->removeFromParent();
    a.reset();  // the last owner lets go in the middle of the dispatch
  });
  f.driver.click(10, 10);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(stageSaw, 1);  // the press still bubbled on
}

TEST(Pointer, TextFieldsTakeThePointerOverTheirBox) {
  Fixture f;
  auto t = make<TextField>();
  t->name = "label";
  t->setAutoSize(AutoSize::Left);
  t->setText("iron(II) sulphate");
  t->setPosition(10, 10);
  f.stage->addChild(t);
  EXPECT_EQ(f.stage->targetAt({12, 12}), t.get());
  // The box follows the text's width, so one unit past its right edge already belongs to the
  // stage.
  EXPECT_EQ(f.stage->targetAt({10 + t->width() + 1, 12}), f.stage.get());
}

TEST(Pointer, PositionInAnyObjectsSpace) {
  Fixture f;
  auto parent = box(100, 50, 10, 10, "p");
  parent->setScale(2);
  auto child = box(10, 10, 10, 10, "c");
  parent->addChild(child);
  f.stage->addChild(parent);
  f.driver.move(160, 90);
  // The parent's offset comes off first, then its scale, then the child's offset: (160 - 100) / 2
  // - 10 = 20 and (90 - 50) / 2 - 10 = 10.
  EXPECT_EQ(child->pointer(), (Point{20, 10}));
}

// Positions from a broken or hostile input source: not a number or infinite
// is dropped, far away is held within reach; a drag and a ripple under way
// (one of them under a tiny scale, where any far point is farther still)
// take them without overflow, and the next real input works as ever.
TEST(Pointer, NonFiniteAndHugePositionsNeverReachTheObjects) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  Fixture f;
  auto tube = box(100, 100, 20, 60, "tube");
  f.stage->addChild(tube);
  f.listen(*tube);
  tube->on(PointerEventType::Press, "drag", [&](const PointerEvent&) { f.stage->startDrag(*tube); });
  Container picture;
  picture.graphics().beginFill(0xFFFFFF);
  picture.graphics().drawRect(0, 0, 60, 60);
  auto liquid = make<Ripple>(f.clock, picture, 55, 30);
  auto tiny = make<Container>();
  // Under this scale one stage unit is 100000 local units, so a far position grows by that factor
  // on its way to the ripple.
  tiny->setScale(1e-5);
  tiny->addChild(make<Ripple>(f.clock, picture, 55, 30));
  f.stage->addChild(liquid);
  f.stage->addChild(tiny);

  f.driver.press(105, 110);
  // 3e9 is finite but too large for a 32-bit integer, and 1e300 overflows to infinity once
  // squared, so each stands for a different way to go wrong.
  for (double v : {nan, inf, -inf, 1e300, -1e300, 3e9, -3e9}) {
    SCOPED_TRACE(v);
    for (Point p : {Point{v, 50}, Point{50, v}, Point{v, v}}) {
      f.stage->pointerMove(p);
      f.stage->pointerDown(p);
      f.stage->pointerUp(p);
      // One frame passes before the checks, so work driven by the clock also meets the bad
      // position.
      f.clock.advance(f.clock.frameInterval());
      for (double c : {f.stage->pointerPosition().x, f.stage->pointerPosition().y, tube->x(), tube->y()}) {
        EXPECT_TRUE(std::isfinite(c));
        // The tube keeps its grab offset from the pointer, so it may lie farther out than the
        // pointer does; twice the reach allows for that.
        EXPECT_LE(std::abs(c), 2 * Stage::kPointerReach);
      }
      // A real press follows each bad point, so the next one arrives with a press under way.
      f.stage->pointerDown({105, 110});
    }
  }
  f.driver.render();
  f.log.clear();
  // The loop ends on a press without a release and may have moved the tube. Ending the drag and
  // putting the tube back gives the last click a known start.
  f.stage->stopDrag();
  tube->setPosition(100, 100);
  f.driver.click(105, 110);
  EXPECT_EQ(f.log, (std::vector<std::string>{"press:tube<tube", "release:tube<tube", "click:tube<tube"}));
}
