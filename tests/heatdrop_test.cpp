// The heat-drop quiz: drag, fall, hits in their order, catching, closing
// while falling, and the fall speed that carries over.
#include <gtest/gtest.h>

#include "lessons_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {
using Pic = ContainerPtr mobileapp::*;
constexpr double kCx = 219, kCy = 107;  // the ball's centre at its start

struct HeatDropTest : ::testing::Test {
  Intro t;
  mobileapp& a = *t.app;
  void SetUp() override { t.tapTopic(&mobileapp::effect); }
  Point ballCentre() { return a.fireball->localToGlobal({kCx, kCy}); }
  // Drags the ball by (dx, dy) and lets go there.
  void drop(double dx, double dy = 0) {
    Point c = ballCentre();
    t.driver.drag(c.x, c.y, c.x + dx, c.y + dy);
  }
  // Frames until the ball stops falling (at most `limit`); returns how many ran.
  int fall(int limit = 200) {
    int n = 0;
    while (a.fallmotion && a.fallmotion->running() && n < limit) {
      t.driver.frames(1);
      ++n;
    }
    return n;
  }
  bool falling() { return a.fallmotion && a.fallmotion->running(); }
};
}  // namespace

TEST_F(HeatDropTest, OpeningShowsTheGroupsAndTheBallAndWritesNothing) {
  struct {
    Pic group;
    const char* picture;
    double x;
  } groups[] = {{&mobileapp::carsalt, "carbonatesalth", 202},
                {&mobileapp::nitsalt, "nitratesalth", 306.15},
                {&mobileapp::chlosalt, "chloridesalth", 400},
                {&mobileapp::sulsalt, "sulphatesalth", 489.95}};
  for (auto& g : groups) {
    ASSERT_TRUE(a.*g.group);
    EXPECT_EQ((a.*g.group)->name, g.picture);
    EXPECT_DOUBLE_EQ((a.*g.group)->x(), g.x);
    EXPECT_EQ((a.*g.group)->y(), 316);
  }
  ASSERT_TRUE(a.fireball);
  EXPECT_EQ(a.fireball->x(), 0);
  EXPECT_EQ(a.fireball->y(), 0);
  EXPECT_TRUE(a.fireball->handCursor());
  Rect box = a.fireball->bounds(t.app.get());
  EXPECT_DOUBLE_EQ(box.x, 199);
  EXPECT_DOUBLE_EQ(box.y, 87);
  EXPECT_DOUBLE_EQ(box.width, 40);
  EXPECT_EQ(a.childAt(a.numChildren() - 1), a.fireball);
  EXPECT_EQ(a.cin->text(), "");
  EXPECT_EQ(a.cout->text(), "");
  t.driver.frames(10);
  EXPECT_EQ(a.fireball->y(), 0);  // resting until dropped
}

TEST_F(HeatDropTest, ReleasedInPlaceItFallsFasterAndFasterOntoTheCarbonates) {
  drop(0);
  EXPECT_TRUE(falling());
  t.driver.frames(1);
  EXPECT_DOUBLE_EQ(a.vx, 7.1);
  EXPECT_DOUBLE_EQ(a.fireball->y(), 7.1);
  t.driver.frames(1);
  EXPECT_DOUBLE_EQ(a.fireball->y(), 7.1 + 7.2);
  fall();
  EXPECT_FALSE(falling());
  EXPECT_EQ(a.fireball->x(), 0);
  EXPECT_EQ(a.fireball->y(), 0);
  EXPECT_EQ(a.cin->text().rfind("Potassium and sodium carbonates", 0), 0u) << a.cin->text();
  EXPECT_EQ(lessonLines(a.cin->text()), 9);
  EXPECT_EQ(a.cin->x(), 200);
  EXPECT_EQ(a.cin->y(), 147);
  EXPECT_TRUE(a.cin->background());
  // A random colour, light enough for the black lesson on it.
  uint32_t bg = a.cin->backgroundColor();
  EXPECT_LT(bg, 0xFFFFFFu);
  EXPECT_GE(bg >> 16, 0x80u);
  EXPECT_GE((bg >> 8) & 0xFF, 0x80u);
  EXPECT_GE(bg & 0xFF, 0x80u);
}

TEST_F(HeatDropTest, EachGroupHasItsLessonAndADoubleOverlapCountsForTheFirst) {
  struct {
    Pic first, second;
    const char* starts;
    int lines;
  } cases[] = {{&mobileapp::carsalt, &mobileapp::nitsalt, "Potassium and sodium carbonates", 9},
               {&mobileapp::nitsalt, &mobileapp::chlosalt, "Potassium and sodium nitrates", 10},
               {&mobileapp::chlosalt, &mobileapp::sulsalt, "All chlorides are stable", 5},
               {&mobileapp::sulsalt, nullptr, "Most sulphates", 4},
               {&mobileapp::carsalt, &mobileapp::sulsalt, "Potassium and sodium carbonates", 9}};
  uint32_t lastColour = a.cin->backgroundColor();
  for (auto& c : cases) {
    for (bool firstMoves : {false, true}) {
      if (!c.second && firstMoves) continue;
      auto& first = a.*c.first;
      double fx = first->x(), sx = c.second ? (a.*c.second)->x() : fx;
      double at = firstMoves ? sx : fx;
      first->setX(at);
      if (c.second) (a.*c.second)->setX(at);
      // Straight down onto the stacked place.
      drop(first->bounds(t.app.get()).x + 20 - kCx);
      fall();
      EXPECT_EQ(a.cin->text().rfind(c.starts, 0), 0u) << a.cin->text();
      EXPECT_EQ(lessonLines(a.cin->text()), c.lines);
      // Every lesson stands on the board, above the groups.
      Rect r = a.cin->bounds(t.app.get());
      EXPECT_LE(r.right(), 577.65) << a.cin->text();
      EXPECT_LE(r.bottom(), 316) << a.cin->text();
      EXPECT_NE(a.cin->backgroundColor(), lastColour);
      lastColour = a.cin->backgroundColor();
      first->setX(fx);
      if (c.second) (a.*c.second)->setX(sx);
    }
  }
}

TEST_F(HeatDropTest, OverAGapOrBesideTheRowItFallsOffTheScreenAndOn) {
  // A gap wider than the ball just right of the carbonates.
  double gapLeft = a.carsalt->bounds(t.app.get()).right() + 2;
  a.nitsalt->setX(a.nitsalt->x() + (gapLeft + 44 - a.nitsalt->bounds(t.app.get()).x));
  const double offsets[] = {gapLeft - 199, -199 - 40, 639 - 199};
  for (double dx : offsets) {
    SCOPED_TRACE(dx);
    drop(dx);
    EXPECT_EQ(fall(60), 60);
    EXPECT_TRUE(falling());
    EXPECT_GT(a.fireball->y(), 400);
    EXPECT_EQ(a.cin->text(), "");
    // Only closing and reopening brings it back.
    t.tapTopic(&mobileapp::effect);
    t.tapTopic(&mobileapp::effect);
    gapLeft = a.carsalt->bounds(t.app.get()).right() + 2;
    a.nitsalt->setX(a.nitsalt->x() + (gapLeft + 44 - a.nitsalt->bounds(t.app.get()).x));
  }
}

TEST_F(HeatDropTest, ReleasedOverAGroupItHitsOnTheNextFrame) {
  drop(0, 316 - 87 - 20);  // the ball's box now reaches into the carbonates'
  ASSERT_TRUE(a.fireball->overlaps(*a.carsalt));
  t.driver.frames(1);
  EXPECT_FALSE(falling());
  EXPECT_EQ(a.fireball->y(), 0);
  EXPECT_EQ(a.cin->text().rfind("Potassium and sodium carbonates", 0), 0u);
  // ...and at once it can go again, onto the sulphates.
  drop(a.sulsalt->bounds(t.app.get()).x + 20 - kCx);
  fall();
  EXPECT_EQ(a.cin->text().rfind("Most sulphates", 0), 0u) << a.cin->text();
}

TEST_F(HeatDropTest, PressingTheFallingBallCatchesIt) {
  drop(0);
  t.driver.frames(5);
  double y = a.fireball->y();
  Point c = ballCentre();
  t.driver.press(c.x, c.y);
  EXPECT_FALSE(falling());
  t.driver.frames(10);
  EXPECT_EQ(a.fireball->y(), y);
  t.driver.move(c.x + 30, c.y - 20);
  EXPECT_DOUBLE_EQ(a.fireball->x(), 30);
  EXPECT_DOUBLE_EQ(a.fireball->y(), y - 20);
  t.driver.release(c.x + 30, c.y - 20);
  EXPECT_TRUE(falling());
}

TEST_F(HeatDropTest, ClosingWhileFallingStopsTheFallAndLeavesNothing) {
  Intro closed;
  size_t tree = treeSize(*closed.app), ticks = closed.clock.frameSubscribers();
  drop(0);
  fall();  // a first hit switches the lesson's background on
  uint32_t colour = a.cin->backgroundColor();
  drop(0);
  t.driver.frames(3);
  double speed = a.vx;
  t.tapTopic(&mobileapp::effect);
  EXPECT_TRUE(a.qualityshow);
  EXPECT_FALSE(a.fireball || a.carsalt || a.nitsalt || a.chlosalt || a.sulsalt || a.fallmotion);
  EXPECT_EQ(a.clock().frameSubscribers(), ticks);
  EXPECT_EQ(treeSize(a), tree);
  t.driver.frames(20);
  EXPECT_EQ(a.vx, speed);  // no step ran after the close
  EXPECT_EQ(a.cin->text(), "");
  EXPECT_DOUBLE_EQ(a.cin->x(), 191.6);
  EXPECT_DOUBLE_EQ(a.cin->y(), 77.1);
  // The coloured background outlives the topic, under the next lessons too.
  EXPECT_TRUE(a.cin->background());
  EXPECT_EQ(a.cin->backgroundColor(), colour);
  t.tapTopic(&mobileapp::qual);
  EXPECT_TRUE(a.cin->background());
}

TEST_F(HeatDropTest, TheEmptyLessonFieldLeavesNoColouredMarkAfterTheClose) {
  drop(0);
  fall();
  ASSERT_TRUE(a.cin->background());
  t.tapTopic(&mobileapp::effect);
  // Where the empty field now lies the board shows, white.
  BitmapSurface frame = t.driver.render(1);
  Point inField = a.cin->localToGlobal({2, 9});
  EXPECT_EQ(frame.getPixel32(int(inField.x), int(inField.y)) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(HeatDropTest, TheFallSpeedCarriesOverFallsAndOpenings) {
  drop(0);
  int frames = fall();
  EXPECT_NEAR(a.vx, 7 + 0.1 * frames, 1e-9);
  double speed = a.vx;
  t.tapTopic(&mobileapp::effect);
  t.tapTopic(&mobileapp::effect);
  drop(0);
  t.driver.frames(1);
  EXPECT_NEAR(a.vx, speed + 0.1, 1e-9);
  EXPECT_NEAR(a.fireball->y(), speed + 0.1, 1e-9);
}

TEST_F(HeatDropTest, AtHighSpeedTheBallCanPassAGroupWithinOneFrame) {
  a.vx = 500;
  drop(0);
  t.driver.frames(1);
  EXPECT_GT(a.fireball->bounds(t.app.get()).y, a.carsalt->bounds(t.app.get()).bottom());
  EXPECT_TRUE(falling());
  EXPECT_EQ(a.cin->text(), "");
}
