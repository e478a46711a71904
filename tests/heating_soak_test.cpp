// The heating page used hard: every group opened, every tube heated to its
// end and the group closed, a thousand times; and random input over the
// page mixed with a student's moves. Nothing stays behind, nothing faults.
#include <gtest/gtest.h>

#include <random>

#include "app/heating_rows.h"
#include "at_rest.h"
#include "heating_fixture.h"
#include "platform/testing/process_stats.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

// Every tube of the group onto the flame, its strips into the gas, then
// heated to the end; then the group closed.
void heatGroup(Bench& t, const heating::GroupRow& g) {
  auto& a = t.a();
  t.open(g.button);
  int longest = 0;
  for (const auto& tube : g.tubes) {
    t.putOnFlame(tube.tube.field);
    longest = std::max(longest, tube.timer.repeats);
  }
  const auto& last = g.tubes.back();
  if (last.drop.strips >= 0) {
    const auto& pair = g.strips[last.drop.strips];
    t.moveStrip(pair.red.field, Bench::inPlume(*(a.*last.tube.field), last.plume.offset, 0));
    t.moveStrip(pair.blue.field, Bench::inPlume(*(a.*last.tube.field), last.plume.offset, 1));
  }
  t.seconds(longest + 0.5);
  t.close(g.button);
}

void everyGroupOnce(Bench& t) {
  for (const heating::GroupRow* g : heating::groups()) heatGroup(t, *g);
}

}  // namespace

TEST(HeatingSoak, ThousandHeatingsOfEveryGroupLeaveNothingBehind) {
  Bench t;
  auto& a = t.a();
  // Effects step once a frame; a slow frame keeps a thousand rounds quick
  // while every plume and flame still steps on its way.
  t.clock.setFrameRate(0.25);
  everyGroupOnce(t);  // warm the caches
  t.driver.render();
  const AtRest atRest(a);
  for (int i = 0; i < 1000; ++i) {
    everyGroupOnce(t);
    if (i % 100 == 0) {
      // One round in the middle of a heating, drawn.
      t.open(&mobileapp::sulphatef);
      for (auto tube : {&mobileapp::testone, &mobileapp::testtwo, &mobileapp::testthree, &mobileapp::testfour})
        t.putOnFlame(tube);
      t.seconds(4);
      t.driver.render(0.5);
      t.close(&mobileapp::sulphatef);
    }
  }
  EXPECT_TRUE(a.showing);
  atRest.expectBack(a);
}

TEST(HeatingMonkey, RandomInputAndAStudentsMovesOverTheHeatingPage) {
  for (uint64_t seed : {21u, 22u, 23u}) {
    SCOPED_TRACE(seed);
    Bench t;
    auto& a = t.a();
    a.gobuttontwo->setResponsive(false);  // keep it on this page
    size_t ticks = t.clock.frameSubscribers();
    // The most any opening shows, every plume attached.
    size_t biggest = 0;
    for (const heating::GroupRow* g : heating::groups()) {
      t.open(g->button);
      biggest = std::max(biggest, treeSize(*t.app) + 2 * g->tubes.size());
      t.close(g->button);
    }
    Monkey monkey(t.driver, seed);
    monkey.setAim(0.8);
    std::mt19937_64 rng(seed);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    size_t most = 0;
    int heating = 0;  // rounds that ended with gas rising
    for (int round = 0; round < 40; ++round) {
      monkey.run(60);
      // Now and then what a student would do among the random input.
      const heating::GroupRow* open = nullptr;
      for (const heating::GroupRow* g : heating::groups())
        if (!a.showing && (a.*g->button)->visible()) open = g;
      if (!open) {
        t.open(heating::groups()[pick(4)]->button);
      } else if (pick(2) == 0) {
        const auto& tube = open->tubes[pick(open->tubes.size())];
        if (a.*tube.tube.field) t.moveTube(tube.tube.field, pick(3) ? kOnFlame : Point{double(pick(500)), 150});
      } else {
        const auto& pair = open->strips[pick(open->strips.size())];
        auto strip = pick(2) ? pair.red.field : pair.blue.field;
        if ((a.*strip)->visible() && a.testone) t.moveStrip(strip, Bench::inPlume(*a.testone, {-40, -60}, pick(2)));
      }
      most = std::max(most, treeSize(*t.app));
      heating += t.clock.runningTimers() > 0;
    }
    EXPECT_GT(heating, 5) << "the monkey heated something";
    EXPECT_LE(most, biggest);
    // Let every heating end (zinc carbonate holds its button meanwhile), then
    // close whatever is open, as its button would.
    t.seconds(25);
    for (const heating::GroupRow* g : heating::groups())
      if (!a.showing && (a.*g->button)->visible()) heating::toggleGroup(a, *g);
    EXPECT_TRUE(a.showing);
    EXPECT_FALSE(a.candle || a.candlefired || a.testone || a.testtwo || a.testthree || a.testfour);
    EXPECT_EQ(t.clock.runningTimers(), 0u);
    EXPECT_EQ(t.clock.frameSubscribers(), ticks);
    for (auto* b : a.groupButtons()) EXPECT_TRUE(b->visible());
    EXPECT_TRUE(a.gobuttontwo->visible());
  }
}
