// The solubility shooter: the clamp, one shot at a time, hits in their
// order, the miss, and a close that leaves nothing.
#include <gtest/gtest.h>

#include "lessons_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {
using Pic = ContainerPtr mobileapp::*;

struct ShooterTest : ::testing::Test {
  Intro t;
  mobileapp& a = *t.app;
  void SetUp() override { t.tapTopic(&mobileapp::swater); }
  // Aims at `x` (the shooter follows on the next frame) and fires.
  void fireAt(double x) {
    t.driver.move(x, 380);
    t.driver.frames(1);
    t.driver.click(x, 380);
  }
  // Frames until the shot is gone (at most `limit`); returns how many ran.
  int flyOut(int limit = 20) {
    int n = 0;
    while (a.stone && n < limit) {
      t.driver.frames(1);
      ++n;
    }
    return n;
  }
};

const char* const kNitrateRule = "all nitrates are soluble in water";
}  // namespace

TEST_F(ShooterTest, OpeningPlacesShooterAndBallsAndTheOpeningClickFiresNothing) {
  EXPECT_EQ(a.cout->text(), "Click to go back to home or to see other options");
  ASSERT_TRUE(a.man);
  // The hint stands on the board, clear of the shooter.
  EXPECT_GE(a.cout->y(), a.man->bounds(t.app.get()).bottom());
  EXPECT_LE(a.cout->bounds(t.app.get()).bottom(), 364.25);
  EXPECT_DOUBLE_EQ(a.man->x(), 183.8);
  EXPECT_DOUBLE_EQ(a.man->y(), 277.1);
  struct {
    Pic ball;
    const char* picture;
    double x;
  } balls[] = {{&mobileapp::go, "nitratesalt", 184},      {&mobileapp::ballcl, "chloridesalt", 249},
               {&mobileapp::ballso4, "sulphatesalt", 314}, {&mobileapp::ballco, "carbonatesalt", 376},
               {&mobileapp::metalball, "metalo", 440},     {&mobileapp::ballmetal, "metalh", 504.5}};
  size_t prev = *a.indexOf(a.man.get());
  for (auto& b : balls) {
    ASSERT_TRUE(a.*b.ball) << b.picture;
    EXPECT_EQ((a.*b.ball)->name, b.picture);
    EXPECT_DOUBLE_EQ((a.*b.ball)->x(), b.x);
    EXPECT_EQ((a.*b.ball)->y(), 70);
    size_t at = *a.indexOf((a.*b.ball).get());
    EXPECT_GT(at, prev) << b.picture;
    prev = at;
  }
  EXPECT_FALSE(a.fire);
  EXPECT_FALSE(a.stone);
  t.driver.frames(2);
  EXPECT_FALSE(a.stone);
}

TEST_F(ShooterTest, ShooterFollowsThePointerWithin181To533) {
  const std::pair<double, double> cases[] = {{-50, 181}, {0, 181},   {180.9, 181}, {181, 181}, {300.5, 300.5},
                                             {533, 533}, {533.1, 533}, {639, 533}, {2000, 533}};
  for (auto [px, expected] : cases) {
    t.driver.move(px, 200);
    t.driver.frames(1);
    EXPECT_DOUBLE_EQ(a.man->x(), expected) << px;
    EXPECT_DOUBLE_EQ(a.man->y(), 277.1);
  }
}

TEST_F(ShooterTest, OneShotAtATimeFromTheShootersPlace) {
  fireAt(300);
  ASSERT_TRUE(a.stone);
  EXPECT_TRUE(a.fire);
  EXPECT_DOUBLE_EQ(a.stone->x(), 300);
  EXPECT_EQ(a.stone->y(), 260);
  t.driver.frames(2);
  auto* shot = a.stone.get();
  EXPECT_EQ(a.stone->y(), 220);
  t.driver.move(450, 380);
  t.driver.click(450, 380);  // in flight: nothing
  EXPECT_EQ(a.stone.get(), shot);
  t.driver.frames(1);
  EXPECT_EQ(a.stone->y(), 200);
  EXPECT_DOUBLE_EQ(a.stone->x(), 300);  // the shot flies straight up
  flyOut();
  EXPECT_FALSE(a.fire);
  fireAt(450);  // after the hit or miss, the next click fires again
  EXPECT_TRUE(a.stone);
}

TEST_F(ShooterTest, AShotOverAGapFliesNineFramesAndLeavesNoText) {
  // Open a gap: the two left balls stand aside.
  a.go->setX(-1000);
  a.ballcl->setX(-1000);
  fireAt(220);
  for (int frame = 1; frame <= 9; ++frame) {
    t.driver.frames(1);
    ASSERT_TRUE(a.stone) << frame;
    EXPECT_EQ(a.stone->y(), 260 - 20 * frame);
    EXPECT_EQ(a.cin->text(), "");
  }
  t.driver.frames(1);
  EXPECT_FALSE(a.stone);
  EXPECT_FALSE(a.fire);
  EXPECT_EQ(a.cin->text(), "");
  EXPECT_DOUBLE_EQ(a.cin->x(), 191.6);
}

TEST_F(ShooterTest, AHitWritesTheRuleWhichStaysUntilTheNextShotFlies) {
  fireAt(184);
  flyOut();
  EXPECT_EQ(a.cin->text(), kNitrateRule);
  EXPECT_EQ(a.cin->x(), 210);
  EXPECT_EQ(a.cin->y(), 170);
  t.driver.frames(10);
  EXPECT_EQ(a.cin->text(), kNitrateRule);
  fireAt(184);
  EXPECT_EQ(a.cin->text(), kNitrateRule);
  t.driver.frames(1);
  EXPECT_EQ(a.cin->text(), "");
  EXPECT_DOUBLE_EQ(a.cin->x(), 191.6);
  EXPECT_DOUBLE_EQ(a.cin->y(), 77.1);
}

TEST_F(ShooterTest, EachBallShowsItsRule) {
  struct {
    Pic ball;
    int lines;
    const char* starts;
  } cases[] = {{&mobileapp::go, 1, kNitrateRule},
               {&mobileapp::ballcl, 3, "all chlorides are soluble"},
               {&mobileapp::ballso4, 2, "all sulphates are soluble"},
               {&mobileapp::ballco, 2, "all carbonates are insoluble"},
               {&mobileapp::metalball, 2, "all metal oxides are insoluble"},
               {&mobileapp::ballmetal, 2, "all hydroxides are insoluble"}};
  for (auto& c : cases) {
    // The others stand aside, so the test does not hang on the pictures' widths.
    for (auto& o : cases)
      if (o.ball != c.ball) (a.*o.ball)->setX(-1000);
    auto& ball = a.*c.ball;
    fireAt(ball->x() < 533 ? ball->x() : 533);
    flyOut();
    EXPECT_EQ(a.cin->text().rfind(c.starts, 0), 0u) << a.cin->text();
    EXPECT_EQ(lessonLines(a.cin->text()), c.lines) << a.cin->text();
    EXPECT_LE(a.cin->bounds(t.app.get()).right(), 570) << a.cin->text();
    // Put everything back for the next case.
    const double xs[] = {184, 249, 314, 376, 440, 504.5};
    for (int i = 0; i < 6; ++i) (a.*cases[i].ball)->setX(xs[i]);
  }
}

// A shot over two balls at once counts for the first of nitrate, chloride,
// sulphate, carbonate, metal hydroxide, metal oxide.
TEST_F(ShooterTest, ADoubleOverlapCountsForTheFirstInHitOrder) {
  struct {
    Pic first, second;
    const char* starts;
  } cases[] = {{&mobileapp::go, &mobileapp::ballcl, kNitrateRule},
               {&mobileapp::ballcl, &mobileapp::ballso4, "all chlorides"},
               {&mobileapp::ballso4, &mobileapp::ballco, "all sulphates"},
               {&mobileapp::ballco, &mobileapp::ballmetal, "all carbonates"},
               // the hydroxide ball stands right of the oxide ball but comes first
               {&mobileapp::ballmetal, &mobileapp::metalball, "all hydroxides"},
               {&mobileapp::go, &mobileapp::metalball, kNitrateRule}};
  for (auto& c : cases) {
    auto& first = a.*c.first;
    auto& second = a.*c.second;
    double fx = first->x(), sx = second->x();
    for (bool moveFirst : {false, true}) {
      // Stack the two balls on one place, either one onto the other's.
      double at = moveFirst ? sx : fx;
      first->setX(at);
      second->setX(at);
      fireAt(at);
      flyOut();
      EXPECT_EQ(a.cin->text().rfind(c.starts, 0), 0u) << a.cin->text();
      first->setX(fx);
      second->setX(sx);
    }
  }
}

TEST_F(ShooterTest, ClosingInFlightLeavesNoShotShooterBallListenerOrText) {
  Intro closed;  // the same page with no topic open
  size_t tree = treeSize(*closed.app), ticks = closed.clock.frameSubscribers();
  fireAt(184);
  t.driver.frames(2);
  ASSERT_TRUE(a.stone);
  t.tapTopic(&mobileapp::swater);
  EXPECT_TRUE(a.qualityshow);
  EXPECT_FALSE(a.stone || a.man || a.go || a.ballcl || a.ballso4 || a.ballco || a.metalball || a.ballmetal);
  EXPECT_FALSE(a.fire);
  EXPECT_EQ(a.cin->text(), "");
  EXPECT_EQ(a.cout->text(), "");
  EXPECT_DOUBLE_EQ(a.cin->x(), 191.6);
  EXPECT_DOUBLE_EQ(a.cout->y(), 318.45);
  EXPECT_FALSE(a.listens(PointerEventType::Click, "onstageclick"));
  EXPECT_EQ(a.clock().frameSubscribers(), ticks);
  t.driver.frames(5);
  t.clickBoard();
  EXPECT_FALSE(a.stone);
  EXPECT_EQ(treeSize(a), tree);
  // Reopened, a fresh game: no shot, shooter back at its start.
  t.tapTopic(&mobileapp::swater);
  EXPECT_FALSE(a.stone);
  EXPECT_DOUBLE_EQ(a.man->x(), 183.8);
}
