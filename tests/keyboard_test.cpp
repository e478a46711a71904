// Keyboard use of the stage: focus order as the page stands, activation that
// equals a click in the middle, keyboard drags that equal pointer drags, the
// focus ring; then the same on the introduction's own controls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lessons_fixture.h"
#include "platform/display/reading_order.h"
#include "platform/render/frame.h"
#include "platform/render/render.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

// A stage with plain boxes that record what reaches them.
struct Board : ::testing::Test {
  Clock clock;
  Stage stage{clock};
  Driver driver{stage};
  std::vector<std::string> events;

  std::shared_ptr<Container> box(const std::string& name, double x, double y, double w = 40, double h = 20) {
    auto b = make<Container>();
    b->graphics().beginFill(0x336699);
    b->graphics().drawRect(0, 0, w, h);
    b->setPosition(x, y);
    b->setAccessibleName(name);
    stage.addChild(b);
    return b;
  }
  // A box that records its press, release and click with the stage position.
  std::shared_ptr<Container> button(const std::string& name, double x, double y, double w = 40, double h = 20) {
    auto b = box(name, x, y, w, h);
    for (auto [type, what] : {std::pair{PointerEventType::Press, "press"}, std::pair{PointerEventType::Release, "release"},
                              std::pair{PointerEventType::Click, "click"}})
      b->on(type, what, [this, name, what = std::string(what)](const PointerEvent& e) {
        events.push_back(name + " " + what + " " + std::to_string(int(e.stagePosition.x)) + "," +
                         std::to_string(int(e.stagePosition.y)));
      });
    return b;
  }
  // A box that a press starts dragging and a release drops.
  std::shared_ptr<Container> draggable(const std::string& name, double x, double y) {
    auto b = button(name, x, y);
    b->setDraggable(true);
    b->on(PointerEventType::Press, "drag", [this, raw = b.get()](const PointerEvent&) { stage.startDrag(*raw); });
    b->on(PointerEventType::Release, "drop", [this](const PointerEvent&) { stage.stopDrag(); });
    return b;
  }
  std::vector<std::string> tabs(int n, bool shift = false) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      driver.key(Key::Tab, shift);
      DisplayObject* f = stage.focus().focused();
      names.push_back(f ? f->accessibleName() : "-");
    }
    return names;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(ReadingOrder, ColumnsByGuttersThenRowsThenTopEdge) {
  struct Case {
    const char* what;
    std::vector<Rect> boxes;
    std::vector<size_t> order;
  } cases[] = {
      {"a row, given right to left", {{200, 0, 40, 20}, {100, 0, 40, 20}, {0, 0, 40, 20}}, {2, 1, 0}},
      {"a column, given bottom up", {{0, 100, 40, 20}, {0, 50, 40, 20}, {0, 0, 40, 20}}, {2, 1, 0}},
      // A sidebar beside a list whose rows interleave with it in height.
      {"sidebar and list",
       {{210, 120, 80, 20}, {210, 157, 80, 20}, {0, 180, 130, 20}, {210, 188, 80, 20}},
       {2, 0, 1, 3}},
      // A grid reads by rows, each left to right.
      {"a grid", {{100, 60, 40, 20}, {0, 60, 40, 20}, {100, 0, 40, 20}, {0, 0, 40, 20}}, {3, 2, 1, 0}},
      // A button at the top right beside a column below: the column first.
      {"corner and column", {{400, 2, 170, 30}, {0, 60, 130, 20}, {0, 120, 130, 20}}, {1, 2, 0}},
      {"overlapping boxes by top edge", {{0, 10, 100, 100}, {50, 0, 100, 100}}, {1, 0}},
      {"a gutter narrower than 8 keeps a row", {{0, 0, 40, 20}, {44, 10, 40, 20}, {0, 30, 40, 20}}, {0, 1, 2}},
      // Two lists side by side, one longer, between a page's top and foot:
      // the top, each list down, then the foot (left to right).
      {"two lists between a top and a foot",
       {{28, 58, 100, 20}, {28, 80, 80, 20}, {28, 102, 90, 20}, {140, 375, 185, 20}, {400, 2, 171, 33},
        {342, 58, 78, 20}, {342, 80, 76, 20}, {361, 322, 84, 40}},
       {4, 0, 1, 2, 5, 6, 3, 7}},
  };
  for (auto& c : cases) EXPECT_EQ(readingOrder(c.boxes), c.order) << c.what;
}

TEST_F(Board, TabVisitsShownReachableControlsInReadingOrderAndWraps) {
  button("b", 100, 10);
  button("a", 10, 10);
  box("picture", 300, 300);  // takes no input: no stop
  button("hidden", 10, 100)->setVisible(false);
  button("unresponsive", 60, 100)->setResponsive(false);
  button("covered", 200, 100);
  box("cover", 190, 90, 60, 40);
  button("off stage", 700, 10);
  auto outer = button("outer", 10, 200, 100, 40);
  auto inner = make<Container>();
  inner->graphics().beginFill(0);
  inner->graphics().drawRect(0, 0, 10, 10);
  inner->on(PointerEventType::Press, "look", [](const PointerEvent&) {});
  outer->addChild(inner);  // a control inside a control is part of it

  EXPECT_EQ(tabs(4), (Names{"a", "b", "outer", "a"}));
  EXPECT_EQ(tabs(3, true), (Names{"outer", "b", "a"}));
}

TEST_F(Board, FocusFollowsWhatShowsAndMovesOnFromAControlThatWent) {
  auto a = button("a", 10, 10);
  auto b = button("b", 10, 60);
  tabs(1);
  EXPECT_EQ(stage.focus().focused(), a.get());
  ASSERT_TRUE(stage.focus().ring());
  a->setVisible(false);
  EXPECT_FALSE(stage.focus().ring());  // nothing to ring while it is hidden
  EXPECT_EQ(tabs(1), (Names{"b"}));
  a->setVisible(true);
  b->removeFromParent();
  b.reset();
  EXPECT_EQ(tabs(1), (Names{"a"}));
}

TEST_F(Board, EnterAndSpaceDeliverPressReleaseClickAtTheMiddle) {
  auto b = button("b", 100, 50, 40, 20);
  auto lid = box("lid", 100, 50, 20, 20);  // covers the left half, the middle too
  for (Key k : {Key::Enter, Key::Space}) {
    events.clear();
    stage.focus().focus(b.get());
    EXPECT_TRUE(driver.key(k));
    // The middle (120, 60) lies under the lid: the nearest point that reaches the button.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].substr(0, 8), "b press ");
    EXPECT_EQ(events[1].substr(0, 10), "b release ");
    EXPECT_EQ(events[2].substr(0, 8), "b click ");
    EXPECT_EQ(events[0].substr(8), events[2].substr(8));
    Point p = stage.pointerPosition();
    EXPECT_GE(p.x, 120);
    EXPECT_LT(p.x, 128);
  }
  // Uncovered, it is the middle itself.
  lid->removeFromParent();
  events.clear();
  driver.key(Key::Enter);
  EXPECT_EQ(events, (Names{"b press 120,60", "b release 120,60", "b click 120,60"}));
}

TEST_F(Board, KeyboardDragMovesWithArrowsPutsDownWithSpaceAndEscapeTakesItBack) {
  auto d = draggable("d", 100, 100);  // middle (120, 110)
  auto target = button("target", 300, 100);
  stage.focus().focus(d.get());
  driver.key(Key::Space);
  EXPECT_EQ(stage.focus().carried(), d.get());
  EXPECT_EQ(events, (Names{"d press 120,110"}));
  driver.key(Key::Right);
  EXPECT_EQ(d->x(), 105);
  driver.key(Key::Right, true);
  EXPECT_EQ(d->x(), 130);
  EXPECT_FALSE(driver.key(Key::Tab) && stage.focus().focused() != d.get());  // Tab waits for the drop
  driver.key(Key::Down);
  driver.key(Key::Space);
  // The release at the place it went to, then the click (it is still under the pointer).
  EXPECT_EQ(events, (Names{"d press 120,110", "d release 150,115", "d click 150,115"}));
  EXPECT_FALSE(stage.focus().carried());
  EXPECT_EQ(d->x(), 130);
  EXPECT_EQ(d->y(), 105);

  // Escape: carried back, released where it was picked up.
  events.clear();
  driver.key(Key::Space);
  for (int i = 0; i < 10; ++i) driver.key(Key::Left, true);  // held at the stage's edge
  EXPECT_EQ(stage.pointerPosition().x, 0);
  EXPECT_TRUE(driver.key(Key::Escape));
  EXPECT_EQ(d->x(), 130);
  EXPECT_EQ(d->y(), 105);
  EXPECT_EQ(events, (Names{"d press 150,115", "d release 150,115", "d click 150,115"}));
  EXPECT_FALSE(driver.key(Key::Escape));  // nothing carried: the window may use it
}

TEST_F(Board, APressThatStartsNoDragIsCompletedAndAPointerReleaseEndsACarry) {
  auto still = button("still", 10, 10);
  still->setDraggable(true);  // marked so, but its press starts no drag
  stage.focus().focus(still.get());
  driver.key(Key::Space);
  EXPECT_EQ(events, (Names{"still press 30,20", "still release 30,20", "still click 30,20"}));
  EXPECT_FALSE(stage.focus().carried());

  auto d = draggable("d", 100, 100);
  stage.focus().focus(d.get());
  driver.key(Key::Space);
  ASSERT_TRUE(stage.focus().carried());
  driver.release(400, 300);
  EXPECT_FALSE(stage.focus().carried());
  EXPECT_EQ(tabs(1), (Names{"still"}));  // Tab works again
}

TEST_F(Board, FocusGoesWithWhatAKeyboardPressPicksUp) {
  // A strip whose press picks up the tube it lies in, as a pointer press would.
  auto tube = draggable("tube", 300, 100);
  auto strip = button("strip", 100, 100);
  strip->setDraggable(true);
  strip->on(PointerEventType::Press, "tube", [this, raw = tube.get()](const PointerEvent&) { stage.startDrag(*raw); });
  stage.focus().focus(strip.get());
  driver.key(Key::Space);
  EXPECT_EQ(stage.focus().carried(), tube.get());
  EXPECT_EQ(stage.focus().focused(), tube.get());  // the ring is on what moves
  driver.key(Key::Right);
  EXPECT_EQ(tube->x(), 305);
  EXPECT_EQ(strip->x(), 100);
}

TEST_F(Board, ANativeViewTakesItsTurnAndGivesTheKeyboardBack) {
  button("a", 10, 10);
  button("b", 10, 200);
  std::vector<bool> entered;
  int key = 0;
  stage.focus().setNativeStop(&key, {{10, 80, 200, 50}, "page", [&](bool forward) { entered.push_back(forward); }});
  EXPECT_EQ(tabs(2), (Names{"a", "-"}));
  EXPECT_EQ(stage.focus().focusedNative(), &key);
  EXPECT_EQ(entered, std::vector<bool>{true});
  ASSERT_TRUE(stage.focus().ring());
  EXPECT_EQ(*stage.focus().ring(), (Rect{10, 80, 200, 50}));
  stage.focus().leaveNative(&key, true);
  EXPECT_EQ(stage.focus().focused()->accessibleName(), "b");
  stage.focus().leaveNative(&key, false);
  EXPECT_EQ(stage.focus().focused()->accessibleName(), "a");
  stage.focus().removeNativeStop(&key);
  EXPECT_EQ(tabs(2), (Names{"b", "a"}));
}

TEST_F(Board, FocusRingShowsOnDarkAndLightBackdropsAtDeviceResolution) {
  for (uint32_t backdrop : {0x000000u, 0xFFFFFFu, 0xFF00F4u}) {
    for (double scale : {1.0, 3.0}) {
      SCOPED_TRACE(std::to_string(backdrop) + " at " + std::to_string(scale));
      stage.removeChildren();
      stage.setBackgroundColor(backdrop);
      auto b = button("b", 100, 100);
      auto edge = button("edge", 0, 0);  // at the stage's corner: its ring is pulled in
      stage.focus().clear();
      BitmapSurface plain = driver.render(scale);
      stage.focus().focus(b.get());
      BitmapSurface ringed = driver.render(scale);
      int w = std::max(2, int(std::lround(1.5 * scale)));
      int left = int(100 * scale), mid = int(110 * scale);
      for (int i = 1; i <= w; ++i) {
        EXPECT_EQ(ringed.row(mid)[left - i] & 0xFFFFFF, 0xFFFFFFu) << i;
        EXPECT_EQ(ringed.row(mid)[left - w - i] & 0xFFFFFF, 0x101010u) << i;
      }
      // Beyond the ring and inside the box nothing changed.
      EXPECT_EQ(ringed.row(mid)[left - 2 * w - 1], plain.row(mid)[left - 2 * w - 1]);
      EXPECT_EQ(ringed.row(mid)[left + 2], plain.row(mid)[left + 2]);
      auto area = focusRingBox(stage, scale);
      ASSERT_TRUE(area);
      EXPECT_EQ(area->x, left - 2 * w);
      EXPECT_EQ(area->width, int(40 * scale) + 4 * w);
      stage.focus().focus(edge.get());
      area = focusRingBox(stage, scale);
      ASSERT_TRUE(area);
      EXPECT_EQ(area->x, 0);
      EXPECT_EQ(area->y, 0);
      EXPECT_EQ(driver.render(scale).row(w / 2)[int(20 * scale)] & 0xFFFFFF, 0x101010u);
    }
  }
}

TEST_F(Board, AStageThatTakesClicksIsOnePlayingAreaFirstInOrderAndAWatcherMakesNone) {
  auto a = button("a", 10, 10);
  stage.watch(PointerEventType::Click, "trace", [](const PointerEvent&) {});
  EXPECT_EQ(tabs(2), (Names{"a", "a"}));  // a diagnostic trace is no control

  std::vector<std::string> heard;
  stage.on(PointerEventType::Click, "play", [&](const PointerEvent& e) {
    heard.push_back((e.target == &stage ? "stage " : accessibleNameOf(*e.target) + " ") +
                    std::to_string(int(e.stagePosition.x)) + "," + std::to_string(int(e.stagePosition.y)));
  });
  stage.setAccessibleName("game");
  driver.move(30, 20);  // over the button: a click there would be the button's
  EXPECT_EQ(tabs(3), (Names{"game", "a", "game"}));
  EXPECT_EQ(stage.focus().focused(), &stage);
  EXPECT_EQ(stage.pointerPosition(), (Point{320, 200}));  // moved where a click counts for the stage
  EXPECT_EQ(*stage.focus().ring(), (Rect{0, 0, 640, 400}));
  EXPECT_EQ(*stage.focus().aim(), (Point{320, 200}));

  driver.key(Key::Right);
  driver.key(Key::Right, true);
  driver.key(Key::Up);
  EXPECT_TRUE(driver.key(Key::Enter));
  EXPECT_TRUE(driver.key(Key::Space));
  EXPECT_EQ(heard, (Names{"stage 350,195", "stage 350,195"}));
  EXPECT_TRUE(events.empty());
  // Whatever the pointer is over takes the click, as a pointer click there.
  for (int i = 0; i < 20; ++i) driver.key(Key::Left, true);
  for (int i = 0; i < 10; ++i) driver.key(Key::Up, true);
  EXPECT_EQ(stage.pointerPosition(), (Point{0, 0}));  // held within the stage
  driver.move(400, 300);  // an aim taken by the pointer stays when focus comes back
  stage.focus().clear();
  stage.focus().focus(&stage);
  EXPECT_EQ(stage.pointerPosition(), (Point{400, 300}));
  a->setPosition(390, 290);  // now over the aim: the button takes it, the stage hears it
  heard.clear();
  driver.key(Key::Enter);
  EXPECT_EQ(events, (Names{"a press 400,300", "a release 400,300", "a click 400,300"}));
  EXPECT_EQ(heard, (Names{"a 400,300"}));
  EXPECT_FALSE(driver.key(Key::Escape));

  // The stage stops taking clicks: the stop is gone, its keys do nothing.
  stage.off(PointerEventType::Click, "play");
  EXPECT_FALSE(stage.focus().ring());
  EXPECT_FALSE(stage.focus().aim());
  heard.clear();
  events.clear();
  EXPECT_FALSE(driver.key(Key::Enter));
  EXPECT_FALSE(driver.key(Key::Left));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(tabs(2), (Names{"a", "a"}));
}

TEST_F(Board, ThePlayingAreaIsRingedAtTheStagesEdgeWithPinsAtThePointer) {
  for (uint32_t backdrop : {0x000000u, 0xFFFFFFu}) {
    for (double scale : {1.0, 3.0}) {
      SCOPED_TRACE(std::to_string(backdrop) + " at " + std::to_string(scale));
      stage.setBackgroundColor(backdrop);
      stage.on(PointerEventType::Click, "play", [](const PointerEvent&) {});
      stage.focus().clear();
      driver.move(100, 50);
      BitmapSurface plain = driver.render(scale);
      stage.focus().focus(&stage);
      BitmapSurface ringed = driver.render(scale);
      int w = std::max(2, int(std::lround(1.5 * scale)));
      int cx = int(100 * scale), cy = int(50 * scale), y = int(200 * scale), right = ringed.width() - 1;
      EXPECT_EQ(ringed.row(y)[0] & 0xFFFFFF, 0x101010u);
      EXPECT_EQ(ringed.row(y)[w] & 0xFFFFFF, 0xFFFFFFu);
      EXPECT_EQ(ringed.row(y)[right] & 0xFFFFFF, 0x101010u);
      EXPECT_EQ(ringed.row(y)[2 * w + 1], plain.row(y)[2 * w + 1]);
      // Pins from the ring at the pointer's column and row: light inside dark,
      // reaching 6 bands into the stage.
      for (auto [px, py] : {std::pair{cx, 3 * w}, std::pair{3 * w, cy}, std::pair{right - 3 * w, cy},
                            std::pair{cx, ringed.height() - 1 - 3 * w}}) {
        SCOPED_TRACE(std::to_string(px) + "," + std::to_string(py));
        EXPECT_EQ(ringed.row(py)[px] & 0xFFFFFF, 0xFFFFFFu);
      }
      EXPECT_EQ(ringed.row(w)[cx - 3 * w] & 0xFFFFFF, 0x101010u);  // over the ring's light band
      EXPECT_EQ(ringed.row(5 * w - 1)[cx] & 0xFFFFFF, 0x101010u);
      EXPECT_EQ(ringed.row(6 * w + 1)[cx], plain.row(6 * w + 1)[cx]);
      EXPECT_EQ(ringed.row(cy)[6 * w + 1], plain.row(cy)[6 * w + 1]);
      // The pins follow the pointer, however it moves.
      driver.move(300, 50);
      EXPECT_EQ(driver.render(scale).row(3 * w)[int(300 * scale)] & 0xFFFFFF, 0xFFFFFFu);
      stage.off(PointerEventType::Click, "play");
    }
  }
}

TEST_F(Board, TheKeptFrameRedrawsOnlyThePinsWhenTheAimMoves) {
  box("backdrop", 0, 0, 640, 400);
  stage.on(PointerEventType::Click, "play", [](const PointerEvent&) {});
  for (double scale : {1.0, 3.0}) {
    SCOPED_TRACE(scale);
    int fw = int(640 * scale), fh = int(400 * scale);
    stage.focus().clear();
    StageFrame kept;
    kept.update(stage, fw, fh, scale);
    stage.focus().focus(&stage);
    kept.update(stage, fw, fh, scale);
    for (Key k : {Key::Left, Key::Up, Key::Right, Key::Down}) {
      driver.key(k, true);
      auto& areas = kept.update(stage, fw, fh, scale);
      uint64_t drawn = 0;
      for (auto& r : areas) drawn += uint64_t(r.width) * r.height;
      EXPECT_LT(drawn, uint64_t(fw) * fh / 20) << "the pins, not the whole ring";
      StageFrame whole;
      whole.update(stage, fw, fh, scale);
      BitmapSurface a = kept.snapshot(), b = whole.snapshot();
      int differ = 0;
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) differ += a.getPixel(x, y) != b.getPixel(x, y);
      EXPECT_EQ(differ, 0) << "the kept frame is what a whole redraw gives";
    }
    stage.focus().clear();
    kept.update(stage, fw, fh, scale);
    StageFrame whole;
    whole.update(stage, fw, fh, scale);
    EXPECT_EQ(kept.snapshot().getPixel(fw / 2, 3), whole.snapshot().getPixel(fw / 2, 3));  // the ring went
  }
}

// ---- the introduction ----

namespace {

std::vector<std::string> introOrder(Intro& t) {
  t.app->focus().clear();
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    t.driver.key(Key::Tab);
    DisplayObject* f = t.app->focus().focused();
    std::string n = f ? accessibleNameOf(*f) : "-";
    if (!names.empty() && n == names.front()) break;
    names.push_back(n);
  }
  return names;
}

// What a topic's open or close leaves: flags, texts, what is shown, in order.
std::string pageState(mobileapp& a) {
  std::string s = std::to_string(a.qualityshow) + std::to_string(a.showing) + std::to_string(a.buttonshow) + "|" +
                  a.cin->text() + "|" + a.cout->text() + "|";
  for (auto& c : a.children()) s += c->name + (c->visible() ? "+" : "-") + (c->responsive() ? "" : "!") + ",";
  return s;
}

}  // namespace

TEST(IntroKeyboard, TabOrderFollowsTheTopicsOpeningAndClosing) {
  Intro t;
  const Names topics = {"Qualitative", "Types of ions", "identification of ions", "solubility of salts in water",
                        "Effect of heart on salt"};
  Names fresh = topics;
  fresh.push_back("Video meeting");
  EXPECT_EQ(introOrder(t), fresh);

  t.tapTopic(&mobileapp::identification);
  EXPECT_EQ(introOrder(t), (Names{"identification of ions", "white solution", "Green solution", "Blue solution",
                                  "yellow solution", "brown/orange", "black", "Video meeting"}));
  t.tap(*t.app->chembuttonone);  // a colour panel: the topic's button is unresponsive meanwhile
  EXPECT_EQ(introOrder(t), (Names{"white solution", "Video meeting"}));
  t.tap(*t.app->chembuttonone);
  t.tapTopic(&mobileapp::identification);

  Names idle = topics;
  idle.push_back("next page");
  idle.push_back("Video meeting");
  EXPECT_EQ(introOrder(t), idle);
  t.tapTopic(&mobileapp::effect);
  EXPECT_EQ(introOrder(t), (Names{"Effect of heart on salt", "ball of fire", "Video meeting"}));
  t.tapTopic(&mobileapp::effect);

  // The shooter's playing area is a stop while the shooter is open, and only
  // then (the page's click tracer alone makes none: it listens all along).
  ASSERT_TRUE(t.app->listens(PointerEventType::Click, "clicktracer"));
  t.tapTopic(&mobileapp::swater);
  EXPECT_EQ(introOrder(t),
            (Names{"shooter: arrows aim, Enter fires", "solubility of salts in water", "Video meeting"}));
  t.tapTopic(&mobileapp::swater);
  EXPECT_EQ(introOrder(t), idle);
}

TEST(IntroKeyboard, EnterOrSpaceOnATopicButtonEqualsAClick) {
  using Btn = std::shared_ptr<videobutton> mobileapp::*;
  for (Btn topic : {&mobileapp::qual, &mobileapp::types, &mobileapp::identification, &mobileapp::swater,
                    &mobileapp::effect}) {
    for (Key k : {Key::Enter, Key::Space}) {
      Intro clicked, keyed;
      SCOPED_TRACE(accessibleNameOf(*(clicked.app.get()->*topic)));
      for (int round = 0; round < 2; ++round) {  // open, then close
        clicked.tapTopic(topic);
        keyed.app->focus().focus((keyed.app.get()->*topic).get());
        EXPECT_TRUE(keyed.driver.key(k));
        EXPECT_EQ(pageState(*keyed.app), pageState(*clicked.app)) << round;
      }
    }
  }
}

namespace {

struct HeatDropKeys : ::testing::Test {
  Intro t;
  mobileapp& a = *t.app;
  void SetUp() override {
    t.tapTopic(&mobileapp::effect);
    a.focus().focus(a.fireball.get());
  }
  std::string fallAndRead() {
    for (int n = 0; n < 200 && a.fallmotion->running(); ++n) t.driver.frames(1);
    return a.cin->text();
  }
};

}  // namespace

TEST_F(HeatDropKeys, AKeyboardDragOntoAGroupGivesTheLessonOfThePointerDrag) {
  // The pointer's drag: from the ball's middle 100 to the right, over the nitrates.
  Intro pointer;
  pointer.tapTopic(&mobileapp::effect);
  pointer.driver.drag(219, 107, 319, 107);
  for (int n = 0; n < 200 && pointer.app->fallmotion->running(); ++n) pointer.driver.frames(1);
  ASSERT_NE(pointer.app->cin->text().find("nitrates"), std::string::npos);

  t.driver.key(Key::Space);
  for (int i = 0; i < 4; ++i) t.driver.key(Key::Right, true);
  EXPECT_EQ(a.fireball->x(), 100);
  EXPECT_FALSE(a.fallmotion->running());
  t.driver.key(Key::Enter);
  EXPECT_TRUE(a.fallmotion->running());
  EXPECT_EQ(fallAndRead(), pointer.app->cin->text());
  EXPECT_EQ(a.fireball->x(), 0);  // back at its start, ready again
  EXPECT_EQ(a.cin->x(), pointer.app->cin->x());
  EXPECT_EQ(a.cin->y(), pointer.app->cin->y());
}

TEST_F(HeatDropKeys, EscapeDuringAKeyboardDragRestoresThePlace) {
  t.driver.key(Key::Space);
  t.driver.key(Key::Right, true);
  t.driver.key(Key::Down, true);
  EXPECT_EQ(a.fireball->x(), 25);
  EXPECT_EQ(a.fireball->y(), 25);
  t.driver.key(Key::Escape);
  EXPECT_EQ(a.fireball->x(), 0);
  EXPECT_EQ(a.fireball->y(), 0);
  EXPECT_EQ(a.dragged(), nullptr);
  // Put down at its start, as a pointer letting go there: it falls onto the carbonates.
  EXPECT_NE(fallAndRead().find("carbonates"), std::string::npos);
}

namespace {

// Tab (or Shift+Tab) until the control called `name` has focus.
void tabTo(Intro& t, const std::string& name, bool shift = false) {
  for (int i = 0; i < 20; ++i) {
    DisplayObject* f = t.app->focus().focused();
    if (f && accessibleNameOf(*f) == name) return;
    t.driver.key(Key::Tab, shift);
  }
  FAIL() << "no " << name << " in the keyboard order";
}

// The arrow keys that bring the pointer to `x` on its row.
void aimByKeys(Intro& t, double x) {
  for (int i = 0; i < 200 && t.app->pointerPosition().x != x; ++i) {
    double d = x - t.app->pointerPosition().x;
    t.driver.key(d < 0 ? Key::Left : Key::Right, std::abs(d) >= 25);
  }
}

struct ShotResult {
  std::string rule;
  double x, y;
};

ShotResult flyOut(Intro& t) {
  for (int n = 0; n < 20 && t.app->stone; ++n) t.driver.frames(1);
  return {t.app->cin->text(), t.app->cin->x(), t.app->cin->y()};
}

}  // namespace

TEST(IntroKeyboard, AKeyboardOnlyGameOfTheShooterGetsTheRuleOfTheBallAimedUnder) {
  using Pic = ContainerPtr mobileapp::*;
  struct {
    Pic ball;
    double x;  // reached from the middle in steps of 5
    const char* starts;
  } cases[] = {{&mobileapp::ballcl, 250, "all chlorides are soluble"},
               {&mobileapp::ballco, 375, "all carbonates are insoluble"},
               {&mobileapp::ballmetal, 505, "all hydroxides are insoluble"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.starts);
    // The pointer's game: aim at x, click, the shot flies.
    Intro pointer;
    pointer.tapTopic(&mobileapp::swater);
    pointer.driver.move(c.x, 380);
    pointer.driver.frames(1);
    pointer.driver.click(c.x, 380);
    ShotResult clicked = flyOut(pointer);
    ASSERT_EQ(clicked.rule.rfind(c.starts, 0), 0u) << clicked.rule;

    // The same by keyboard alone: Tab to the topic, Enter, back to the playing
    // area, arrows to aim, Enter to fire.
    Intro t;
    mobileapp& a = *t.app;
    tabTo(t, "solubility of salts in water");
    t.driver.key(Key::Enter);
    ASSERT_TRUE(a.man);
    tabTo(t, "shooter: arrows aim, Enter fires", true);
    ASSERT_EQ(a.focus().focused(), t.app.get());
    EXPECT_EQ(a.pointerPosition(), (Point{320, 200}));  // off the topic's button, over the board
    aimByKeys(t, c.x);
    t.driver.frames(1);
    EXPECT_DOUBLE_EQ(a.man->x(), c.x);
    t.driver.key(Key::Enter);
    ASSERT_TRUE(a.stone);
    auto* shot = a.stone.get();
    t.driver.frames(1);
    t.driver.key(Key::Space);  // one shot at a time
    EXPECT_EQ(a.stone.get(), shot);
    ShotResult keyed = flyOut(t);
    EXPECT_EQ(keyed.rule, clicked.rule);
    EXPECT_EQ(keyed.x, clicked.x);
    EXPECT_EQ(keyed.y, clicked.y);
    EXPECT_TRUE(a.man);  // the topic stays open
    EXPECT_FALSE(a.qualityshow);
  }
}
